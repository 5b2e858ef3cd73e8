#pragma once
// Recognising FAT directory data in any sector or cluster of a damaged card
// and pulling its entries, with their long names, out of it.
//
// Volume labels: a label entry (attribute 0x08, not a long-name piece) with a
// plausible name, no cluster and size 0 counts as a sound entry, so the root
// directory of a labelled card is recognised; it is never stored as a file.
// Entries with the system bit (camera and system folders) are ordinary
// entries.

#include "engine/fat/dir_node.h"

#include <cstdint>
#include <map>
#include <vector>

// Found entries by first cluster. Entries without a cluster (empty files)
// share key 0 and are all kept; for any other cluster a live entry replaces
// what is there and a deleted one is kept only when nothing is.
using dir_entry_map = std::multimap<int, lfn_t>;

// True when the `count` entries at `buf` look like a directory; accepted
// entries (other than "." and "..") go into `entries` when it is given.
bool parse_dir_entries(const unsigned char* buf, int count, dir_entry_map* entries, bool strict_clusters);
// Whether the cluster holds directory entries: `buf` holds its data (read at
// the current cluster shift), or it is read when null. With `need_dots` it
// must begin with "." and "..". Sectors that could not be read are no
// evidence either way: the rest is judged, and a cluster of which nothing but
// zeros could be read passes.
bool is_dir_cluster(int cluster, const unsigned char* buf, dir_entry_map* entries, bool need_dots);
// The entries of directory data read at card offset `offset` that lie in
// sectors which could be read, in order: `data` itself when every sector
// could, else a copy in `scratch`. `count` receives their number. (A sector
// that could not be read holds zeros, which would end the directory there.)
const unsigned char* readable_entries(const unsigned char* data, std::int64_t offset, std::int64_t length,
                                      std::vector<unsigned char>& scratch, int& count);
bool has_dot_entries(const unsigned char* buf);
bool is_plausible_short_name(const direntry_t& entry);
