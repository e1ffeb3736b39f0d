// The two editions' entries: dovel, and dovel14 for the older platform family.
#pragma once

#include "pc/pc.h"

namespace dovel {

int main(pc::Pc& pc, int argc, char** argv);
int main14(pc::Pc& pc, int argc, char** argv);

}  // namespace dovel
