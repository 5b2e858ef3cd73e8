#pragma once
// Finishing a node that a recovery pass keeps: its real type and size, its
// thumbnail, the clusters it owns from now on.

#include "engine/fat/dir_node.h"

// Where a node's name comes from: a directory entry of the card, or the
// recovery, for a file found without one.
enum class name_source { card_entry, generated };

// False when the node's data cannot be read or, with `exact`, when its exact
// size cannot be found; the node then stays in the tree, neither counted nor
// owning clusters. Reads only what the node's type needs, never more than its
// type's largest size. A generated TIF name takes the raw type the camera
// make tells; a name the card gives is the file's name and stays.
bool register_found_file(dir_t& node, bool exact, name_source source);

// Whether the entry's first cluster holds what its extension claims, for the
// formats with a content check (JPG, TIF, MOV); other extensions always match,
// and so does an entry whose first sector cannot be read.
bool content_matches_extension(const direntry_t& entry);

// Bytes of a found file that the checks read at most at once: more is never
// held in memory for one file.
constexpr std::int64_t MAX_INSPECTED_BYTES = 64LL * 1024 * 1024;
