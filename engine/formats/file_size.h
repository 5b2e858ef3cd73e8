#pragma once
// The exact size of a file recovered without its directory entry, read from
// the file's own structure in a buffer that holds the data from its start on.

#include <cstddef>
#include <cstdint>

// > 0 the file's size; 0 when it cannot be told from these bytes (the data
// ends first, or a structure cannot be walked), so a caller with more data
// may try again; -1 when the data is not a valid file of the kind its header
// claims, or its kind has no size rule. The rule is the exact-size rule of
// the first format of the table (format_table.h) that takes the data: JPEG,
// RIFF (AVI, WAV), MPEG program streams, CRW, X3F and PDF.
std::int64_t calc_file_size(const unsigned char* data, std::size_t length);

class byte_source;

// The size the structure of a file of `type` gives, walked through `file`
// without holding it (the walk of its format in the table): > 0 the size, at
// most `limit`; 0 when the structure tells none or the format has no walk.
std::int64_t structure_size(const char* type, byte_source& file, std::int64_t limit);
