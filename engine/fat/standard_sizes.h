#pragma once
// The standard card sizes: multiples of the size unit of 1,024,000 bytes
// (2,000 sectors), from 1 to 65,536 units, each with a plausible default
// boot parameter block. Only their total sector counts are read.

#include "engine/fat/fat_records.h"

#include <array>
#include <cstdint>

constexpr int STANDARD_SIZE_COUNT = 21;
constexpr std::int64_t SIZE_UNIT = 1024000;

extern const std::array<bpb_t, STANDARD_SIZE_COUNT> standard_sizes;

// Bytes of row i; 0 for a row that does not exist.
std::int64_t get_size_by_index(int i);
// The row whose size is nearest; on a tie the lower row.
int calc_size_index(long long size);
// Whether b (not 0, not above a) is a's size or the same standard size
// (not the largest row, which stands for everything above it).
bool same_standard_size(std::int64_t a, std::int64_t b);
long long get_default_size(long long a, long long b);
// Whether `size` lies further than a tenth of itself from every standard size.
bool should_use_custom_size(long long size);
