#pragma once
// Pass 2: the files and folders that the card's directories still describe.

#include "engine/fat/dir_node.h"

// Folders nested deeper than this are not walked: no real card nests so
// deep, and a crafted one must not exhaust the stack.
constexpr int MAX_DIRECTORY_DEPTH = 64;

// Walks the folder `dir` whose data starts at cluster `first`; `first` below 1
// is the fixed root of FAT12/16 (minus its size in bytes), read in one piece
// of `entries` x 32 bytes. Live entries with a sound chain are added and
// registered; entries with a broken chain are kept as lost entries. Returns
// the number of files registered.
int read_existing_files(dir_t& dir, int entries, int first, int depth = 0);

// Reports a file recovered from a damaged chain (DAMAGED_CHAIN).
void report_damaged_chain(const direntry_t& entry, const std::string& long_name);
