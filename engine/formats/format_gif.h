#pragma once
// GIF pictures: "GIF87a" or "GIF89a".

#include "engine/formats/file_format.h"

#include <cstdint>

bool is_gif_header(const unsigned char* data, std::int64_t length);

extern const file_format gif_format;
