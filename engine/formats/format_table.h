#pragma once
// The table of file formats: first those file typing tests for, in the order
// the tests are tried, then those known by their extension only.

#include "engine/formats/file_format.h"

#include <vector>

const std::vector<const file_format*>& file_formats();

// Largest size of a movie or document whose end nothing on the card gives
// (bytes): by default what a FAT file holds; the options page sets it
// ("Truncate movies at").
extern std::int64_t max_file_size;

// The format get_file_type gave `type` for (the text compared exactly); null
// when none.
const file_format* format_of_type(const char* type);
// The format an extension names, in any case, other spellings included; null
// for none and for null.
const file_format* format_of_extension(const char* ext);
// The largest size a file of the format may have.
std::int64_t format_max_size(const file_format& format);
// The largest size any picture format allows.
std::int64_t largest_picture_size();
