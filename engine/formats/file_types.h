#pragma once
// File typing: which file starts in a buffer (a three-letter extension in
// capitals, or null), the extension classes and the size caps per type.
//
// get_file_type runs on every sector of the card during the scan: every test
// is a fixed-offset compare that first checks the bytes are there, and
// nothing allocates.

#include <cstdint>

class dir_t;

// The type given to an OLE2 compound file until its document kind is known
// (find_doc_file_type): the bytes D0 0C and a NUL, compared as three bytes.
extern const char compound_doc_type[3];
bool is_compound_doc_type(const char* type);

// The type of the file starting at `data` (`length` bytes available), or null.
const char* get_file_type(const unsigned char* data, int length);

// True when every byte equals the first (true below 2 bytes).
bool is_uniform(const void* data, int length);

// Extension classes, case-insensitive; null is in no class.
bool is_video_file(const char* ext);
bool is_jpg_file(const char* ext);
bool is_raw_file(const char* ext);
bool is_picture_file(const char* ext);
bool is_document_file(const char* ext);

// Largest size of a movie or document kept (bytes); the options page sets it.
extern std::int64_t max_file_size;
// The largest size a recovered file with this extension may have.
std::int64_t get_max_file_size(const char* ext);

// True when the node's extension is exactly CRW or X3F.
bool is_crw_or_x3f(const dir_t* node);
