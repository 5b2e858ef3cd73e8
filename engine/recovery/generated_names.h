#pragma once
// Short names for files recovered without a directory entry: a letter, a
// running number in seven characters and the three letters of the type
// (F0000001JPG, V0000012AVI, N0001234WAV).

#include "engine/fat/fat_records.h"

#include <cstdint>

// Fills the entry's 11 name bytes. A number of eight digits or more is
// written in base 36 so the type letters always keep their place.
void set_generated_name(direntry_t& entry, char letter, std::int64_t number, const char* type);
