#pragma once
// Entries whose chain is broken (every deleted file of more than one
// cluster, every file of a folder that survived a format), kept until the
// end of the cluster scan: by then it is known what the clusters they name
// hold, and a file can be taken from its entry, or a contiguous file
// starting there can take its name.

#include "engine/fat/dir_node.h"

// Records an entry under its first cluster: only for a cluster that is valid,
// not owned, and not inside a file already in the tree. A live entry replaces
// what is there; a deleted one is kept only when nothing is.
// A live entry met in the walk of `folder` (a folder of the tree, not its
// root) belongs there: its file is put back into that folder, as a folder
// that survived a format holds the files it names.
void note_lost_entry(const lfn_t& entry, dir_t* folder = nullptr);
// Where the file of the lost entry at `cluster` goes: the folder that named
// it, else `found`.
dir_t& lost_entry_folder(int cluster, dir_t& found);

// Adds to `found` the file of every lost entry, whatever its type, whose
// clusters nothing contradicts: they are free, lie in the analysed window,
// start with what the entry's extension holds, and the file's own structure
// (where the cluster scan met its header) neither runs past the entry's size
// nor leaves clusters to it that another file's header or entry starts. Each
// is laid contiguous from its first cluster, with its entry's size and name
// (a deleted name gets its first letter back), and owns its clusters before
// the headers inside them can start files. Returns the number added.
int claim_lost_entry_files(dir_t& found);
