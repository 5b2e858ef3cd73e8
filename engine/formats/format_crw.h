#pragma once
// Canon CRW (CIFF): the header and the end of the file, found from the
// pointer to the root heap's table that closes the file.

#include "engine/formats/file_format.h"

#include <cstddef>
#include <cstdint>

// "II" 1A 00 00 00 or "MM" 00 00 00 1A.
bool is_crw_header(const unsigned char* data, std::int64_t length);

// The size of the CRW file at `data`, which must hold the whole file: the
// last position (from the end of the data backwards) that closes a plausible
// root table, -1 when none does, 0 when the search gave up on data built to
// make it endless.
std::int64_t calc_crw_size(const unsigned char* data, std::size_t length);

extern const file_format crw_format;
