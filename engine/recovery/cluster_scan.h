#pragma once
// The read of every free cluster in pass 5: file headers at every sector and
// uniform clusters go to the header tables; directory clusters that no walk
// reached give their entries to the found folder.

#include "engine/fat/dir_node.h"

#include <cstdint>

// Scans the analysis window in large reads. With `directories` the orphan
// directories met are recovered into `found`. Returns the files added.
int scan_clusters(dir_t& found, bool directories);

// For the device cache's fill before the scan: whether the bytes of the
// input at `offset` lie in clusters the scan reads (`later`), and where the
// stretch of that answer ends.
std::int64_t scan_reads_later(std::int64_t offset, bool* later);
