#pragma once
// Files whose directory entry is gone but whose FAT chain is still there:
// chain heads that no entry names, typed by their first cluster.

#include "engine/fat/dir_node.h"

// Adds a file to `found` for every chain head of FAT copy 0 in the analysis
// window whose chain is sound, longer than max(2048, cluster size) and starts
// with a known header, or whose first sector could not be read (a file of no
// known type); names run F0000001JPG, F0000002MOV, ... from `*counter`.
// Returns the number of files registered.
int recover_orphan_chains(dir_t& found, int* counter);
