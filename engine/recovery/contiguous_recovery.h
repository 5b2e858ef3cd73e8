#pragma once
// Files the file system no longer knows, recovered from the headers the
// cluster scan found: each header's file runs to the end its container
// states, or to the next header or uniform stretch; then the same at file
// starts shifted by whole sectors inside the clusters, when the user agrees.

#include "engine/fat/dir_node.h"

#include <cstdint>

// Runs the passes over the analysis window, adding files to `dir`. `exact`:
// only files whose size the content states (V names); otherwise every header,
// sized by its clusters (N names). Returns the number of files made.
// cluster_shift is 0 again when it returns.
int recover_contiguous_files(dir_t& dir, bool exact);

// Where a file found by its header ends.
struct file_extent_t {
    std::int32_t end = 0;  // the cluster after it; 0: no file
    std::int64_t size = 0; // the size its own structure gives; 0: none does
    // Its structure lacks a part it cannot be used without (a movie's index).
    bool incomplete = false;
};

// Makes one file from cluster `first` up to, not including, the extent's end
// cluster: of the extent's size when it has one, else of the size the
// file's content tells (`exact`) or of its clusters up to its type's largest
// size (a file cut there is marked so).
bool create_contiguous_file(dir_t& dir, std::int32_t first, const file_extent_t& extent, std::int64_t number,
                            const char* type, bool exact);

// The cluster (exclusive) at which a file of `type` starting at `start` ends:
// the next header at the current shift (other than `ignore`), or with
// truncate_uniform the first uniform cluster past the type's cap.
std::int32_t recover_until_uniform_or_magic(std::int32_t start, const char* type, const char* ignore);

// Where the file at `first` ends by its type's rule; `type` may become more
// precise (a QuickTime brand).
file_extent_t find_file_extent(std::int32_t first, const char*& type);
