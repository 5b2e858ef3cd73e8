#include "engine/recovery/lost_entries.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/fat/file_locator.h"
#include "engine/fat/volume_state.h"

void note_lost_entry(const lfn_t& entry)
{
    const int c = entry.fat();
    if (c < 2 || c >= max_cluster)
        return;
    if (static_cast<std::size_t>(c) < used_clusters.size() && used_clusters[static_cast<std::size_t>(c)])
        return;
    if (find_file(root, calc_cluster_pos(c), nullptr))
        return;
    if (!entry.is_deleted())
        lost_entries[c] = entry;
    else
        lost_entries.emplace(c, entry);
}
