#pragma once
// Telling the FAT type from the table itself: read under each type, a real
// FAT holds long chains, while the wrong type reads as short, colliding
// garbage.

#include <cstddef>
#include <cstdint>

// Entries (plus 2) that `fat_bytes` bytes hold under `type`.
std::int64_t fat_entry_limit(std::int64_t fat_bytes, int type);

// Whether the table is too large for `type` to be considered at all.
bool fat_too_large_for_type(std::int64_t fat_bytes, int type);

// The score of `len` bytes of a FAT read as `type`: every chain of L >= 3
// clusters that starts at a cluster without a predecessor adds 2^L (1,024 from
// L = 11 on); each chain that runs into a cluster already walked costs 4,096.
// The walk stops once the score passes 134,217,727. Never reads outside the
// buffer.
long long score_fat_type(const unsigned char* fat, std::size_t len, int type);

// The best type for up to two copies of `fat_bytes` bytes each (null copies
// are left out): the highest score, a later candidate winning a tie; FAT32 is
// tried only with `try_fat32`. A table too large for all types but one is of
// that type. -1 when every candidate scored the same (or none could be
// tried): the table does not tell.
int choose_fat_type(const unsigned char* const copies[2], std::size_t fat_bytes, bool try_fat32);
