/*
 * Keeps, for each of the two FAT copies, the highest cluster pointing at each cluster and how many
 * clusters do. build_reverse_fat fills both arrays in one pass over the blocks the copy holds.
 * fat_prev and fat_prev_count rebuild first when the table is marked dirty or is sized for another
 * max_cluster. reverse_fat_changed patches the arrays after a single entry changes, and marks them
 * dirty when the new highest predecessor can only be found by a full pass. prev stores the
 * predecessor plus one, and `held` marks each cluster some entry has pointed at.
 */
#include "engine/fat/reverse_fat.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/volume_state.h"

#include <algorithm>
#include <vector>

namespace {

bool valid_copy(int copy)
{
    return copy == 0 || copy == 1;
}

// Up to date for the current volume geometry.
bool fresh(const reverse_fat_t& table)
{
    // A table whose size differs from max_cluster was built for an earlier geometry. A negative
    // max_cluster counts as 0.
    return !table.dirty && table.prev.size() == static_cast<std::size_t>(std::max<std::int32_t>(max_cluster, 0));
}

void ensure_fresh(int copy)
{
    if (!fresh(reverse_fats[copy]))
        build_reverse_fat(copy);
}

} // namespace

void build_reverse_fat(int copy)
{
    if (!valid_copy(copy))
        return;
    reverse_fat_t& table = reverse_fats[copy];
    // One slot per cluster number below max_cluster. Slots 0 and 1 stay zero.
    const std::size_t clusters = static_cast<std::size_t>(std::max<std::int32_t>(max_cluster, 0));
    reset_zeroed(table.prev, clusters);
    reset_zeroed(table.prev_count, clusters);
    table.held.clear();
    const fat_buffer& fat = fats[copy];
    const int type = fat_type_index(fattype);
    // Below this, values name clusters; anything from it on ends a chain.
    const std::int64_t end = std::min<std::int64_t>(max_cluster, fat_largest[type] + 1);
    // Entries outside the blocks the copy holds are free and point nowhere.
    for_each_held_run(copy, [&](std::size_t first_byte, std::size_t end_byte) {
        // Byte offsets become entry numbers through the nibbles per entry. With four nibbles,
        // bytes [100, 200) give entries 50 up to 101; the + 1 takes in an entry that straddles the
        // run's end.
        const std::int64_t first = std::max<std::int64_t>(2, static_cast<std::int64_t>(first_byte) * 2 / fat_nibbles[type]);
        const std::int64_t last = std::min<std::int64_t>(end, static_cast<std::int64_t>(end_byte) * 2 / fat_nibbles[type] + 1);
        for (std::int64_t c = first; c < last; ++c) {
            const std::int64_t next = read_fat_entry(fat.data(), fat.size(), type, c);
            // Free, reserved and end-of-chain values point at nothing and add no predecessor.
            if (next >= 2 && next < end) {
                const auto at = static_cast<std::size_t>(next);
                // Marks the target as pointed at; fat_prev checks this mark before it reads prev.
                table.held.mark(at * 4, at * 4 + 4);
                table.prev[at] = static_cast<std::int32_t>(c + 1); // ascending: the highest wins
                ++table.prev_count[at];
            }
        }
    });
    table.dirty = false;
}

int fat_prev(int cluster, int copy)
{
    if (!valid_copy(copy) || !is_good_cluster(cluster))
        return 0;
    ensure_fresh(copy);
    // No entry points here: the cluster starts a chain or is free.
    if (!reverse_fats[copy].held.holds(static_cast<std::size_t>(cluster) * 4))
        return -1;
    // Undoes the plus one that prev is stored with.
    return reverse_fats[copy].prev[static_cast<std::size_t>(cluster)] - 1;
}

int fat_prev_count(int cluster, int copy)
{
    if (!valid_copy(copy) || !is_good_cluster(cluster))
        return 0;
    ensure_fresh(copy);
    if (!reverse_fats[copy].held.holds(static_cast<std::size_t>(cluster) * 4))
        return 0;
    return reverse_fats[copy].prev_count[static_cast<std::size_t>(cluster)];
}

void reverse_fat_changed(int copy, std::int64_t cluster, std::int64_t old_value, std::int64_t new_value)
{
    if (!valid_copy(copy))
        return;
    reverse_fat_t& table = reverse_fats[copy];
    // A stale table is rebuilt in full at the next query, so it is not patched. An unchanged value
    // moves no count.
    if (!fresh(table) || old_value == new_value)
        return;
    if (is_chain_cluster(old_value)) {
        const auto at = static_cast<std::size_t>(old_value);
        --table.prev_count[at];
        // prev changes only when this cluster was the recorded highest predecessor.
        if (table.prev[at] == cluster + 1) {
            if (table.prev_count[at] == 0) {
                table.prev[at] = 0;
            } else {
                // Another cluster still points here; which one is the
                // highest is only known after a pass over the table.
                table.dirty = true;
                return;
            }
        }
    }
    if (is_chain_cluster(new_value)) {
        const auto at = static_cast<std::size_t>(new_value);
        table.held.mark(at * 4, at * 4 + 4);
        ++table.prev_count[at];
        // Keeps the highest-predecessor rule. If prev holds 8 (cluster 7) and cluster 5 now points
        // here, it stays 8.
        if (table.prev[at] < cluster + 1)
            table.prev[at] = static_cast<std::int32_t>(cluster + 1);
    }
}

void clear_reverse_fats()
{
    for (reverse_fat_t& table : reverse_fats) {
        // dirty forces a rebuild at the next query even when max_cluster is 0 and the empty size
        // would look current.
        reset_zeroed(table.prev, 0);
        reset_zeroed(table.prev_count, 0);
        table.held.clear();
        table.dirty = true;
    }
}
