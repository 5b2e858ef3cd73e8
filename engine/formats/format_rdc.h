#pragma once
// Rollei RDC raw pictures: the maker's text at the start.

#include "engine/formats/file_format.h"

#include <cstdint>

bool is_rdc_header(const unsigned char* data, std::int64_t length);

extern const file_format rdc_format;
