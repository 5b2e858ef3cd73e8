#pragma once
// Panasonic and Leica RAW files of the first kind: the text "MMMMRawT".

#include "engine/formats/file_format.h"

#include <cstdint>

bool is_raw_header(const unsigned char* data, std::int64_t length);

extern const file_format raw_format;
