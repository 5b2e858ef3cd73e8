#pragma once
// Photoshop documents: "8BPS", version 1 and six reserved zero bytes.

#include "engine/formats/file_format.h"

#include <cstdint>

bool is_psd_header(const unsigned char* data, std::int64_t length);

extern const file_format psd_format;
