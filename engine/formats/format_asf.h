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

class byte_source;

// What a walk over a file's objects found.
struct asf_walk_t {
    std::int64_t end = 0;         // after the last whole object
    std::int64_t last_object = 0; // where the last object begun starts
    // The objects end where bytes that are no such object follow, or where
    // the file's bytes end after a whole object: `end` is the file's end.
    bool whole = false;
};

asf_walk_t walk_asf_objects(byte_source& file, std::int64_t limit);
// The end of a whole walk; 0 otherwise.
std::int64_t walk_asf_size(byte_source& file, std::int64_t limit);

extern const file_format asf_format;
