#pragma once
// The read of every free cluster in pass 5: file headers at every sector and
// uniform clusters go to the header tables; directory clusters that no walk
// reached give their entries to the found folder.

#include "engine/fat/dir_node.h"

#include <cstdint>

// Scans the analysis window in large reads. With `directories` the orphan
// directories met are recovered into `found`. Returns the files added.
int scan_clusters(dir_t& found, bool directories);
