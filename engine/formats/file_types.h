#pragma once
// File typing: which file starts in a buffer (a three-letter extension in
// capitals, or null), the extension classes and the size caps per type, all
// read from the table of file formats (format_table.h).
//
// get_file_type runs on every sector of the card during the scan: every test
// is a fixed-offset compare that first checks the bytes are there, and
// nothing allocates.

#include "engine/formats/format_ole2.h"
#include "engine/formats/format_table.h"

#include <cstdint>

class dir_t;

// The type of the file starting at `data` (`length` bytes available), or null:
// a row of the signature table, else the first format whose header test holds.
const char* get_file_type(const unsigned char* data, int length);

// True when every byte equals the first (true below 2 bytes).
bool is_uniform(const void* data, int length);

// Extension classes, case-insensitive; null is in no class.
bool is_video_file(const char* ext);
bool is_jpg_file(const char* ext);
bool is_raw_file(const char* ext);
bool is_picture_file(const char* ext);
bool is_document_file(const char* ext);

// The largest size a recovered file with this extension may have.
std::int64_t get_max_file_size(const char* ext);

// True when the node's extension is exactly CRW or X3F.
bool is_crw_or_x3f(const dir_t* node);
