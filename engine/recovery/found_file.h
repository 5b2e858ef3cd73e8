#pragma once
// Finishing a node that a recovery pass keeps: its real type and size, its
// thumbnail, the clusters it owns from now on.

#include "engine/fat/dir_node.h"

// False when the node's data cannot be read or, with `exact`, when its exact
// size cannot be found; the node then stays in the tree, neither counted nor
// owning clusters. Reads only what the node's type needs, never more than its
// type's largest size.
bool register_found_file(dir_t& node, bool exact);

// Whether the entry's first cluster holds what its extension claims, for the
// formats with a content check (JPG, TIF, MOV); other extensions always match,
// and so does an entry whose first sector cannot be read.
bool content_matches_extension(const direntry_t& entry);

// Bytes of a found file that the checks read at most at once: more is never
// held in memory for one file.
constexpr std::int64_t MAX_INSPECTED_BYTES = 64LL * 1024 * 1024;
