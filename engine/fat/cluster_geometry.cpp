/*
 * Converts between cluster numbers and byte offsets counted from cluster2, using the shared
 * cluster_size, and picks a cluster size that keeps the cluster count in range. cread reads
 * through these offsets.
 */
#include "engine/fat/cluster_geometry.h"

#include "engine/io/device_io.h"
#include "engine/fat/read_range.h"
#include "engine/fat/volume_state.h"

#include <cstring>

std::int64_t calc_cluster_pos(std::int64_t n)
{
    if (n > 0)
        return cluster2 + (n - 2) * static_cast<std::int64_t>(cluster_size);
    return cluster2 + n;
}

// Inverse of calc_cluster_pos: with 4096-byte clusters, cluster2 + 8192 gives 4. An offset at or
// before cluster2, or a zero cluster size, gives offset - cluster2 instead.
std::int64_t calc_cluster_num(std::int64_t offset)
{
    if (offset > cluster2 && cluster_size > 0)
        return (offset - cluster2) / static_cast<std::int64_t>(cluster_size) + 2;
    return offset - cluster2;
}

bool is_good_cluster(std::int64_t n)
{
    return n >= 2 && n < max_cluster;
}

std::int64_t calc_number_of_clusters(std::int64_t size)
{
    if (cluster_size == 0 || size <= 0)
        return 0;
    // Rounds up: 5000 bytes in 4096-byte clusters take 2.
    return (size + cluster_size - 1) / static_cast<std::int64_t>(cluster_size);
}

std::int64_t round_to_cluster(std::int64_t size)
{
    return calc_number_of_clusters(size) * static_cast<std::int64_t>(cluster_size);
}

bool is_cluster_size_ok(long long size, std::int64_t cluster_size_, bool no_fat, int type)
{
    if (cluster_size_ <= 0)
        return false;
    const long long clusters = size / cluster_size_;
    if (no_fat)
        return clusters <= MOST_CARD_CLUSTERS;
    switch (type) {
    case FAT12: return clusters <= 4080;
    case FAT16: return clusters <= 65520;
    default: return clusters <= MOST_CARD_CLUSTERS;
    }
}

std::uint32_t calc_cluster_size(long long size, std::uint32_t start)
{
    std::uint32_t size_try = start;
    // With no start size given, doubling begins at 512 when the FAT is ignored, 4096 for FAT32,
    // and 1024 otherwise. A size still too small at 65536 is returned anyway.
    if (size_try == 0)
        size_try = ignore_fat ? 512 : fattype == FAT32 ? 4096 : 1024;
    // A FAT allows no cluster above 64 KB: stop doubling there.
    while (size_try < 65536 && !is_cluster_size_ok(size, size_try, ignore_fat, fattype))
        size_try *= 2;
    return size_try;
}

std::int64_t cread(std::int64_t cluster, void* buf, std::uint32_t len, std::int64_t shift, bool use_range)
{
    if (cluster >= max_cluster) {
        if (buf)
            std::memset(buf, 0, len);
        return -1;
    }
    return wio_read_display(calc_cluster_pos(cluster) + shift, buf, len, use_range);
}
