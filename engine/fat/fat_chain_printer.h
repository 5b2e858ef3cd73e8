#pragma once
// A diagnostic text of a FAT chain: its predecessor in copy 0, then its runs
// of consecutive clusters, with copy 1's clusters beside where they differ.

#include "engine/fat/fat_records.h"

// Appends " first" (" first0/first1" where the copies differ) and, for a run
// longer than one cluster, "..last" (or "..last0/last1"). Returns the
// characters written, never more than size - 1.
int print_fatchunk(const fatchunk_t& chunk, char* buf, int size);

// Writes the chain from `first` into `buf`: "P:%d" with the predecessor in
// copy 0 ("(%d)" with the count when several clusters point there) and " // "
// when it has one, then the runs. Stops at the chain's end, after `limit`
// clusters, when the buffer is full, or at a cluster met before (then
// " circle"). `single`: copy 0 only. Returns `buf`.
char* print_fat_chain(int first, int limit, char* buf, int size, bool single);
