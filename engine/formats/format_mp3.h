#pragma once
// MP3 sound with an ID3 tag of version 2.3 or 2.4 in front.

#include "engine/formats/file_format.h"

#include <cstdint>

bool is_mp3_header(const unsigned char* data, std::int64_t length);

extern const file_format mp3_format;
