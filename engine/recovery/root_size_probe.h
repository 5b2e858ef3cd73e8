#pragma once
// The size of a FAT12/16 volume's fixed root directory when no usable boot
// record gives it. The card itself tells: the data area begins where the
// first folder the root lists keeps its "." entry, one cluster per cluster
// number after cluster 2, and a second folder found one cluster size per
// cluster number further on tells that size. Without a folder to go by, the
// root ends where its entries give way to a uniform tail or to data that
// reads as no directory.

#include <cstdint>

struct root_measure {
    std::int64_t root_size = 0;
    // The cluster size two folders agree on; 0 when none does (the root's
    // size then assumes the current cluster_size).
    std::uint32_t cluster_size = 0;
};

// Reads the root at root_offset; a root size of 0 when its place is not known.
root_measure measure_root();
