#pragma once
// Walking the pieces of one directory on the card: the fixed root region of
// FAT12/16 (first cluster below 1: `entries` entries read at once) or the
// chain of clusters of a folder. Each cluster is read once per analysis
// (visited_clusters), so a looping chain ends.

#include <cstdint>
#include <functional>

// The most entries a FAT folder can hold: a walk stops there.
constexpr std::int64_t MAX_FOLDER_ENTRIES = 65536;

// Calls `piece` with each piece's bytes and its number of entries until it
// returns true, the chain or the entry count ends, a cluster of the chain
// does not look like a directory, MAX_FOLDER_ENTRIES have been walked, or
// the recovery stops. With `mark_used` each cluster walked is owned by the
// recovery from then on.
void walk_directory(int entries, int first, int fat_copy, bool mark_used,
                    const std::function<bool(const unsigned char* data, int count)>& piece);
