#pragma once
// Pass 3 and the directories met by the cluster scan: live and deleted
// entries, with their long names; a deleted name gets its first letter back.

#include "engine/fat/dir_node.h"

// Walks `dir` as read_existing_files does, taking deleted entries too (live
// ones first in every piece) and owning the folder's clusters. Returns the
// number of files added.
int recover_directory(dir_t& dir, int entries, int first, int depth = 0);

// Adds one entry to `dir` (`check` as check_direntry gave it; below 0 nothing
// is added) and, for a folder, everything below it. Returns the files added.
int add_found_entry(dir_t& dir, lfn_t& entry, int check, int depth = 0);

// Adds the lost entries whose clusters are still free to `found`; returns the
// number of files added.
int recover_lost_entries(dir_t& found);
