#include "engine/fat/volume_search.h"

#include "engine/fat/boot_record_check.h"
#include "engine/fat/cluster_geometry.h"
#include "engine/io/device_io.h"
#include "engine/fat/read_range.h"
#include "engine/fat/directory_parser.h"
#include "engine/core/engine_messages.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/fat_type_scoring.h"
#include "engine/fat/foreign_volume.h"
#include "engine/fat/partition_table.h"
#include "engine/fat/reverse_fat.h"
#include "engine/fat/standard_sizes.h"
#include "engine/fat/volume_runs.h"
#include "engine/fat/volume_state.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The first boot record the scan met whose fields agree with each other
// though its root does not bear them out (a damaged label or "." entry),
// with its geometry; offset -1 when none.
std::int64_t laid_out_offset = -1;
pbr_t laid_out_pbr;
record_geometry laid_out_geometry;

// Where the whole search stops looking: the start of the card's next volume
// (its own analysis follows), -1 for none.
std::int64_t search_bound = -1;

// The scan reads this much at a time and tests each 512-byte sector in memory.
constexpr std::uint32_t SCAN_BLOCK = 256 * 1024;
// How far past a boot record's FAT area the scan still looks for the root.
constexpr std::int64_t ROOT_SLACK = 5120;
// Largest table a non-FAT32 volume of a small input may have.
constexpr std::int64_t SMALL_INPUT = 3072000000LL;
constexpr std::int64_t SMALL_FAT_LIMIT = 32768000;
// Inputs up to this size get the type their cluster count allows.
constexpr std::int64_t LOWERING_LIMIT = 2048000000LL;

std::int64_t sectors_per_fat(const pbr_t& record)
{
    return record.seems_fat32() ? record.info.fat32.sectors_per_fat32() : record.bpb.sectors_per_fat16();
}

bool is_label_entry(const direntry_t& e)
{
    return !e.is_long_name_piece() && (e.attr & ATTR_VOLUME) != 0 && (e.attr & ATTR_DIRECTORY) == 0;
}

// A root directory sector: its first real entry (past long-name pieces and a
// volume label) uses the data area's first cluster, and the 16 entries parse
// as a directory that is not a sub-directory.
bool looks_like_root(const unsigned char* sector)
{
    const direntry_t* first = nullptr;
    direntry_t entries[16];
    std::memcpy(entries, sector, sizeof entries);
    for (const direntry_t& e : entries) {
        if (e.is_end())
            return false;
        if (e.is_long_name_piece() || is_label_entry(e))
            continue;
        first = &e;
        break;
    }
    if (!first || (first->fat_lo() != 2 && first->fat() != 3))
        return false;
    return !has_dot_entries(sector) && parse_dir_entries(sector, 16, nullptr, false);
}

// The geometry of a sound boot record at byte `offset` that describes the
// volume starting there; not sound otherwise.
record_geometry sound_record_at(std::int64_t offset)
{
    unsigned char sector[SECTOR_SIZE];
    pbr_t record;
    if (offset < 0 || wio_read_display(offset, sector, SECTOR_SIZE, false) != SECTOR_SIZE)
        return record_geometry();
    std::memcpy(&record, sector, sizeof record);
    if (!record.is_valid())
        return record_geometry();
    record_geometry geometry = examine_boot_record(record, offset);
    if (geometry.volume_start != offset)
        geometry.sound = false;
    return geometry;
}

// Whether a table's entry holds a FAT volume of its own: not an exFAT or
// NTFS partition, and a sound FAT boot record or an entry typed for FAT (a
// damaged FAT volume). The volume list and the first volume's search both
// judge by it, so that they take the same partition for the card's first.
bool holds_fat_volume(const partition_entry& entry)
{
    if (foreign_record_at(entry.start))
        return false;
    return entry.fat_type || sound_record_at(entry.start).sound;
}

// Where the partition the search follows starts (a byte offset of the input),
// for the table in `sector` read at `table`; -1 for none. When any entry
// leads to a sound boot record, the first FAT partition on the card, whatever
// its record and status (partitioning tools leave it 0): a damaged first
// volume is still the card's first. Else an active entry, as a camera marks
// its card's partition.
std::int64_t partition_to_follow(const std::vector<partition_entry>& entries)
{
    if (entries.empty())
        return -1;
    if (std::any_of(entries.begin(), entries.end(), [](const partition_entry& e) { return sound_record_at(e.start).sound; })) {
        const auto first = std::find_if(entries.begin(), entries.end(), holds_fat_volume);
        if (first != entries.end())
            return first->start;
    }
    for (const partition_entry& entry : entries)
        if (entry.active)
            return entry.start;
    return -1;
}

// The first sound boot record in [from, to), -1 when there is none.
std::int64_t find_sound_record(std::int64_t from, std::int64_t to)
{
    std::vector<unsigned char> block(SCAN_BLOCK);
    for (std::int64_t pos = from / SECTOR_SIZE * SECTOR_SIZE; pos < to && !cancelled(); pos += SCAN_BLOCK) {
        const auto wanted = static_cast<std::uint32_t>(std::min<std::int64_t>(SCAN_BLOCK, (to - pos + SECTOR_SIZE - 1) / SECTOR_SIZE * SECTOR_SIZE));
        const std::int64_t got = wio_read_display(pos, block.data(), wanted, false);
        if (got == -2 || (got == 0 && pos >= input_size))
            break;
        for (std::uint32_t at = 0; at < wanted; at += SECTOR_SIZE) {
            const unsigned char* sector = block.data() + at;
            if ((sector[0] == 0xE9 || sector[0] == 0xEB) && le::get16(sector + 510) == 0xAA55 && sound_record_at(pos + at).sound)
                return pos + at;
        }
    }
    return -1;
}

// The label of a volume: its root's label entry, else its boot record's
// label; empty for none (or the formatters' "NO NAME").
std::string volume_label_of(const pbr_t& record, const record_geometry& g)
{
    const auto text = [](const unsigned char* bytes) {
        std::string label(reinterpret_cast<const char*>(bytes), 11);
        while (!label.empty() && (label.back() == ' ' || label.back() == '\0'))
            label.pop_back();
        return label == "NO NAME" || label.find('\0') != std::string::npos ? std::string() : label;
    };
    const std::int64_t root = g.type == FAT32 ? g.data_offset + (static_cast<std::int64_t>(g.root_cluster) - 2) * g.cluster_size
                                              : g.root_offset;
    direntry_t entries[SECTOR_SIZE / sizeof(direntry_t)];
    if (wio_read_display(root, entries, SECTOR_SIZE, false) == SECTOR_SIZE) {
        for (const direntry_t& e : entries) {
            if (e.is_end())
                break;
            if (!e.is_deleted() && is_label_entry(e))
                return text(e.name);
        }
    }
    return text(g.type == FAT32 ? record.info.fat32.label : record.info.fat16.label);
}

// Power of two nearest to `size`, kept between 512 and 65,536.
std::uint32_t power_of_two_cluster(std::int64_t size)
{
    std::uint32_t result = 512;
    while (result < 65536 && static_cast<std::int64_t>(result) * 3 / 2 < size)
        result *= 2;
    return result;
}

// A FAT never needs more entries than the input has sectors (or clusters,
// when their size is known), however large a boot record says it is.
std::int64_t largest_plausible_fat()
{
    std::int64_t unit = cluster_size > 0 ? cluster_size : 512;
    if (pbr_offset != -1 && pbr.bpb.sectors_per_cluster != 0)
        unit = std::max<std::int64_t>(unit, static_cast<std::int64_t>(pbr.bpb.sectors_per_cluster) * 512);
    const std::int64_t entries = std::max<std::int64_t>(input_size, 0) / unit + 2;
    // Twice the entries at four bytes each leaves room for any rounding.
    const std::int64_t bytes = (entries * 8 + 511) / 512 * 512;
    return std::min<std::int64_t>(bytes, 0x40000000LL);
}

// A copy that does not begin as a FAT (zeroed, or unreadable and read as
// zeros) is replaced in memory by the other one.
void replace_lost_copy()
{
    for (int lost = 0; lost < 2; ++lost) {
        const int other = 1 - lost;
        if (!is_valid_fat(fats[lost].data(), static_cast<int>(fatsize)) && is_valid_fat(fats[other].data(), static_cast<int>(fatsize))) {
            msg(INTS("FAT copy %d does not begin as a FAT; copy %d is used in its place"), lost + 1, other + 1);
            std::copy_n(fats[other].begin(), fatsize, fats[lost].begin());
            return;
        }
    }
}

// The type of a sound record's volume when its table or its type text
// agrees with the cluster count (or, for a volume whose count and text
// differ, when the table reads as the text says); -1 when they disagree.
int type_from_record(const unsigned char* const tables[2])
{
    const auto table_agrees = [tables](int type) {
        for (int copy = 0; copy < 2; ++copy)
            if (tables[copy] && table_reads_as(tables[copy], fatsize, type, found_record.clusters, pbr.bpb.media))
                return true;
        return false;
    };
    const int counted = found_record.type;
    const int text = fat_type_from_text(pbr);
    if (counted == text || table_agrees(counted))
        return counted;
    if (text >= 0 && table_agrees(text))
        return text;
    return -1;
}

// A record whose fields agree with each other, found where no sound one
// was, is taken when the FATs the scan met lie where it puts them: only its
// root's entries are damaged, and it still lays out the volume.
void take_laid_out_record()
{
    if (cancelled() || pbr_offset != -1 || laid_out_offset == -1)
        return;
    const record_geometry& g = laid_out_geometry;
    const bool fats_agree = (fat_offset[0] != -1 && (fat_offset[0] == g.fat_offset[0] || fat_offset[0] == g.fat_offset[1])) ||
                            (fat_offset[1] != -1 && fat_offset[1] == g.fat_offset[1]);
    if (!fats_agree || g.volume_start != laid_out_offset || g.cluster_size == 0)
        return;
    msg(INTS("The boot record at 0x%llX (sector %lld) does not match its root; its layout is used"),
        static_cast<long long>(laid_out_offset), static_cast<long long>(laid_out_offset / SECTOR_SIZE));
    pbr = laid_out_pbr;
    pbr.bpb.sectors_per_cluster = static_cast<unsigned char>(g.cluster_size / SECTOR_SIZE);
    pbr_offset = g.volume_start;
    found_record = g;
    found_record.sound = true;
    detect_fat_type();
}

// What the search found, settled: a sound record's FAT copies and root
// stand where it puts them, whatever the scan met on the way (a zeroed
// first copy makes the second look like the first). Returns the volume size
// the record states.
std::int64_t settle_found_record()
{
    take_laid_out_record();
    if (!cancelled() && pbr_offset != -1 && found_record.sound && pbr_offset == found_record.volume_start) {
        const bool moved = fat_offset[0] != found_record.fat_offset[0] || fat_offset[1] != found_record.fat_offset[1] ||
                           root_offset != found_record.root_offset;
        fat_offset[0] = found_record.fat_offset[0];
        fat_offset[1] = found_record.fat_offset[1];
        root_offset = found_record.root_offset;
        if (moved || allocated_fatsize == 0)
            read_fats(true);
    }

    const std::int64_t sectors = fattype != FAT32 && pbr.bpb.total_sectors16() != 0 ? pbr.bpb.total_sectors16()
                                                                                   : pbr.bpb.total_sectors32();
    found_pbr_size = sectors * pbr.bpb.bytes_per_sector();
    return found_pbr_size;
}

} // namespace

void reset_volume()
{
    recovery_dir = nullptr;
    forget_recovery_dirs();
    root.clear_children();
    root.volume = 0;
    forget_volume_runs();
    reset_volume_state();
}

void reset_volume_state()
{
    fattype = input_size > LOWERING_LIMIT ? FAT32 : FAT16;
    cluster_shift = 0;
    fatsize = 0;
    reset_zeroed(used_clusters, 0);
    reset_zeroed(visited_clusters, 0);
    lost_entries.clear();
    lost_entry_folders.clear();
    pbr_offset = -1;
    fat_offset[0] = fat_offset[1] = -1;
    root_offset = -1;
    free_fats();
    clear_reverse_fats();
    max_cluster = 0;
    cluster_size = 0;
    cluster2 = -1;
    std::memset(&pbr, 0, sizeof pbr);
    found_record = record_geometry();
    laid_out_offset = -1;
    widened_from = -1;
    aborted = false;
    file_number = 1;
    shifting_enabled = -1;
    shifting_advised = false;
}

void detect_fat_type()
{
    if (std::memcmp(pbr.info.fat16.fs_type, "FAT12", 5) == 0)
        fattype = FAT12;
    if (std::memcmp(pbr.info.fat16.fs_type, "FAT16", 5) == 0)
        fattype = FAT16;
    if (std::memcmp(pbr.info.fat32.fs_type, "FAT32", 5) == 0)
        fattype = FAT32;
}

bool find_volume_structures(std::int64_t start, std::int64_t limit, bool with_mbr)
{
    bool mbr_met = false;
    std::vector<unsigned char> block(SCAN_BLOCK);
    std::int64_t block_pos = -1;
    std::int64_t block_len = 0;
    int last_percent = -1;
    std::int64_t pos = std::max<std::int64_t>(start, 0) / SECTOR_SIZE * SECTOR_SIZE;
    const std::int64_t origin = pos;

    while (pos < limit) {
        if (cancelled())
            break;
        const std::int64_t span = limit - origin + SECTOR_SIZE;
        const int percent = static_cast<int>(100 * (pos - origin) / span);
        if (percent != last_percent) {
            report_progress(percent);
            last_percent = percent;
        }
        if (block_pos < 0 || pos < block_pos || pos + SECTOR_SIZE > block_pos + block_len) {
            const std::int64_t wanted = std::min<std::int64_t>(SCAN_BLOCK, (limit - pos + SECTOR_SIZE - 1) / SECTOR_SIZE * SECTOR_SIZE);
            const std::int64_t got = wio_read_display(pos, block.data(), static_cast<std::uint32_t>(wanted), false);
            // Past the end of the input nothing more can be found; a failed
            // read leaves zeros and the scan goes on past the damage.
            if (got == -2 || (got == 0 && pos >= input_size))
                break;
            block_pos = pos;
            block_len = wanted;
        }
        const unsigned char* sector = block.data() + (pos - block_pos);
        const std::int64_t sector_number = pos / SECTOR_SIZE;
        const bool signed_sector = le::get16(sector + 510) == 0xAA55;

        // Most signed sectors are boot records or chance bytes in file data:
        // only one that can hold a table is read as one.
        if (with_mbr && !mbr_met && signed_sector && may_hold_partition_table(sector)) {
            mbr_t mbr;
            std::memcpy(&mbr, sector, sizeof mbr);
            const std::vector<partition_entry> entries = read_partition_table(sector, pos);
            if (mbr.is_valid() || !entries.empty()) {
                msg(INTS("Found Master Boot Record at 0x%llX (sector %d)..."), pos, sector_number);
                mbr_met = true;
                root_offset = -1;
                const std::int64_t partition = partition_to_follow(entries);
                if (partition > pos) {
                    // A partition that starts past the window still gets a
                    // window of its own.
                    if (partition + SECTOR_SIZE > limit)
                        limit = std::min(partition + (limit - origin), std::max<std::int64_t>(input_size, partition + SECTOR_SIZE));
                    if (search_bound > partition)
                        limit = std::min(limit, search_bound);
                    pos = partition;
                    continue;
                }
                pos += SECTOR_SIZE;
                continue;
            }
        }

        if (pbr_offset == -1 && signed_sector && (sector[0] == 0xE9 || sector[0] == 0xEB)) {
            pbr_t record;
            std::memcpy(&record, sector, sizeof record);
            const record_geometry geometry = record.is_valid() ? examine_boot_record(record, pos) : record_geometry();
            if (record.is_valid() && !geometry.sound) {
                // Its fields disagree with each other or with what they point
                // to: the sectors themselves tell where the volume lies.
                msg(INTS("The boot record at 0x%llX (sector %d) is damaged; it is not used..."), pos, sector_number);
                if (geometry.laid_out && laid_out_offset == -1) {
                    laid_out_offset = pos;
                    laid_out_pbr = record;
                    laid_out_geometry = geometry;
                }
            } else if (record.is_valid()) {
                msg(INTS("Found Partition Boot Record at 0x%llX (sector %d)..."), pos, sector_number);
                pbr = record;
                found_record = geometry;
                const std::uint32_t record_cluster = static_cast<std::uint32_t>(record.bpb.sectors_per_cluster) * SECTOR_SIZE;
                if (geometry.cluster_size != record_cluster) {
                    msg(INTS("The boot record gives clusters of %u bytes; the volume's own structures agree on %u bytes..."),
                        record_cluster, geometry.cluster_size);
                    pbr.bpb.sectors_per_cluster = static_cast<unsigned char>(geometry.cluster_size / SECTOR_SIZE);
                }
                // A FAT32 backup record stands for the volume it lies in.
                const std::int64_t start = geometry.volume_start;
                pbr_offset = start;
                // Hidden sectors count the sectors before the partition; a
                // value that points past the record itself is garbage and
                // must not stretch the scan over the card.
                std::int64_t hidden = record.bpb.hidden_sectors();
                if (hidden * SECTOR_SIZE > start)
                    hidden = 0;
                const std::int64_t area = static_cast<std::int64_t>(record.bpb.reserved_sectors()) * SECTOR_SIZE +
                                          (sectors_per_fat(record) * record.bpb.fat_count + hidden) * SECTOR_SIZE;
                limit = std::min(limit, start + area + ROOT_SLACK);
                fat_offset[0] = fat_offset[1] = -1;
                root_offset = -1;
                detect_fat_type();
                pos += SECTOR_SIZE;
                continue;
            }
        }

        if (is_valid_fat(sector, SECTOR_SIZE)) {
            root_offset = -1;
            const int copy = fat_offset[0] == -1 ? 0 : fat_offset[1] == -1 ? 1 : -1;
            if (copy >= 0) {
                fat_offset[copy] = pos;
                msg(INTS("Found FAT copy %d at 0x%llX (sector %d)..."), copy + 1, pos, sector_number);
                const int expected = pbr_offset != -1 ? pbr.bpb.fat_count : 2;
                if (copy + 1 == expected) {
                    read_fats(true);
                    if (fat_offset[1] != -1 && fatsize > 0) {
                        pos += fatsize;
                        continue;
                    }
                }
            }
            pos += SECTOR_SIZE;
            continue;
        }

        if (looks_like_root(sector)) {
            msg(INTS("Found Root Directory at 0x%llX (sector %d)..."), pos, sector_number);
            root_offset = pos;
            break;
        }
        pos += SECTOR_SIZE;
    }
    return mbr_met;
}

namespace {
std::int64_t search_whole_volume(std::int64_t limit);
} // namespace

std::int64_t get_size_from_pbr(std::int64_t end)
{
    reset_volume();
    msg(INTS("Looking for PBR, FAT, and Root Directory..."));
    std::int64_t limit = std::min<std::int64_t>(std::max<std::int64_t>(input_size, 0) / 10, MAX_VOLUME_SCAN);
    search_bound = end > 0 ? end : -1;
    if (search_bound > 0)
        limit = std::min(limit, search_bound);
    const std::int64_t size = search_whole_volume(limit);
    search_bound = -1;
    return size;
}

namespace {

// The search of get_size_from_pbr within `limit`.
std::int64_t search_whole_volume(std::int64_t limit)
{
    const bool mbr_met = find_volume_structures(0, limit, true);
    if (!cancelled() && mbr_met && fat_offset[0] != -1 && fat_offset[1] == -1) {
        pbr_offset = -1;
        found_record = record_geometry();
        fat_offset[0] = -1;
        root_offset = -1;
        find_volume_structures(0, limit, false);
    }
    if (!cancelled() && pbr_offset == -1 && fat_offset[0] != -1) {
        const std::int64_t kept[3] = {fat_offset[0], fat_offset[1], root_offset};
        fat_offset[0] = fat_offset[1] = -1;
        root_offset = -1;
        find_volume_structures(*std::max_element(kept, kept + 3) + SECTOR_SIZE, limit, false);
        if (fat_offset[0] == -1) {
            fat_offset[0] = kept[0];
            fat_offset[1] = kept[1];
            root_offset = kept[2];
        }
    }
    // Neither a boot record nor a FAT in the window: on a small card whose
    // partition table is gone the volume may start past its first tenth. The
    // search goes on, as far as partitions start, for a sound boot record.
    if (!cancelled() && pbr_offset == -1 && fat_offset[0] == -1) {
        std::int64_t further = std::min(std::max<std::int64_t>(input_size, 0), std::max(limit, FURTHER_VOLUME_SCAN));
        if (search_bound > 0)
            further = std::min(further, search_bound);
        const std::int64_t record = limit < further ? find_sound_record(limit, further) : -1;
        if (record >= 0)
            find_volume_structures(record, further, false);
    }
    return settle_found_record();
}

} // namespace

std::int64_t search_volume_at(std::int64_t start, std::int64_t end)
{
    reset_volume_state();
    find_volume_structures(start, end, false);
    return settle_found_record();
}

card_volume judge_partition(std::int64_t start, std::int64_t end)
{
    card_volume volume{start, end, std::string(), false};
    const record_geometry g = sound_record_at(start);
    pbr_t record;
    if (!g.sound || wio_read_display(start, &record, sizeof record, false) != static_cast<std::int64_t>(sizeof record))
        return volume;
    volume.sound = true;
    if (end <= start) {
        const std::int64_t sectors = record.bpb.total_sectors16() != 0 ? record.bpb.total_sectors16() : record.bpb.total_sectors32();
        volume.end = start + sectors * SECTOR_SIZE;
    }
    volume.label = volume_label_of(record, g);
    return volume;
}

std::vector<card_volume> list_card_volumes()
{
    std::vector<card_volume> volumes;
    unsigned char sector[SECTOR_SIZE];
    if (input_size <= 0 || wio_read_display(0, sector, SECTOR_SIZE, false) != SECTOR_SIZE)
        return volumes;
    mbr_t mbr;
    std::memcpy(&mbr, sector, sizeof mbr);
    const std::vector<partition_entry> entries = read_partition_table(sector, 0);
    if (mbr.is_valid() || !entries.empty()) {
        // Every entry is a volume, whatever its boot record: a damaged or
        // unreadable one is analysed from the card's own sectors.
        for (const partition_entry& entry : entries) {
            // Each volume is searched and read on its own: a table of a
            // thousand entries is followed no further than volumes without one.
            if (volumes.size() == MAX_CARD_VOLUMES) {
                msg(INTS("The partition table lists more than %d volumes: the partitions from 0x%llX (sector %lld) on are analysed with the last one"),
                    static_cast<int>(MAX_CARD_VOLUMES), static_cast<long long>(entry.start), static_cast<long long>(entry.start / SECTOR_SIZE));
                break;
            }
            if (!holds_fat_volume(entry)) {
                // An exFAT or NTFS partition has no FAT to analyse, nor has
                // one of another file system: their sectors are scanned by
                // content with the volume before them.
                if (const foreign_volume foreign = foreign_record_at(entry.start))
                    msg(INTS("The partition at 0x%llX (sector %lld) holds an %s file system: its files are found by their contents"),
                        static_cast<long long>(entry.start), static_cast<long long>(entry.start / SECTOR_SIZE),
                        foreign.kind == foreign_kind::exfat ? "exFAT" : "NTFS");
                else
                    msg(INTS("The partition at 0x%llX (sector %lld) is of another file system; it is analysed with the one before it"),
                        static_cast<long long>(entry.start), static_cast<long long>(entry.start / SECTOR_SIZE));
                continue;
            }
            volumes.push_back(judge_partition(entry.start, entry.end));
        }
    } else {
        // No table left (or none ever): the volumes that follow one another
        // from the first sound boot record on, each starting shortly after
        // the one before it ends, as partitions do.
        std::int64_t at = find_sound_record(0, std::min(input_size, FURTHER_VOLUME_SCAN));
        while (at >= 0 && volumes.size() < MAX_CARD_VOLUMES) {
            volumes.push_back(judge_partition(at, 0));
            if (!volumes.back().sound) {
                volumes.pop_back();
                break;
            }
            if (volumes.back().end >= input_size)
                break;
            at = find_sound_record(volumes.back().end, std::min(input_size, volumes.back().end + FURTHER_VOLUME_SCAN));
        }
    }
    std::stable_sort(volumes.begin(), volumes.end(), [](const card_volume& a, const card_volume& b) { return a.start < b.start; });
    // An entry that starts inside the partition before it holds a volume of
    // its own only when its boot record is sound (tables whose entries
    // overlap); otherwise its sectors are the volume's before it.
    std::vector<card_volume> apart;
    for (const card_volume& v : volumes) {
        if (!apart.empty() && (v.start == apart.back().start || (v.start < apart.back().end && !v.sound))) {
            msg(INTS("The partition at 0x%llX (sector %lld) starts inside the one before it; it is analysed with it"),
                static_cast<long long>(v.start), static_cast<long long>(v.start / SECTOR_SIZE));
            continue;
        }
        apart.push_back(v);
    }
    // Each is analysed up to where the next one starts, the last to the end.
    for (std::size_t i = 0; i < apart.size(); ++i)
        apart[i].end = i + 1 < apart.size() ? apart[i + 1].start : input_size;
    return apart;
}

bool read_fats(bool probe)
{
    const bool have_pbr = pbr_offset != -1;
    const bool sound = have_pbr && found_record.sound && pbr_offset == found_record.volume_start;
    // Two buffers: a third copy, if a card has one, is not needed.
    int copies = have_pbr && pbr.bpb.fat_count != 0 ? std::min<int>(pbr.bpb.fat_count, 2) : 2;
    if (sound) {
        copies = found_record.fat_count;
        fat_offset[0] = found_record.fat_offset[0];
        fat_offset[1] = found_record.fat_offset[1];
    }

    if (fat_offset[0] == -1) {
        if (have_pbr) {
            const std::int64_t reserved = std::max<std::int64_t>(pbr.bpb.reserved_sectors(), 1);
            fat_offset[0] = pbr_offset + reserved * SECTOR_SIZE;
        } else if (probe) {
            return false;
        } else {
            fat_offset[0] = SECTOR_SIZE;
        }
    }

    std::int64_t size = 0;
    if (sound) {
        size = found_record.fat_bytes;
    } else if (fat_offset[1] != -1 && fat_offset[1] > fat_offset[0]) {
        size = fat_offset[1] - fat_offset[0];
    } else if (size_from_pbr != 0 && have_pbr && sectors_per_fat(pbr) != 0) {
        size = sectors_per_fat(pbr) * pbr.bpb.bytes_per_sector();
    } else if (root_offset != -1 && root_offset > fat_offset[0]) {
        size = root_offset - fat_offset[0];
        copies = 1;
    } else {
        if (cluster_size == 0) {
            if (probe)
                return false;
            cluster_size = calc_cluster_size(input_size, 0);
            msg(INTS("The cluster size is not known; assuming %u bytes"), cluster_size);
        }
        const std::int64_t n = std::max<std::int64_t>(input_size, 0) / cluster_size;
        const std::int64_t bytes = n <= 0xFEF ? (n * 3 + 1) / 2 : n <= 0xFFEF ? n * 2 : n * 4;
        size = (bytes + 511) / 512 * 512;
    }

    if (forced_fattype != FAT_AUTO)
        fattype = fat_type_index(forced_fattype);
    if (input_size < SMALL_INPUT && fattype != FAT32)
        size = std::min(size, SMALL_FAT_LIMIT);
    size = std::clamp<std::int64_t>(size, 0, largest_plausible_fat());
    fatsize = static_cast<std::uint32_t>(size);
    // A sound record's second copy stays where it is, however little of the
    // table is read.
    if (!sound)
        fat_offset[1] = copies == 2 ? fat_offset[0] + size : -1;

    msg(INTS("Reading FATs into the memory..."));
    if (!alloc_fats(fatsize, true))
        return false;
    clear_reverse_fats();
    for (int copy = 0; copy < copies && fatsize > 0; ++copy)
        read_fat_copy(copy, fat_offset[copy], fatsize);
    if (sound && copies == 2)
        replace_lost_copy();
    note_fat_change();

    // A type the sound record and its table agree on stands; the scoring
    // decides the rest.
    const unsigned char* tables[2] = {fats[0].data(), copies == 2 ? fats[1].data() : nullptr};
    const int record_type = sound ? type_from_record(tables) : -1;
    bool settled = record_type >= 0 && (forced_fattype == FAT_AUTO || fattype == record_type);
    if (forced_fattype == FAT_AUTO) {
        if (settled) {
            fattype = record_type;
        } else {
            const int type = choose_fat_type(tables, fatsize, input_size >= 32768000);
            if (type >= 0)
                fattype = type;
            else
                detect_fat_type();
        }
    }

    const auto entries_for = [](int type) {
        return static_cast<std::int32_t>(std::min<std::int64_t>(fat_entry_limit(fatsize, type), fat_largest[fat_type_index(type)] + 1));
    };
    max_cluster = entries_for(fattype);
    if (input_size <= LOWERING_LIMIT && !settled) {
        if (fattype == FAT32 && max_cluster <= 65526) {
            fattype = FAT16;
            max_cluster = entries_for(fattype);
        }
        if (fattype == FAT16 && max_cluster <= 4086) {
            fattype = FAT12;
            max_cluster = entries_for(fattype);
        }
    }
    if (!alloc_fats(0, false))
        return false;

    if (cluster_size == 0 && sound)
        cluster_size = found_record.cluster_size;
    if (cluster_size == 0) {
        const std::int64_t per_cluster = max_cluster > 0 ? input_size / max_cluster : 0;
        if (per_cluster <= 700)
            cluster_size = 512;
        else
            cluster_size = power_of_two_cluster(get_size_by_index(calc_size_index(per_cluster * 1000)) / 1000);
    }
    pbr.bpb.fat_count = static_cast<unsigned char>(copies);
    return true;
}
