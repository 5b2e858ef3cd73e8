#pragma once
// The results of one recovery put aside while another runs on the same
// input ("No" to "Are you satisfied?" runs the recovery again from the
// clusters alone), so that the user can have them back when the new run
// finds less: the tree with its counts, and everything its files are read
// by (the FAT copies as the passes left them, the geometry of the volume).

#include "engine/fat/boot_record_check.h"
#include "engine/fat/volume_runs.h"
#include "engine/fat/volume_state.h"

#include <cstdint>
#include <map>

struct kept_results {
    // Holds the tree's top entries in place of the root.
    dir_t top;
    dir_t* found = nullptr;
    // On a card of several volumes: each volume's found folder, the files of
    // the volumes not held as runs, and the volume the root's entries took.
    std::vector<const dir_t*> found_folders;
    volume_runs_set runs;
    std::uint8_t root_volume = 0;
    int total_files = 0;
    int checked_files = 0;
    int hidden_files = 0;

    std::int64_t input_size = 0;
    std::int64_t size_from_pbr = 0;
    std::int64_t found_pbr_size = 0;
    pbr_t pbr{};
    std::int64_t pbr_offset = -1;
    std::int64_t fat_offset[2] = {-1, -1};
    std::int64_t root_offset = -1;
    record_geometry record;
    int fattype = 0;
    int widened_from = -1;
    std::uint32_t fatsize = 0;
    std::int32_t max_cluster = 0;
    std::uint32_t cluster_size = 0;
    std::int64_t cluster2 = -1;
    fat_buffer fats[2];
    fat_buffer ofats[2];
    std::uint32_t allocated_fatsize = 0;
    reverse_fat_t reverse_fats[2];
    zeroed_vector<std::uint8_t> used_clusters;
    std::map<int, lfn_t> lost_entries;
    std::map<int, dir_t*> lost_entry_folders;
    char volume_label[12] = {};
};

// Takes the current results out of the engine into `kept`, which must be
// empty; the engine is left as a volume reset leaves it. No other thread may
// read the tree or the FAT meanwhile.
void take_results(kept_results& kept);
// Puts the kept results back in place of the current ones, which are left
// in `kept`. The same rule holds.
void put_back_results(kept_results& kept);
