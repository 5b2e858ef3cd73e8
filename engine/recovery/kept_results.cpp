/*
 * Moves one recovery's results in and out of the engine by swapping every global that the tree and
 * its FAT reads depend on with the fields of a kept_results, so one routine serves both
 * directions. take_results swaps, then resets the volume for a fresh run on the same input.
 * put_back_results only swaps, so the first results come back and the second run's are left in
 * `kept`.
 */
#include "engine/recovery/kept_results.h"

#include "engine/core/shared_state.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/fat_type.h"
#include "engine/fat/volume_search.h"
#include "engine/io/sector_reader.h"

#include <algorithm>
#include <utility>

namespace {

template <typename T>
void swap_atomic(std::atomic<T>& shared, T& kept)
{
    // exchange puts kept's value into the shared counter and hands back the counter's previous
    // value in one call.
    kept = shared.exchange(kept);
}

// Swaps the results in `kept` with the engine's.
void swap_results(kept_results& kept)
{
    root.swap_children(kept.top);
    std::swap(recovery_dir, kept.found);
    swap_recovery_dirs(kept.found_folders);
    swap_volume_runs(kept.runs);
    std::swap(root.volume, kept.root_volume);
    swap_atomic(total_file_count, kept.total_files);
    swap_atomic(checked_file_count, kept.checked_files);
    swap_atomic(hidden_file_count, kept.hidden_files);
    std::swap(input_size, kept.input_size);
    std::swap(size_from_pbr, kept.size_from_pbr);
    std::swap(found_pbr_size, kept.found_pbr_size);
    std::swap(pbr, kept.pbr);
    std::swap(pbr_offset, kept.pbr_offset);
    std::swap(fat_offset, kept.fat_offset);
    std::swap(root_offset, kept.root_offset);
    std::swap(found_record, kept.record);
    std::swap(fattype, kept.fattype);
    std::swap(widened_from, kept.widened_from);
    std::swap(fatsize, kept.fatsize);
    std::swap(max_cluster, kept.max_cluster);
    std::swap(cluster_size, kept.cluster_size);
    std::swap(cluster2, kept.cluster2);
    for (int copy = 0; copy < 2; ++copy) {
        fats[copy].swap(kept.fats[copy]);
        ofats[copy].swap(kept.ofats[copy]);
        std::swap(reverse_fats[copy], kept.reverse_fats[copy]);
    }
    std::swap(allocated_fatsize, kept.allocated_fatsize);
    used_clusters.swap(kept.used_clusters);
    lost_entries.swap(kept.lost_entries);
    lost_entry_folders.swap(kept.lost_entry_folders);
    std::swap_ranges(volume_label, volume_label + sizeof volume_label, kept.volume_label);
    // Whatever was worked out from the tables before is out of date.
    note_fat_change();
}

} // namespace

void take_results(kept_results& kept)
{
    swap_results(kept);
    // The engine as a new analysis finds it; the input's size stays.
    input_size = kept.input_size;
    reset_volume();
}

void put_back_results(kept_results& kept)
{
    swap_results(kept);
}
