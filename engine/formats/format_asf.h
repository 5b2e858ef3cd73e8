#pragma once
// Advanced Systems Format movies (ASF, WMV): a sequence of objects, each a
// 16-byte identifier and a 64-bit size; the contiguous passes walk the
// header, data and index objects on the card to find the file's end.

#include "engine/formats/file_format.h"

#include <cstdint>

// The header object's identifier at the start.
bool is_asf_header(const unsigned char* data, std::int64_t length);
// Whether a walk over the file's objects goes on over an object with this
// identifier (the header, data and index objects).
bool is_asf_object(const unsigned char id[16]);

extern const file_format asf_format;
