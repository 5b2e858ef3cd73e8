#pragma once
// The state of the one volume under analysis, shared by the volume search,
// the FAT tables, directory parsing and the recovery passes. The input itself
// (descriptor, sizes, read range) is the device layer's (device_io.h).

#include "engine/dir_node.h"
#include "engine/fat_records.h"

#include <cstdint>

enum fattype_t : int {
    FAT_AUTO = -1,
    FAT12 = 0,
    FAT16 = 1,
    FAT32 = 2,
};

// Volume size stated by the boot record found; 0 when rejected.
extern std::int64_t size_from_pbr;
// What the search returned, kept as found.
extern std::int64_t found_pbr_size;
// The partition boot record found (zeroed when none) and its byte offset (-1).
extern pbr_t pbr;
extern std::int64_t pbr_offset;
// Byte offsets of FAT copies 1 and 2, -1 when not found.
extern std::int64_t fat_offset[2];
// Byte offset of the root directory, -1 when not found.
extern std::int64_t root_offset;
extern int fattype;
// A type the user confirmed; FAT_AUTO when none.
extern int forced_fattype;
// Bytes of one FAT.
extern std::uint32_t fatsize;
// One past the largest valid cluster number.
extern std::int32_t max_cluster;
// Bytes per cluster; 0 while not known.
extern std::uint32_t cluster_size;
// Byte offset of cluster 2 (the data area); -1 after a reset.
extern std::int64_t cluster2;
// Byte shift of cluster positions while cluster shifting is tried.
extern std::int32_t cluster_shift;
// The recovery stopped early.
extern bool aborted;

// The tree of recovered files and folders.
extern dir_t root;
// The folder of files recovered by signature; null when none was made.
extern dir_t* recovery_dir;

// Recovery options the analysis reads: the FAT is not trusted at all.
extern bool ignore_fat;
