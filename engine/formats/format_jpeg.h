#pragma once
// JPEG: the start of a JFIF or EXIF file and the end of the file from its
// marker structure.

#include "engine/formats/file_format.h"

#include <cstddef>
#include <cstdint>

// FF D8 FF followed by APP0 with "JFIF" or "JFXX", by APP1 (EXIF), or by a
// sound first segment of another kind a picture may start with: a
// quantisation or Huffman table, a comment, APP2 to APP15. Bytes beyond
// `length` are never read; a buffer too short for the test fails it.
bool is_jpeg_start(const unsigned char* data, std::int64_t length);

// The size of the JPEG file starting at `data`: > 0 the offset after its end
// of image; 0 when the data ends first or holds a marker that cannot be
// walked (a second start of image among them included); -1 when it is not a
// JPEG (no marker where one must be, or larger than a FAT file may be). A file
// with a multi-picture index ends with the last picture it gives.
std::int64_t calc_jpeg_size(const unsigned char* data, std::size_t length);

class byte_source;

// calc_jpeg_size's end, the file streamed through the end finder a piece at
// a time; 0 when it tells none within `limit`.
std::int64_t walk_jpeg_size(byte_source& file, std::int64_t limit);

// A first cluster that holds a JPEG of any flavour: FF D8 FF and a marker a
// camera's file may start with, sound or not.
bool is_jpeg_content(const unsigned char* data, std::int64_t length);

extern const file_format jpeg_format;
