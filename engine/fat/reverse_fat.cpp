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
    const std::size_t clusters = static_cast<std::size_t>(std::max<std::int32_t>(max_cluster, 0));
    reset_zeroed(table.prev, clusters);
    reset_zeroed(table.prev_count, clusters);
    table.held = 0;
    const fat_buffer& fat = fats[copy];
    const int type = fat_type_index(fattype);
    // Below this, values name clusters; anything from it on ends a chain.
    const std::int64_t end = std::min<std::int64_t>(max_cluster, fat_largest[type] + 1);
    // Entries past what the copy holds are free and point nowhere.
    const std::int64_t held = static_cast<std::int64_t>(fat_held_bytes(copy)) * 2 / fat_nibbles[type] + 1;
    for (std::int64_t c = 2; c < std::min(end, held) && !fat.empty(); ++c) {
        const std::int64_t next = read_fat_entry(fat.data(), fat.size(), type, c);
        if (next >= 2 && next < end) {
            table.held = std::max(table.held, static_cast<std::size_t>(next) + 1);
            table.prev[static_cast<std::size_t>(next)] = static_cast<std::int32_t>(c + 1); // ascending: the highest wins
            ++table.prev_count[static_cast<std::size_t>(next)];
        }
    }
    table.dirty = false;
}

int fat_prev(int cluster, int copy)
{
    if (!valid_copy(copy) || !is_good_cluster(cluster))
        return 0;
    ensure_fresh(copy);
    if (static_cast<std::size_t>(cluster) >= reverse_fats[copy].held)
        return -1;
    return reverse_fats[copy].prev[static_cast<std::size_t>(cluster)] - 1;
}

int fat_prev_count(int cluster, int copy)
{
    if (!valid_copy(copy) || !is_good_cluster(cluster))
        return 0;
    ensure_fresh(copy);
    if (static_cast<std::size_t>(cluster) >= reverse_fats[copy].held)
        return 0;
    return reverse_fats[copy].prev_count[static_cast<std::size_t>(cluster)];
}

void reverse_fat_changed(int copy, std::int64_t cluster, std::int64_t old_value, std::int64_t new_value)
{
    if (!valid_copy(copy))
        return;
    reverse_fat_t& table = reverse_fats[copy];
    if (!fresh(table) || old_value == new_value)
        return;
    if (is_chain_cluster(old_value)) {
        const auto at = static_cast<std::size_t>(old_value);
        --table.prev_count[at];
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
        table.held = std::max(table.held, at + 1);
        ++table.prev_count[at];
        if (table.prev[at] < cluster + 1)
            table.prev[at] = static_cast<std::int32_t>(cluster + 1);
    }
}

void clear_reverse_fats()
{
    for (reverse_fat_t& table : reverse_fats) {
        reset_zeroed(table.prev, 0);
        reset_zeroed(table.prev_count, 0);
        table.held = 0;
        table.dirty = true;
    }
}
