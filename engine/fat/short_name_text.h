#pragma once
// The display text of an 8.3 name as Windows and Linux show it: bytes from
// 0x80 up decoded with code page 437 (the default of Linux mounts), and the
// lower-case flags of the entry's reserved byte applied.

#include "engine/fat/fat_records.h"

#include <string>

// Reserved-byte flags: the base name or the extension is shown in lower case.
constexpr unsigned char LOWER_CASE_BASE = 0x08;
constexpr unsigned char LOWER_CASE_EXT = 0x10;

// The 8.3 name of `entry` (get_name) as UTF-8 text.
std::string short_name_text(const direntry_t& entry);
// Bytes as code page 437 text, in UTF-8.
std::string cp437_to_utf8(const std::string& bytes);
