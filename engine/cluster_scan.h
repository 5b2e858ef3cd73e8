#pragma once
// The read of every free cluster in pass 5: file headers at every sector and
// uniform clusters go to the header tables; directory clusters that no walk
// reached give their entries to the found folder.

#include "engine/dir_node.h"

#include <cstdint>

// Scans the analysis window in large reads. With `directories` the orphan
// directories met are recovered into `found`. Returns the files added.
int scan_clusters(dir_t& found, bool directories);

// Whether a sector may start a file of a built-in type (PDF, whose text may
// lie anywhere in the first 1,024 bytes, aside): a cheap test that lets the
// scan skip the full typing of most sectors. Never false for a sector that
// get_file_type would type, PDF excepted.
bool may_start_file(const unsigned char* sector, std::int64_t length);
