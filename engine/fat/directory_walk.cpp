#include "engine/fat/directory_walk.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/fat/directory_parser.h"
#include "engine/core/engine_messages.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/volume_state.h"

#include "platform/pause_gate.h"

#include <vector>

namespace {

// Whether `cluster` carries on a folder whose chain a format or a deletion
// freed: a folder's clusters are laid one after the other, so the cluster
// after the last one walked holds its next entries when it is free, not
// walked, and reads as directory entries that are no folder's first cluster.
bool continues_folder(std::int64_t cluster, std::vector<unsigned char>& buffer)
{
    if (cluster < 2 || cluster >= max_cluster || visited_clusters[static_cast<std::size_t>(cluster)] ||
        should_skip(static_cast<int>(cluster)) || fat_next(static_cast<int>(cluster), 0) != 0)
        return false;
    cread(cluster, buffer.data(), static_cast<std::uint32_t>(buffer.size()), cluster_shift, true);
    return buffer[0] != 0 && !has_dot_entries(buffer.data()) &&
           is_dir_cluster(static_cast<int>(cluster), buffer.data(), nullptr, false);
}

} // namespace

void walk_directory(int entries, int first, int fat_copy, bool mark_used,
                    const std::function<bool(const unsigned char* data, int count)>& piece)
{
    const std::int64_t length = first < 1 ? static_cast<std::int64_t>(entries) * 32 : cluster_size;
    if (length <= 0)
        return;
    grow_cluster_maps();
    std::vector<unsigned char> buffer(static_cast<std::size_t>(length));
    std::vector<unsigned char> scratch;
    std::vector<unsigned char> scratch_next(static_cast<std::size_t>(length));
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
        const std::int64_t next = fat_next(static_cast<int>(cluster), fat_copy == 1 ? 1 : 0);
        // A free entry is no end of the folder: its chain was freed.
        if (next == 0 && in_range && entries < 1 && continues_folder(cluster + 1, scratch_next))
            cluster = cluster + 1;
        else
            cluster = next;
    }
}
