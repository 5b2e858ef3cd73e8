#pragma once
// Which recovered file holds a given byte of the card.

#include "engine/fat/dir_node.h"

#include <cstdint>

// Whether the byte at device `offset` belongs to the entry read through FAT
// copy `copy` (-1: contiguous from its first cluster) with its clusters moved
// by `shift` bytes. `position` (may be null) receives the byte's position in
// the entry's data. A file's chain counts for its size rounded up to whole
// clusters; a folder's chain runs to its end.
bool check_file(const direntry_t& entry, int copy, std::int64_t shift, std::int64_t offset, std::int64_t* position);

// The first node, depth first from `node` itself, whose data holds the byte
// at `offset`; null when none. Answers through an index from clusters to the
// nodes whose data lies there, kept up to date with the tree and the FAT.
dir_t* find_file(dir_t& node, std::int64_t offset, std::int64_t* position);
