#pragma once
// Rich Text Format documents: "{\\rtf1\\".

#include "engine/formats/file_format.h"

#include <cstdint>

bool is_rtf_header(const unsigned char* data, std::int64_t length);

extern const file_format rtf_format;
