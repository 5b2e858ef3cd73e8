#include "engine/recovery/lost_entries.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/core/engine_messages.h"
#include "engine/fat/fat_chain_check.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/file_locator.h"
#include "engine/recovery/undelete.h"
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

int recover_lost_entries(dir_t& found)
{
    int added = 0;
    // A copy: adding entries walks folders, which may note new lost entries.
    const std::map<int, lfn_t> entries = lost_entries;
    for (const auto& [cluster, entry] : entries) {
        if (cancelled())
            break;
        if (should_skip(cluster))
            continue;
        lfn_t copy = entry;
        added += add_found_entry(found, copy, check_direntry(entry, true));
    }
    return added;
}
