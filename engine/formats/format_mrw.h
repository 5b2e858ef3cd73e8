#pragma once
// Minolta MRW: the header block 00 "MRM".

#include <cstdint>

bool is_mrw_header(const unsigned char* data, std::int64_t length);
