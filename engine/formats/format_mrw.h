#pragma once
// Minolta MRW: the header block 00 "MRM".

#include "engine/formats/file_format.h"

#include <cstdint>

bool is_mrw_header(const unsigned char* data, std::int64_t length);

extern const file_format mrw_format;
