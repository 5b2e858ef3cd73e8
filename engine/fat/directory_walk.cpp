#include "engine/fat/directory_walk.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/fat/directory_parser.h"
#include "engine/core/engine_messages.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/volume_state.h"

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
    std::vector<unsigned char> scratch;
    const int per_piece = static_cast<int>(length / 32);
    std::int64_t cluster = first;
    std::int64_t walked = 0;
    while (!cancelled() && walked < MAX_FOLDER_ENTRIES) {
        pause_point();
        const bool in_range = cluster >= 2 && cluster < max_cluster;
        if (entries < 1 && !in_range)
            break;
        if (in_range && visited_clusters[static_cast<std::size_t>(cluster)])
            break;
        cread(cluster, buffer.data(), static_cast<std::uint32_t>(length), cluster_shift, true);
        const std::int64_t offset = calc_cluster_pos(cluster) + cluster_shift;
        if (in_range) {
            // A chain that runs on into data the folder does not hold ends
            // the folder there; those clusters stay free for the scan.
            if (!is_dir_cluster(static_cast<int>(cluster), buffer.data(), nullptr, false))
                break;
            const auto at = static_cast<std::size_t>(cluster);
            visited_clusters[at] = 1;
            if (mark_used)
                used_clusters[at] = 1;
        }
        // Entries in sectors that could not be read are unknown, not the
        // directory's end: the walk goes on past them.
        int readable_count = 0;
        const unsigned char* readable = readable_entries(buffer.data(), offset, length, scratch, readable_count);
        if (piece(readable, readable_count))
            break;
        entries -= per_piece;
        walked += per_piece;
        cluster = fat_next(static_cast<int>(cluster), fat_copy == 1 ? 1 : 0);
    }
}
