#pragma once
// The reverse FAT of each copy: which cluster points at a cluster (the first
// cluster of a chain has none) and how many do. Built in one pass over the
// table and kept up to date entry by entry when the in-memory FAT is repaired.

#include <cstdint>

// Recomputes the predecessors and counts of a copy.
void build_reverse_fat(int copy);
// The predecessor of `cluster` (the highest cluster pointing at it; -1 when
// none), 0 for an invalid cluster. Rebuilds first when out of date.
int fat_prev(int cluster, int copy);
// How many clusters point at `cluster`; 0 for an invalid one.
int fat_prev_count(int cluster, int copy);
// The entry of `cluster` changed from `old_value` to `new_value`.
void reverse_fat_changed(int copy, std::int64_t cluster, std::int64_t old_value, std::int64_t new_value);
// Empties both reverse FATs and marks them out of date.
void clear_reverse_fats();
