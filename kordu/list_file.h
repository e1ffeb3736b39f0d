// The list file: the area as 16 rows of 16 hex values under a column header, CR LF line
// ends. "/Rf" writes it, "/Wf" reads it back by position.
#pragma once

#include "kordu/session.h"

namespace kordu {

// Write the list file from the area; a file that cannot be created or written ends kordu.
void From_Buffer_To_File(Session& s, const char* filename);
// Read a list file into the area; a file that cannot be opened or holds a value that is not
// hexadecimal ends kordu with the area untouched.
void From_Txt_File_To_Buffer(Session& s, const char* filename);

}  // namespace kordu
