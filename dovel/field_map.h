// An edition's fields of the product data area, for maps of the area: the rows of its
// display of all fields, the fields its menu pages edit, and the bytes its option pages set
// (named by their menu lines). Fields every model of the edition may have are all listed.
#pragma once

#include <vector>

#include "dovel/edition.h"
#include "pc/field_span.h"

namespace dovel {

std::vector<pc::FieldSpan> field_map(const Edition& edition);

}  // namespace dovel
