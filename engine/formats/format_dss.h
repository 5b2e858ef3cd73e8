#pragma once
// Digital Speech Standard dictation sound: the 16-byte header of version 1.

#include "engine/formats/file_format.h"

#include <cstdint>

bool is_dss_header(const unsigned char* data, std::int64_t length);

extern const file_format dss_format;
