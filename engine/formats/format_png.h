#pragma once
// PNG pictures: the eight-byte signature.

#include "engine/formats/file_format.h"

#include <cstdint>

bool is_png_header(const unsigned char* data, std::int64_t length);

extern const file_format png_format;
