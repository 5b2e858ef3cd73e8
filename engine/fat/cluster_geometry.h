#pragma once
// Where clusters lie and how sizes map onto them. Cluster numbers start at 2
// as in FAT; cluster 2 is at `cluster2`. All positions are 64-bit.

#include <cstdint>

// Byte offset of cluster n: cluster2 + (n - 2) x cluster_size for n > 0;
// cluster2 + n for n <= 0 (bytes relative to the data area).
std::int64_t calc_cluster_pos(std::int64_t n);
// Cluster number of a byte offset (offset - cluster2 at or before cluster2).
std::int64_t calc_cluster_num(std::int64_t offset);
bool is_good_cluster(std::int64_t n);
// Clusters needed for `size` bytes, rounded up; 0 while the cluster size is unknown.
std::int64_t calc_number_of_clusters(std::int64_t size);
// `size` rounded up to whole clusters.
std::int64_t round_to_cluster(std::int64_t size);
// The most clusters a cluster size chosen for a card (FAT32, or the FAT
// ignored) makes of it: what the analysis reads and holds tables for.
constexpr std::int64_t MOST_CARD_CLUSTERS = 8192000;

// Whether size / cluster_size clusters fit the FAT type (any type when the
// FAT is ignored).
bool is_cluster_size_ok(long long size, std::int64_t cluster_size, bool no_fat, int type);
// The smallest cluster size from `start` on (a default when 0) that the type
// allows; always a power of two between 512 and 65,536 when `start` is one.
std::uint32_t calc_cluster_size(long long size, std::uint32_t start);
// Reads `len` bytes at cluster `cluster` + shift. A cluster at or beyond
// max_cluster zero-fills the buffer and gives -1.
std::int64_t cread(std::int64_t cluster, void* buf, std::uint32_t len, std::int64_t shift, bool use_range);
