#pragma once
// Fujifilm RAF raw pictures: "FUJIFILMCCD-RAW ".

#include "engine/formats/file_format.h"

#include <cstdint>

bool is_raf_header(const unsigned char* data, std::int64_t length);

extern const file_format raf_format;
