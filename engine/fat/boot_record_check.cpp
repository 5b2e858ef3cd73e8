#include "engine/fat/boot_record_check.h"

#include "engine/fat/cluster_size_check.h"
#include "engine/io/device_io.h"
#include "engine/fat/read_range.h"
#include "engine/fat/directory_parser.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/volume_state.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::int64_t SECTOR = 512;
// Cluster counts that decide the type, as every FAT driver counts them.
constexpr std::int64_t FAT12_CLUSTERS = 4085;
constexpr std::int64_t FAT16_CLUSTERS = 65525;
constexpr std::int64_t FAT32_CLUSTERS = 0x0FFFFFF5;
// A formatter sizes the FAT to its clusters, at most padding it to align the
// data area on a cluster; a table much larger than that tells of a damaged
// cluster size.
constexpr std::int64_t FAT_SLACK_SECTORS = 16;
// Clusters of 64 KB at most.
constexpr unsigned MAX_SECTORS_PER_CLUSTER = 128;

bool is_power_of_two(unsigned n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

std::int64_t table_bytes_needed(int type, std::int64_t clusters)
{
    const std::int64_t entries = clusters + 2;
    return (entries * fat_nibbles[fat_type_index(type)] + 1) / 2;
}

bool read_sector(std::int64_t offset, unsigned char* sector)
{
    return offset >= 0 && wio_read_display(offset, sector, SECTOR, false) == SECTOR;
}

bool fat_head_at(std::int64_t offset)
{
    unsigned char sector[SECTOR];
    return read_sector(offset, sector) && is_valid_fat(sector, SECTOR);
}

// The first live folder of a root sector must begin with its dot entries
// where the geometry puts its cluster; a root without one tells nothing.
bool first_folder_in_place(const unsigned char* sector, const record_geometry& g)
{
    for (std::size_t i = 0; i < SECTOR / sizeof(direntry_t); ++i) {
        direntry_t e;
        std::memcpy(&e, sector + i * sizeof e, sizeof e);
        if (e.is_end())
            return true;
        if (e.is_deleted() || e.is_long_name_piece() || !e.is_directory() || (e.attr & ATTR_VOLUME) != 0 || e.name[0] == '.')
            continue;
        std::int64_t cluster = e.fat_lo();
        if (g.type == FAT32)
            cluster |= static_cast<std::int64_t>(e.fat_hi() & 0x0FFF) << 16;
        if (cluster < 2 || cluster >= g.clusters + 2)
            return false;
        // A card image cut short may lack the folder: that tells nothing.
        unsigned char first[SECTOR];
        if (wio_read_display(g.data_offset + (cluster - 2) * g.cluster_size, first, SECTOR, false) != SECTOR)
            return true;
        return has_dot_entries(first);
    }
    return true;
}

// The root reads as a directory whose first folder lies where the record
// says. An empty root (zeros, a label, deleted entries) passes: a
// quick-formatted card has one, and unreadable sectors read as zeros. A root
// past the end of the input does not.
bool root_in_place(std::int64_t offset, const record_geometry& g)
{
    unsigned char sector[SECTOR];
    if (offset < 0 || wio_read_display(offset, sector, SECTOR, false) != SECTOR)
        return false;
    if (std::all_of(sector, sector + SECTOR, [](unsigned char b) { return b == 0; }))
        return true;
    return parse_dir_entries(sector, static_cast<int>(SECTOR / sizeof(direntry_t)), nullptr, false) &&
           first_folder_in_place(sector, g);
}

// The record's layout alone, placed at `start`, with clusters of `spc`
// sectors; sound == fields agree.
record_geometry layout_at(const pbr_t& record, std::int64_t start, unsigned spc)
{
    record_geometry g;
    g.volume_start = start;
    const bpb_t& bpb = record.bpb;
    if (!record.is_valid() || !is_power_of_two(spc) || bpb.reserved_sectors() == 0 || bpb.fat_count > 2)
        return g;
    const bool fat32_layout = bpb.sectors_per_fat16() == 0 && bpb.root_entries() == 0;
    const std::int64_t per_fat = fat32_layout ? record.info.fat32.sectors_per_fat32() : bpb.sectors_per_fat16();
    // FAT12/16 roots hold whole sectors of entries, at least one; FAT32 has
    // no fixed root.
    if (per_fat == 0 || (!fat32_layout && (bpb.root_entries() == 0 || bpb.root_entries() % 16 != 0)))
        return g;
    std::int64_t total = bpb.total_sectors16() != 0 ? bpb.total_sectors16() : bpb.total_sectors32();
    if (fat32_layout && bpb.total_sectors32() != 0)
        total = bpb.total_sectors32();
    const std::int64_t root_sectors = static_cast<std::int64_t>(bpb.root_entries()) * 32 / SECTOR;
    const std::int64_t meta = bpb.reserved_sectors() + bpb.fat_count * per_fat + root_sectors;
    if (total <= meta)
        return g;
    g.clusters = (total - meta) / spc;
    if (g.clusters < 1)
        return g;
    if (fat32_layout)
        g.type = g.clusters < FAT32_CLUSTERS ? FAT32 : -1;
    else
        g.type = g.clusters < FAT12_CLUSTERS ? FAT12 : g.clusters < FAT16_CLUSTERS ? FAT16 : -1;
    if (g.type < 0)
        return g;
    const std::int64_t fat_bytes = per_fat * SECTOR;
    const std::int64_t needed = table_bytes_needed(g.type, g.clusters);
    if (fat_bytes < needed || fat_bytes > 2 * needed + (spc + FAT_SLACK_SECTORS) * SECTOR)
        return g;

    g.cluster_size = spc * SECTOR;
    g.fat_count = bpb.fat_count;
    g.fat_bytes = fat_bytes;
    g.fat_offset[0] = start + static_cast<std::int64_t>(bpb.reserved_sectors()) * SECTOR;
    if (g.fat_count == 2)
        g.fat_offset[1] = g.fat_offset[0] + fat_bytes;
    g.root_offset = g.fat_offset[0] + g.fat_count * fat_bytes;
    g.root_bytes = root_sectors * SECTOR;
    g.data_offset = g.root_offset + g.root_bytes;
    if (fat32_layout) {
        g.root_cluster = record.info.fat32.root_cluster();
        if (g.root_cluster < 2 || g.root_cluster >= g.clusters + 2)
            return g;
    }
    g.sound = true;
    g.laid_out = true;
    return g;
}

int fat_heads(const record_geometry& g)
{
    int heads = 0;
    for (std::int64_t offset : g.fat_offset)
        heads += offset >= 0 && fat_head_at(offset);
    return heads;
}

} // namespace

record_geometry found_record;

int fat_type_from_text(const pbr_t& record)
{
    if (std::memcmp(record.info.fat32.fs_type, "FAT32", 5) == 0)
        return FAT32;
    if (std::memcmp(record.info.fat16.fs_type, "FAT16", 5) == 0)
        return FAT16;
    if (std::memcmp(record.info.fat16.fs_type, "FAT12", 5) == 0)
        return FAT12;
    return -1;
}

bool table_reads_as(const unsigned char* fat, std::size_t len, int type, std::int64_t clusters, unsigned char media)
{
    const int t = fat_type_index(type);
    if (!fat || clusters < 1)
        return false;
    const std::int64_t first = read_fat_entry(fat, len, t, 0);
    const std::int64_t second = read_fat_entry(fat, len, t, 1);
    const std::int64_t all = t == FAT12 ? 0xFFF : t == FAT16 ? 0xFFFF : 0x0FFFFFFF;
    // Entry 0: the media byte with every other bit set. Entry 1: an end mark,
    // where FAT16 and FAT32 may keep two volume flags in its top bits.
    const std::int64_t flags = t == FAT12 ? 0 : t == FAT16 ? 0xC000 : 0x0C000000;
    if (first < 0 || second < 0 || (fat[0] != media && fat[0] < 0xF0) || (first | 0xFF) != all || (second | flags) != all)
        return false;
    const std::int64_t limit = clusters + 2;
    if (static_cast<std::int64_t>(len) * 2 / fat_nibbles[t] < limit)
        return false;
    std::vector<std::uint8_t> reached(static_cast<std::size_t>(limit), 0);
    for (std::int64_t c = 2; c < limit; ++c) {
        const std::int64_t next = read_fat_entry(fat, len, t, c);
        if (next == 0 || next == fat_bad[t] || next >= fat_eoc[t])
            continue;
        if (next < 2 || next >= limit || next == c || reached[static_cast<std::size_t>(next)])
            return false;
        reached[static_cast<std::size_t>(next)] = 1;
    }
    return true;
}

record_geometry examine_boot_record(const pbr_t& record, std::int64_t found_at)
{
    // The sectors per cluster are one byte of the record: every size whose
    // clusters the FAT can number is weighed against the volume itself.
    const unsigned record_spc = record.bpb.sectors_per_cluster;
    const auto layouts_at = [&record](std::int64_t start) {
        std::vector<record_geometry> layouts;
        for (unsigned spc = 1; spc <= MAX_SECTORS_PER_CLUSTER; spc *= 2) {
            const record_geometry g = layout_at(record, start, spc);
            if (g.sound)
                layouts.push_back(g);
        }
        return layouts;
    };
    std::vector<record_geometry> layouts = layouts_at(found_at);
    if (layouts.empty())
        return layout_at(record, found_at, record_spc);
    if (layouts.front().type == FAT32) {
        // A backup record lies as many sectors into its volume as its field
        // says; read from there, the FAT heads fall into place.
        const std::int64_t backup = record.info.fat32.backup_boot_sector();
        if (backup > 0 && backup < record.bpb.reserved_sectors() && found_at >= backup * SECTOR) {
            std::vector<record_geometry> shifted = layouts_at(found_at - backup * SECTOR);
            if (!shifted.empty() && fat_heads(shifted.front()) > fat_heads(layouts.front()))
                layouts = std::move(shifted);
        }
    }
    const std::vector<cluster_size_votes> votes = count_cluster_size_votes(record, layouts);
    const std::size_t chosen =
        choose_cluster_size(votes, layouts, record_spc * static_cast<std::uint32_t>(SECTOR), fat_type_from_text(record));
    if (chosen == layouts.size())
        return layout_at(record, layouts.front().volume_start, record_spc);
    record_geometry g = layouts[chosen];
    const std::int64_t root = g.type == FAT32 ? g.data_offset + (static_cast<std::int64_t>(g.root_cluster) - 2) * g.cluster_size
                                              : g.root_offset;
    g.sound = root_in_place(root, g);
    return g;
}
