/*
 * Reads a directory piece by piece and hands each piece of 32-byte entries to a callback, which
 * ends the walk by returning true. A first cluster below 1 reads one block of entries*32 bytes.
 * Otherwise each piece is one cluster, and the FAT gives the next one.
 */
#include "engine/directory_walk.h"

#include "engine/cluster_geometry.h"
#include "engine/engine_messages.h"
#include "engine/fat_tables.h"
#include "engine/volume_state.h"

#include "platform/pause_gate.h"

#include <vector>

void walk_directory(int entries, int first, int fat_copy, bool mark_used,
                    const std::function<bool(const unsigned char* data, int count)>& piece)
{
    const std::int64_t length = first < 1 ? static_cast<std::int64_t>(entries) * 32 : cluster_size;
    if (length <= 0)
        return;
    grow_cluster_maps();
    std::vector<unsigned char> buffer(static_cast<std::size_t>(length));
    const int per_piece = static_cast<int>(length / 32);
    std::int64_t cluster = first;
    while (!cancelled()) {
        pause_point();
        const bool in_range = cluster >= 2 && cluster < max_cluster;
        // An out-of-range cluster is still read while entries remain, so a fixed block gets its
        // one read. The entry count then drops to zero or below, and the next out-of-range step
        // ends the walk.
        if (entries < 1 && !in_range)
            break;
        if (in_range) {
            const auto at = static_cast<std::size_t>(cluster);
            if (visited_clusters[at])
                break;
            visited_clusters[at] = 1;
            if (mark_used)
                used_clusters[at] = 1;
        }
        cread(cluster, buffer.data(), static_cast<std::uint32_t>(length), cluster_shift, true);
        if (piece(buffer.data(), per_piece))
            break;
        entries -= per_piece;
        cluster = fat_next(static_cast<int>(cluster), fat_copy == 1 ? 1 : 0);
    }
}
