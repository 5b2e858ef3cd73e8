#pragma once
// Entries whose chain is broken, kept until the end of the cluster scan: by
// then the clusters they name may be free, and a contiguous file starting
// there can take their name.

#include "engine/fat/dir_node.h"

// Records an entry under its first cluster: only for a cluster that is valid,
// not owned, and not inside a file already in the tree. A live entry replaces
// what is there; a deleted one is kept only when nothing is.
void note_lost_entry(const lfn_t& entry);
