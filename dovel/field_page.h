// The page of one text or hexadecimal field: label and current value on row 2, offset and
// length below, then the line editor. On the command line only the writer runs.
#pragma once

#include "dovel/session.h"

namespace dovel {

void run_field_page(Session& s, const Field& field);

}  // namespace dovel
