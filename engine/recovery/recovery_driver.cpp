#include "engine/recovery/recovery_driver.h"

#include "engine/fat/boot_record_check.h"
#include "engine/recovery/card_volumes.h"
#include "engine/recovery/chk_rule.h"
#include "engine/fat/cluster_geometry.h"
#include "engine/recovery/cluster_scan.h"
#include "engine/recovery/contiguous_recovery.h"
#include "engine/fat/dev_log.h"
#include "engine/io/device_cache.h"
#include "engine/io/device_io.h"
#include "engine/fat/read_range.h"
#include "engine/core/engine_messages.h"
#include "platform/block_device.h"
#include "platform/pause_gate.h"
#include "engine/recovery/existing_files.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/foreign_volume.h"
#include "engine/formats/file_types.h"
#include "engine/recovery/found_file.h"
#include "engine/recovery/header_table.h"
#include "engine/recovery/lost_entries.h"
#include "engine/recovery/orphan_chains.h"
#include "engine/recovery/recovery_hooks.h"
#include "engine/recovery/root_size_probe.h"
#include "engine/fat/reverse_fat.h"
#include "engine/recovery/scan_pictures.h"
#include "engine/core/shared_state.h"
#include "engine/fat/standard_sizes.h"
#include "engine/recovery/undelete.h"
#include "engine/fat/volume_search.h"
#include "engine/fat/volume_state.h"

#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <vector>

recovery_timings_t last_recovery_timings;

namespace {

constexpr std::int64_t PROBE_BYTES = 65536;
// The most units of SIZE_UNIT analysed: 1,099,509,760,000 bytes.
constexpr std::int64_t MAX_SIZE_UNITS = 1073740;

void finish(bool was_cancelled)
{
    // A recovery stopped inside one volume's stretch of the bar leaves the
    // whole bar to the work that follows.
    set_progress_span(0, 100);
    release_thumbnails();
    pause_point();
    if (EngineSink* s = engine_sink())
        s->engine_recovery_end(was_cancelled);
}

bool is_power_of_two(std::uint32_t n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

void set_name(direntry_t& e, const char* name, const char* ext)
{
    std::memset(e.name, ' ', 11);
    std::memcpy(e.name, name, std::min<std::size_t>(std::strlen(name), 8));
    for (int i = 0; i < 3 && ext && ext[i]; ++i)
        e.ext[i] = static_cast<unsigned char>(ext[i]);
}

// Step 1: an input that is one file (a picture copied off a card) is that file.
bool probe_whole_input()
{
    reset_volume();
    cluster2 = 0;
    cluster_size = 65536;
    // Only the first cluster is read until the input is known to be a file.
    max_cluster = 3;
    std::vector<unsigned char> probe(PROBE_BYTES);
    cread(2, probe.data(), PROBE_BYTES, 0, true);
    const char* type = get_file_type(probe.data(), PROBE_BYTES);
    if (!type || input_size <= 0 || cancelled())
        return false;
    // A file never exceeds its type's largest size, nor a 32-bit entry.
    const std::int64_t size = std::min({input_size, get_max_file_size(type), std::int64_t(0xFFFFFFFF)});
    // Tables for the file's own clusters, however large the input.
    max_cluster = static_cast<std::int32_t>((size + 65535) / 65536 + 2);
    init_fat_maps();
    fix_fat(2, static_cast<std::uint64_t>(size), 0);
    direntry_t e{};
    set_name(e, "TESTFILE", type);
    e.set_size(static_cast<std::uint32_t>(size));
    e.set_fat(2);
    dir_t* node = root.add_unique_entry(lfn_t(e, std::string()), 0, 0);
    return register_found_file(*node, true, name_source::generated);
}

pbr_t default_boot_record()
{
    pbr_t record{};
    record.jump[0] = 0xEB;
    record.jump[1] = 0x3C;
    record.jump[2] = 0x90;
    std::memcpy(record.oem, "MSDOS5.0", 8);
    record.bpb = standard_sizes[0];
    le::put16(record.signature_, 0xAA55);
    return record;
}

std::int64_t nearest_standard_size(std::int64_t size)
{
    return get_size_by_index(calc_size_index(size));
}

void delete_test_logs()
{
    for (const char* name : {"rec.log", "raw.log", "mac.log"})
        QFile::remove(QFile::decodeName((test_prefix + name).c_str()));
}

// The CHK rule: a checked disk's directories are the checker's guesses.
void drop_fat_results()
{
    drop_queued_thumbnails();
    total_file_count = 0;
    checked_file_count = 0;
    hidden_file_count = 0;
    root.clear_children();
    lost_entries.clear();
    lost_entry_folders.clear();
    reset_zeroed(used_clusters, static_cast<std::size_t>(std::max(max_cluster, 0)) + 1);
    nf_dirs = nf_files = nf_crippled = 0;
    nf_recovered = 0;
}

// Beside a CRW raw file, the small JPEGs found are its THM thumbnails.
void mark_thumbnail_companions(dir_t& found)
{
    const std::vector<dir_t*> kids = found.children();
    const bool has_crw = std::any_of(kids.begin(), kids.end(), [](const dir_t* n) { return std::memcmp(n->ext, "CRW", 3) == 0; });
    if (!has_crw)
        return;
    for (dir_t* n : kids)
        if (std::memcmp(n->ext, "JPG", 3) == 0 && n->size() < 20480)
            std::memcpy(n->ext, "THM", 3);
}

} // namespace

int recover_found_files(dir_t& found, bool with_fat)
{
    int total = 0;
    if (with_fat && !cancelled()) {
        int counter = 1;
        total += recover_orphan_chains(found, &counter);
    }
    // The entries left name their files better than the headers inside
    // them: their files own their clusters before the headers start any.
    if (!cancelled())
        total += claim_lost_entry_files(found);
    if (!cancelled())
        total += recover_contiguous_files(found, true);
    if (!cancelled()) {
        const int lost = recover_lost_entries(found);
        total += lost;
        if (lost > 0 && !cancelled()) {
            file_number += 1000000;
            total += recover_contiguous_files(found, true);
        }
    }
    file_number = 1;
    if (!cancelled())
        total += recover_contiguous_files(found, false);
    mark_thumbnail_companions(found);
    return total;
}

namespace {

// Where the analysis of a card's first volume ends when its partition table
// lists several (the next one's start); -1 otherwise.
std::int64_t first_volume_end = -1;

// Repairs what cannot be used; false when nothing can be analysed. Above 0,
// `cluster_bound` is the most clusters to analyse.
bool settle_geometry(std::int64_t cluster_bound)
{
    if (input_size <= 0)
        return false;
    if (!is_power_of_two(cluster_size) || cluster_size < 512 || cluster_size > 65536) {
        msg(INTS("Cluster size %u is not usable; using %u bytes"), cluster_size, calc_cluster_size(input_size, 512));
        cluster_size = calc_cluster_size(input_size, 512);
    }
    if (cluster2 < 0 || cluster2 >= input_size || cluster2 % 512 != 0) {
        msg(INTS("The data area at 0x%llX is not inside the input; reading it from the start"), static_cast<long long>(cluster2));
        cluster2 = 0;
    }
    std::int64_t clusters = (input_size - cluster2) / cluster_size + 2;
    // The card's next volume is analysed in its own clusters.
    if (first_volume_end > cluster2)
        clusters = std::min(clusters, (first_volume_end - cluster2) / cluster_size + 2);
    if (cluster_bound > 0 && clusters > cluster_bound) {
        msg(INTS("Only the first %lld bytes of the data area are analysed in clusters of %u bytes"),
            static_cast<long long>((cluster_bound - 2) * cluster_size), cluster_size);
        clusters = cluster_bound;
    }
    max_cluster = static_cast<std::int32_t>(std::min<std::int64_t>(clusters, 0x7FFFFFF0));
    return geometry_is_sound();
}

} // namespace

bool geometry_is_sound()
{
    return input_size > 0 && cluster_size >= 512 && is_power_of_two(cluster_size) && cluster_size <= 65536 &&
           cluster2 >= 0 && cluster2 < input_size && cluster2 % 512 == 0 && max_cluster >= 3;
}

void validate_input_size(std::int64_t size, bool keep_cluster_size)
{
    const auto whole_units = [](std::int64_t bytes) {
        return std::min<std::int64_t>((bytes + SIZE_UNIT - 1) / SIZE_UNIT, MAX_SIZE_UNITS) * SIZE_UNIT;
    };
    bool ask = ask_sizes && !test_mode;
    if (input_size == 0) {
        ask = !test_mode;
    } else {
        if (!should_use_custom_size(size))
            input_size = nearest_standard_size(size);
        else
            input_size = whole_units(size);
        // A standard size below the card's would leave its last files out.
        if (original_device_size > input_size)
            input_size = whole_units(original_device_size);
    }
    // Any other cluster size than the volume's would walk its FAT and folders
    // on wrong boundaries, however large the card around it.
    if (!keep_cluster_size)
        cluster_size = calc_cluster_size(input_size, cluster_size);
    if (!ask)
        return;
    const std::uint32_t proposed_cluster = cluster_size;
    const std::int64_t units = input_size / SIZE_UNIT;
    ask_sizes_question(static_cast<std::uint32_t>(std::min<std::int64_t>(units, 0xFFFFFFFF)), fattype, cluster_size);
    // A cluster size of 0 (or any that is no power of two) is no answer.
    if (input_size > 0 && (!is_power_of_two(cluster_size) || cluster_size < 512 || cluster_size > 65536)) {
        msg(INTS("Cluster size %u refused; keeping %u bytes"), cluster_size, proposed_cluster);
        cluster_size = proposed_cluster;
    }
}

void Recover()
{
    // Until the card has streamed past, the thumbnails would read it beside
    // the analysis: the files registered wait (pictures the scan reads come
    // with their bytes). A card image on the computer's own disk, when it is
    // not cached, is read for them as they come.
    forget_scanned_thumbnails();
    if (cache_input || is_block_device(input))
        hold_thumbnails();
    last_recovery_timings = {};
    QElapsedTimer clock;
    clock.start();
    const auto lap = [&clock] { return static_cast<double>(clock.nsecsElapsed()) / 1e9; };
    if (test_mode)
        delete_test_logs();

    // Step 1: the whole input as one file.
    if (probe_whole_input()) {
        finish(cancelled());
        return;
    }

    // Step 2: the input's structure.
    msg(INTS("Analyzing %s ..."), input_name.c_str());
    set_progress_span(0, 100);
    report_progress(0);
    const std::int64_t measured = wio_getsize(input, true, 0);
    if (measured > 0)
        original_device_size = measured;
    report_information(QT_TRANSLATE_NOOP("LibTidewhistle", "1. Determining the input structure..."));
    // The analysis holds a table entry for every cluster of what it reads:
    // a larger disk is read up to its bound, and the user is told so.
    if (std::max(input_size, original_device_size) > MAX_SIZE_UNITS * SIZE_UNIT)
        report_warning(QT_TRANSLATE_NOOP("LibTidewhistle", "This disk is larger than Tidewhistle can analyse: it recovers the files of its first 1,099,509,760,000 bytes."));
    if (input_size > 0)
        create_cache(input_size, false);
    // A card whose partition table lists several volumes: the first is
    // analysed here up to where the next one starts, the others after it.
    // Looked for once the cache is there, which then keeps what it reads.
    // An exFAT or NTFS card (its first volume is one): no FAT to look for,
    // its files are found by their contents on its own cluster boundaries.
    const foreign_volume foreign = find_foreign_volume();
    note_foreign_kind(foreign.kind);
    const std::vector<card_volume> volumes = ignore_fat || foreign ? std::vector<card_volume>() : list_card_volumes();
    first_volume_end = volumes.size() > 1 ? volumes[1].start : -1;
    // One bar for the whole card: each volume fills its own stretch of it.
    if (volumes.size() > 1)
        set_volume_progress_span(volumes, 0);
    if (foreign) {
        msg(INTS("%s"), foreign_volume_text(foreign.kind));
        report_information(foreign_volume_text(foreign.kind));
        ignore_fat = true;
        reset_volume();
        size_from_pbr = 0;
        // Its files start on its clusters, found there without shifting.
        shifting_enabled = 0;
    } else {
        size_from_pbr = get_size_from_pbr(first_volume_end);
    }
    if (cancelled()) {
        finish(true);
        return;
    }
    // Nothing of a file system was found: whatever a guess would place, the
    // data area is the whole input and there is no table to follow.
    const bool no_structures = pbr_offset == -1 && fat_offset[0] == -1 && root_offset == -1;

    const bool trust_record = size_from_pbr == input_size - pbr_offset && pbr_offset != -1 && !expert_mode;
    const bool record_usable = pbr_offset != -1 && size_from_pbr != 0;
    // A sound record describes its own volume whatever the card around it.
    const bool sound_record = record_usable && found_record.sound && pbr_offset == found_record.volume_start;
    // The volume's clusters kept on a card far larger than the volume: past
    // it no more clusters are analysed than a cluster size chosen for the
    // card would make (8,192,000; clusters of 64 KB, the largest, are not
    // bounded more than before), which bounds the time and the tables they
    // take.
    std::int64_t cluster_bound = 0;
    // Without a usable record, the root's size and the cluster size its
    // folders agree on (FAT12/16).
    root_measure root_found;
    // The volume's own cluster size is known: a sound record's, or the one
    // its folders agree on.
    bool volume_clusters = sound_record;
    // A foreign volume's clusters, analysed in pieces of 64 KB at most
    // (their boundaries stay boundaries of its clusters).
    const std::uint32_t foreign_cluster_size = foreign ? std::min<std::uint32_t>(foreign.cluster_size, 65536) : 0;
    if (foreign) {
        cluster_size = foreign_cluster_size;
        volume_clusters = true;
    }
    if (!trust_record) {
        const std::uint32_t old_cluster_size = cluster_size;
        if (!record_usable) {
            if (!foreign && (fatsize == 0 || allocated_fatsize == 0))
                read_fats(true);
        } else {
            cluster_size = static_cast<std::uint32_t>(pbr.bpb.sectors_per_cluster) * pbr.bpb.bytes_per_sector();
        }
        std::int64_t to_validate = input_size;
        if (same_standard_size(input_size, size_from_pbr))
            to_validate = size_from_pbr;
        else if (!sound_record)
            size_from_pbr = 0;
        if (!record_usable && fattype != FAT32 && !foreign) {
            root_found = measure_root();
            if (root_found.cluster_size != 0) {
                cluster_size = root_found.cluster_size;
                volume_clusters = true;
            }
        }
        // Without the FAT too: the files lie on the volume's own cluster
        // boundaries, whatever size a card of the input's size would have.
        if (ignore_fat && !volume_clusters)
            cluster_size = input_size == 0 ? 512 : calc_cluster_size(input_size, 512);
        const bool keep_cluster_size = volume_clusters;
        const std::uint32_t volume_cluster_size = cluster_size;
        validate_input_size(to_validate, keep_cluster_size);
        if (keep_cluster_size && cluster_size == volume_cluster_size && cluster_size < 65536)
            cluster_bound = std::max(found_record.clusters, MOST_CARD_CLUSTERS) + 2;
        // A foreign volume is read whole in its own clusters, however many.
        if (foreign && cluster_size == volume_cluster_size && cluster_size < 65536)
            cluster_bound = std::max<std::int64_t>(cluster_bound, (foreign.end - foreign.data_offset) / cluster_size + 2);
        if (input_size == 0) {
            reset_volume();
            input_size = to_validate;
            aborted = true;
            finish(true);
            return;
        }
        create_cache(input_size, false);
        if (!ignore_fat) {
            const bool same_card = cluster_size == old_cluster_size &&
                                   calc_size_index(static_cast<long long>(old_cluster_size) * max_cluster) ==
                                       calc_size_index(input_size);
            if (!same_card)
                read_fats(true);
        }
    }
    if (cancelled()) {
        finish(true);
        return;
    }

    const bool have_record = pbr_offset != -1 && size_from_pbr != 0;
    if (!have_record) {
        pbr = default_boot_record();
    }
    if (trust_record)
        cluster_size = static_cast<std::uint32_t>(pbr.bpb.sectors_per_cluster) * 512;
    else
        pbr.bpb.sectors_per_cluster = static_cast<unsigned char>(std::min<std::uint32_t>(cluster_size / 512, 255));
    if (!ignore_fat && (fatsize == 0 || allocated_fatsize == 0 || forced_fattype != FAT_AUTO))
        read_fats(false);
    if (sound_record && !ignore_fat)
        root_offset = found_record.root_offset;
    else if (!no_structures && ((!ignore_fat && pbr_offset != -1) || root_offset == -1) && fat_offset[0] != -1)
        root_offset = fat_offset[0] + static_cast<std::int64_t>(std::max<int>(pbr.bpb.fat_count, 1)) * fatsize;

    // The data area and the root directory.
    int root_entries = pbr.bpb.root_entries();
    int root_argument = 2;
    if (root_offset == -1) {
        // Nothing of the volume is known: the data is the whole input (a
        // foreign volume's from its first cluster on).
        cluster2 = foreign && foreign.data_offset < input_size ? foreign.data_offset : 0;
        root_entries = 0;
        root_argument = 2;
    } else if (fattype != FAT32) {
        std::int64_t root_size;
        if (have_record) {
            root_size = (static_cast<std::int64_t>(pbr.bpb.root_entries()) * 32 + 511) / 512 * 512;
        } else {
            root_size = root_found.root_size > 0 ? root_found.root_size : measure_root().root_size;
            msg(INTS("Root directory size seems to be 0x%lX bytes (%d entries)..."), static_cast<long long>(root_size),
                static_cast<int>(root_size / 32));
        }
        cluster2 = root_offset + root_size;
        // The walk covers the whole root it measured.
        root_entries = static_cast<int>(root_size / 32);
        root_argument = static_cast<int>(-root_size);
    } else {
        cluster2 = root_offset;
        const std::uint32_t root_cluster = pbr.info.fat32.root_cluster();
        root_argument = have_record && root_cluster >= 2 && root_cluster < static_cast<std::uint32_t>(std::max(max_cluster, 0))
                            ? static_cast<int>(root_cluster)
                            : 2;
        root_entries = 0;
    }

    cluster_shift = 0;
    nf_dirs = nf_crippled = nf_contig = 0;
    if (ignore_fat) {
        fattype = FAT32;
        if (!volume_clusters)
            cluster_size = calc_cluster_size(input_size, cluster_size ? cluster_size : 512);
    }
    if (!settle_geometry(cluster_bound)) {
        report_information(QT_TRANSLATE_NOOP("LibTidewhistle", "The input holds no data area to analyse"));
        finish(cancelled());
        return;
    }
    // Clusters past what the card's FAT12/16 can number (its volume is
    // smaller than the card) still get chains of their own.
    if (!ignore_fat && !no_structures && max_cluster - 1 > fat_largest[fat_type_index(fattype)] && !widen_fats()) {
        finish(true);
        return;
    }
    clear_header_tables(cluster_size / 512);
    init_fat_maps();
    if (no_structures) {
        alloc_fats(0, true);
        save_original_fats();
        clear_reverse_fats();
    }

    bool directory_scan = !ignore_fat;
    if (!ignore_fat && !no_structures) {
        // Steps 3 and 4 with the FAT.
        write_dev_log();
        report_information(QT_TRANSLATE_NOOP("LibTidewhistle", "2. Reading existing files..."));
        read_existing_files(root, root_entries, root_argument);
        if (!cancelled())
            report_information(QT_TRANSLATE_NOOP("LibTidewhistle", "3. Recovering files using FAT..."));
        reset_zeroed(visited_clusters, static_cast<std::size_t>(max_cluster));
        if (!expert_mode && has_chk_entry(root)) {
            drop_fat_results();
            directory_scan = false;
        } else if (!cancelled()) {
            recover_directory(root, root_entries, root_argument);
            report_progress(25);
            if (!cancelled())
                report_information(QT_TRANSLATE_NOOP("LibTidewhistle", "4. Recovering directories..."));
        }
    } else {
        report_information(QT_TRANSLATE_NOOP("LibTidewhistle", "2. Information about the existing files is ignored"));
        report_information(QT_TRANSLATE_NOOP("LibTidewhistle", "3. FAT is ignored"));
        report_information(QT_TRANSLATE_NOOP("LibTidewhistle", "4. Existing directories are ignored"));
        if (ignore_fat) {
            alloc_fats(0, false);
            save_original_fats();
        }
        write_dev_log();
    }

    // Step 5: contiguous files.
    int total = 0;
    dir_t* found = nullptr;
    if (!cancelled()) {
        report_information(QT_TRANSLATE_NOOP("LibTidewhistle", "5. Recovering contiguous files..."));
        direntry_t e{};
        set_name(e, "FOUND", nullptr);
        e.attr = ATTR_DIRECTORY;
        found = root.add_entry(lfn_t(e, std::string()), 0);
        // The card is read once: the cache first takes what the scan
        // leaves, the scan hands it the rest as it reads, and whatever the
        // scan came to own meanwhile is taken after it. The files found so
        // far have their data in the cache then, and their thumbnails go;
        // without a cache they wait for the scan.
        reserve_cache(scan_reads_later);
        if (cache_fd != -1) {
            release_thumbnails();
            hold_thumbnails();
        }
        last_recovery_timings.structure = lap();
        total = scan_clusters(*found, directory_scan);
        last_recovery_timings.scan = lap() - last_recovery_timings.structure;
        reserve_cache();
        release_thumbnails();
        total += recover_found_files(*found, !ignore_fat);
        last_recovery_timings.passes = lap() - last_recovery_timings.scan - last_recovery_timings.structure;
    }

    // Step 7: the found folder stays only when it holds something.
    if (found) {
        if (total == 0) {
            int files = 0;
            for_each_file_below(*found, [&files](const dir_t&) { ++files; });
            total_file_count -= files;
            checked_file_count -= files;
            root.remove_last_child();
            recovery_dir = nullptr;
        } else {
            recovery_dir = found;
        }
    }
    // The card's other volumes, each in its own geometry; every volume's
    // files then go into a folder of their own.
    if (volumes.size() > 1 && !cancelled())
        recover_further_volumes(volumes);
    report_progress(100);
    set_progress_span(0, 100);
    finish(cancelled());
}
