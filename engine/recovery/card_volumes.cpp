#include "engine/recovery/card_volumes.h"

#include "engine/core/engine_messages.h"
#include "engine/core/shared_state.h"
#include "engine/fat/boot_record_check.h"
#include "engine/fat/cluster_geometry.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/short_name_text.h"
#include "engine/fat/volume_runs.h"
#include "engine/fat/volume_state.h"
#include "engine/recovery/chk_rule.h"
#include "engine/recovery/cluster_scan.h"
#include "engine/recovery/existing_files.h"
#include "engine/recovery/header_table.h"
#include "engine/recovery/lost_entries.h"
#include "engine/recovery/recovery_driver.h"
#include "engine/recovery/recovery_hooks.h"
#include "engine/recovery/undelete.h"

#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

bool same_name(const std::string& a, const std::string& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The top folder of volume `number` (from 1): named by its label, or
// "Volume n" when it has none, one of dots only (no folder name), or one
// another volume's folder has (a copy with its folders must keep the
// volumes apart).
lfn_t volume_folder_entry(const card_volume& volume, int number, const dir_t& folders)
{
    const auto taken = [&folders](const std::string& name) {
        const std::vector<dir_t*> made = folders.children();
        return name.find_first_not_of('.') == std::string::npos ||
               std::any_of(made.begin(), made.end(), [&name](const dir_t* f) { return same_name(f->lfn(), name); });
    };
    std::string name = cp437_to_utf8(volume.label);
    for (int variant = 1; taken(name); ++variant)
        name = "Volume " + std::to_string(number) + (variant > 1 ? " (" + std::to_string(variant) + ")" : "");
    direntry_t e{};
    std::memset(e.name, ' ', 11);
    const std::string short_name = "VOLUME" + std::to_string(std::min(number, 99));
    std::memcpy(e.name, short_name.data(), short_name.size());
    e.attr = ATTR_DIRECTORY;
    return lfn_t(e, name);
}

// Counts the files below `folder` out of the tree's counts (before they are
// dropped).
void count_out_files_below(const dir_t& folder)
{
    for_each_file_below(folder, [](const dir_t& file) {
        if (file.hidden.load()) {
            --hidden_file_count;
            return;
        }
        --total_file_count;
        if (file.check_state.load() == 2)
            --checked_file_count;
    });
}

// The geometry of the volume whose sound boot record the partition table
// points at, taken as the record gives it, with clusters up to where the
// volume's analysis ends. False when the volume cannot be analysed.
bool settle_volume(const card_volume& volume, int& root_entries, int& root_argument)
{
    size_from_pbr = search_volume_at(volume.start, volume.end);
    if (cancelled() || pbr_offset != volume.start || !found_record.sound || found_record.volume_start != volume.start)
        return false;
    if ((fatsize == 0 || allocated_fatsize == 0) && !read_fats(true))
        return false;
    cluster_size = found_record.cluster_size;
    cluster2 = found_record.data_offset;
    root_offset = found_record.root_offset;
    if (found_record.type == FAT32) {
        root_entries = 0;
        root_argument = static_cast<int>(found_record.root_cluster);
    } else {
        root_entries = static_cast<int>(found_record.root_bytes / 32);
        root_argument = static_cast<int>(-found_record.root_bytes);
    }
    std::int64_t clusters = (volume.end - cluster2) / cluster_size + 2;
    // Past a volume at the end of a far larger disk no more clusters are
    // analysed than a cluster size chosen for the disk would make, as for
    // the first volume.
    if (cluster_size < 65536)
        clusters = std::min<std::int64_t>(clusters, std::max(found_record.clusters, MOST_CARD_CLUSTERS) + 2);
    max_cluster = static_cast<std::int32_t>(std::min<std::int64_t>(clusters, 0x7FFFFFF0));
    if (!geometry_is_sound())
        return false;
    if (max_cluster - 1 > fat_largest[fat_type_index(fattype)] && !widen_fats())
        return false;
    clear_header_tables(cluster_size / 512);
    init_fat_maps();
    return true;
}

// The passes of the recovery driver over the volume held, its files in the
// tree's root: existing files, the FAT, lost folders and the files found by
// their data, in a "FOUND" folder of the volume.
void recover_volume_files(int root_entries, int root_argument)
{
    read_existing_files(root, root_entries, root_argument);
    reset_zeroed(visited_clusters, static_cast<std::size_t>(max_cluster));
    bool directory_scan = true;
    if (!expert_mode && has_chk_entry(root)) {
        // A checked disk's directories are the checker's guesses.
        drop_queued_thumbnails();
        count_out_files_below(root);
        root.clear_children();
        lost_entries.clear();
        lost_entry_folders.clear();
        reset_zeroed(used_clusters, static_cast<std::size_t>(std::max(max_cluster, 0)) + 1);
        directory_scan = false;
    } else if (!cancelled()) {
        recover_directory(root, root_entries, root_argument);
    }
    if (cancelled())
        return;

    direntry_t e{};
    std::memcpy(e.name, "FOUND      ", 11);
    e.attr = ATTR_DIRECTORY;
    dir_t* found = root.add_entry(lfn_t(e, std::string()), 0);
    int total = scan_clusters(*found, directory_scan);
    total += recover_found_files(*found, true);
    if (total == 0) {
        count_out_files_below(*found);
        root.remove_last_child();
    } else {
        if (!recovery_dir)
            recovery_dir = found;
        add_recovery_dir(found);
    }
}

// Moves what the root holds (the files of volume `number`) into the
// volume's top folder among `folders`.
void file_volume(dir_t& folders, const card_volume& volume, int number)
{
    dir_t* folder = folders.add_entry(volume_folder_entry(volume, number, folders), 0);
    folder->volume = root.volume;
    root.move_children_to(*folder);
}

} // namespace

void recover_further_volumes(const std::vector<card_volume>& volumes)
{
    if (volumes.size() < 2)
        return;
    // The size question's type belongs to the volume it was asked for.
    const int asked_type = forced_fattype;
    forced_fattype = FAT_AUTO;
    dir_t folders;
    file_volume(folders, volumes[0], 1);
    for (std::size_t i = 1; i < volumes.size() && !cancelled(); ++i) {
        const card_volume& volume = volumes[i];
        // The files of the volume analysed last are read from their runs
        // from now on.
        keep_volume_runs(folders);
        set_held_volume(static_cast<int>(i));
        root.volume = static_cast<std::uint8_t>(i);
        report_information(QT_TRANSLATE_NOOP("LibTidewhistle", "Recovering the files of the card's next volume..."));
        msg(INTS("Volume %d of %d at 0x%llX (sector %lld)..."), static_cast<int>(i + 1), static_cast<int>(volumes.size()),
            static_cast<long long>(volume.start), static_cast<long long>(volume.start / 512));
        int root_entries = 0;
        int root_argument = 2;
        // Shifted cluster boundaries are asked about once for the card.
        const int shifting = shifting_enabled;
        const bool usable = settle_volume(volume, root_entries, root_argument);
        shifting_enabled = shifting;
        if (usable)
            recover_volume_files(root_entries, root_argument);
        else if (!cancelled())
            msg(INTS("The volume at 0x%llX (sector %lld) cannot be analysed"), static_cast<long long>(volume.start),
                static_cast<long long>(volume.start / 512));
        file_volume(folders, volume, static_cast<int>(i + 1));
    }
    folders.move_children_to(root);
    forced_fattype = asked_type;
}
