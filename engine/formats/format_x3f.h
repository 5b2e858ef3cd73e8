#pragma once
// Sigma X3F: the header and the end of the file, found from the property
// section ("PROP") whose word points back at a "SECd" directory.

#include "engine/formats/file_format.h"

#include <cstddef>
#include <cstdint>

// "FOVb" and the version 1.2 bytes 01 00 02 00.
bool is_x3f_header(const unsigned char* data, std::int64_t length);

// The size of the X3F file at `data` (which must hold the whole file), 0 when
// no closing property section is found, -1 when it is not an X3F file.
std::int64_t calc_x3f_size(const unsigned char* data, std::size_t length);

extern const file_format x3f_format;
