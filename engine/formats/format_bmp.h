#pragma once
// Windows bitmaps: a plausible file header and information header.

#include "engine/formats/file_format.h"

#include <cstdint>

// "BM" with a file size below 40,960,000, a zero reserved field, a pixel data
// offset above 53 and below the file size, a header size from 12 to 256 and a
// width and height each from 1 to 10,000. A field not wholly inside the
// `length` bytes fails the test.
bool is_bmp_header(const unsigned char* data, std::int64_t length);

extern const file_format bmp_format;
