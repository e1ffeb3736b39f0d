// tesskar: the EEPROM utility that reaches the product data area through the embedded
// controller.
#pragma once

#include "pc/pc.h"

namespace tesskar {

int main(pc::Pc& pc, int argc, char** argv);

}  // namespace tesskar
