#include "engine/recovery/card_volumes.h"

#include "engine/core/engine_messages.h"
#include "engine/core/shared_state.h"
#include "engine/fat/boot_record_check.h"
#include "engine/fat/cluster_geometry.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/reverse_fat.h"
#include "engine/fat/short_name_text.h"
#include "engine/fat/volume_runs.h"
#include "engine/fat/volume_state.h"
#include "engine/fat/read_range.h"
#include "engine/recovery/chk_rule.h"
#include "engine/recovery/cluster_scan.h"
#include "engine/recovery/existing_files.h"
#include "engine/recovery/header_table.h"
#include "engine/recovery/lost_entries.h"
#include "engine/recovery/recovery_driver.h"
#include "engine/recovery/recovery_hooks.h"
#include "engine/recovery/root_size_probe.h"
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

// Where the volume's clusters and root lie; `structures` false when nothing
// of a file system is known and the volume is read by its contents alone.
struct volume_layout {
    int root_entries = 0;
    int root_argument = 2;
    bool structures = true;
};

// The volume as its sound boot record lays it out.
void lay_out_by_record(volume_layout& layout)
{
    cluster_size = found_record.cluster_size;
    cluster2 = found_record.data_offset;
    root_offset = found_record.root_offset;
    if (found_record.type == FAT32) {
        layout.root_entries = 0;
        layout.root_argument = static_cast<int>(found_record.root_cluster);
    } else {
        layout.root_entries = static_cast<int>(found_record.root_bytes / 32);
        layout.root_argument = static_cast<int>(-found_record.root_bytes);
    }
}

// The power of two (512 bytes to 64 KB) nearest to `bytes` spread over
// `clusters`: the space past a partition's end is no cluster of its own.
std::uint32_t cluster_size_spreading(std::int64_t bytes, std::int64_t clusters)
{
    const std::int64_t each = bytes / std::max<std::int64_t>(clusters, 1);
    std::uint32_t size = 512;
    while (size < 65536 && static_cast<std::int64_t>(size) * 3 / 2 < each)
        size *= 2;
    return size;
}

// Powers of two from 512 bytes on until `clusters` of them cover `bytes`.
std::uint32_t cluster_size_covering(std::int64_t bytes, std::int64_t clusters)
{
    std::uint32_t size = 512;
    while (size < 65536 && static_cast<std::int64_t>(size) * std::max<std::int64_t>(clusters, 1) < bytes)
        size *= 2;
    return size;
}

// Without a record: the FATs the search met, the root right after them, and
// the cluster size the root's folders agree on (FAT12/16) or the FAT's
// entries spread over the volume (a formatter sizes the FAT to its
// clusters).
bool lay_out_by_structures(const card_volume& volume, volume_layout& layout)
{
    if (fat_offset[0] == -1 || ((fatsize == 0 || allocated_fatsize == 0) && !read_fats(true)) || fatsize == 0)
        return false;
    const std::int64_t copies = fat_offset[1] != -1 ? 2 : 1;
    const std::int64_t after_fats = fat_offset[0] + copies * fatsize;
    if (after_fats >= volume.end)
        return false;
    const std::int64_t entries = static_cast<std::int64_t>(max_cluster) - 2;
    msg(INTS("The volume at 0x%llX (sector %lld) has no usable boot record; its FATs and root are used"),
        static_cast<long long>(volume.start), static_cast<long long>(volume.start / 512));
    if (fattype != FAT32) {
        if (fat_offset[1] != -1 || root_offset < after_fats)
            root_offset = after_fats;
        cluster_size = cluster_size_spreading(volume.end - root_offset, entries);
        const root_measure measured = measure_root();
        if (measured.cluster_size != 0)
            cluster_size = measured.cluster_size;
        const std::int64_t root_size = measured.root_size > 0 ? measured.root_size : 16384;
        cluster2 = root_offset + root_size;
        layout.root_entries = static_cast<int>(root_size / 32);
        layout.root_argument = static_cast<int>(-root_size);
    } else {
        cluster2 = after_fats;
        root_offset = cluster2;
        cluster_size = cluster_size_spreading(volume.end - cluster2, entries);
        layout.root_entries = 0;
        layout.root_argument = 2;
    }
    return true;
}

// Nothing of a file system: the volume's sectors are read by their contents,
// on every 512-byte boundary (larger clusters only where a volume would hold
// more clusters than any card).
void lay_out_by_contents(const card_volume& volume, volume_layout& layout)
{
    reset_volume_state();
    msg(INTS("Nothing of a file system was found in the volume at 0x%llX (sector %lld); its files are found by their contents"),
        static_cast<long long>(volume.start), static_cast<long long>(volume.start / 512));
    fattype = FAT32;
    cluster2 = volume.start;
    cluster_size = cluster_size_covering(volume.end - volume.start, MOST_CARD_CLUSTERS);
    root_offset = -1;
    layout.structures = false;
}

// The geometry of the volume the partition table points at, with clusters
// up to where the volume's analysis ends: as its sound boot record gives it,
// else as a card with a damaged boot record is read. False when the volume
// cannot be analysed.
bool settle_volume(const card_volume& volume, volume_layout& layout)
{
    // The search looks as far into the volume as into a card: its FATs lie
    // within its first tenth.
    const std::int64_t span = volume.end - volume.start;
    const std::int64_t search_end = volume.start + std::min({span, std::max<std::int64_t>(span / 10, 1 << 20), MAX_VOLUME_SCAN});
    size_from_pbr = search_volume_at(volume.start, search_end);
    if (cancelled())
        return false;
    // A FAT32 backup record found in the volume stands for its own, as does
    // a record whose fields agree where only its root's entries are damaged.
    if (pbr_offset == volume.start && found_record.sound && found_record.volume_start == volume.start) {
        if ((fatsize == 0 || allocated_fatsize == 0) && !read_fats(true))
            return false;
        lay_out_by_record(layout);
    } else if (!lay_out_by_structures(volume, layout)) {
        lay_out_by_contents(volume, layout);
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
    if (layout.structures && max_cluster - 1 > fat_largest[fat_type_index(fattype)] && !widen_fats())
        return false;
    clear_header_tables(cluster_size / 512);
    init_fat_maps();
    if (!layout.structures) {
        alloc_fats(0, true);
        save_original_fats();
        clear_reverse_fats();
    }
    return true;
}

// The passes of the recovery driver over the volume held, its files in the
// tree's root: existing files, the FAT, lost folders and the files found by
// their data, in a "FOUND" folder of the volume.
void recover_volume_files(const volume_layout& layout)
{
    const int root_entries = layout.root_entries;
    const int root_argument = layout.root_argument;
    if (layout.structures)
        read_existing_files(root, root_entries, root_argument);
    reset_zeroed(visited_clusters, static_cast<std::size_t>(max_cluster));
    bool directory_scan = true;
    if (!layout.structures) {
        // No root to walk: the scan finds the folders by their clusters.
    } else if (!expert_mode && has_chk_entry(root)) {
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
// volume's top folder among `folders`. A volume whose boot record is damaged
// is named by the label entry its root walk met.
void file_volume(dir_t& folders, const card_volume& volume, int number)
{
    card_volume named = volume;
    if (named.label.empty()) {
        named.label.assign(volume_label, strnlen(volume_label, sizeof volume_label));
        while (!named.label.empty() && named.label.back() == ' ')
            named.label.pop_back();
    }
    dir_t* folder = folders.add_entry(volume_folder_entry(named, number, folders), 0);
    folder->volume = root.volume;
    root.move_children_to(*folder);
}

} // namespace

void set_volume_progress_span(const std::vector<card_volume>& volumes, std::size_t index)
{
    if (index >= volumes.size())
        return;
    const std::int64_t card_end = std::max<std::int64_t>(volumes.back().end, 1);
    const auto place = [card_end](std::int64_t offset) {
        return static_cast<int>(std::clamp<std::int64_t>(offset, 0, card_end) * 100 / card_end);
    };
    const int from = index == 0 ? 0 : place(volumes[index].start);
    const int to = index + 1 == volumes.size() ? 100 : place(volumes[index + 1].start);
    set_progress_span(from, to);
}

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
        set_volume_progress_span(volumes, i);
        report_information(QT_TRANSLATE_NOOP("LibTidewhistle", "Recovering the files of the card's next volume..."));
        msg(INTS("Volume %d of %d at 0x%llX (sector %lld)..."), static_cast<int>(i + 1), static_cast<int>(volumes.size()),
            static_cast<long long>(volume.start), static_cast<long long>(volume.start / 512));
        volume_layout layout;
        // Shifted cluster boundaries are asked about once for the card.
        const int shifting = shifting_enabled;
        const bool usable = settle_volume(volume, layout);
        shifting_enabled = shifting;
        if (usable) {
            recover_volume_files(layout);
        } else {
            volume_label[0] = '\0';
            if (!cancelled())
                msg(INTS("The volume at 0x%llX (sector %lld) cannot be analysed"), static_cast<long long>(volume.start),
                    static_cast<long long>(volume.start / 512));
        }
        file_volume(folders, volume, static_cast<int>(i + 1));
    }
    folders.move_children_to(root);
    forced_fattype = asked_type;
}
