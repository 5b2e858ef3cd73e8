#include "engine/fat/partition_table.h"

#include "engine/io/sector_reader.h"
#include "engine/fat/read_range.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int64_t SECTOR = 512;
constexpr unsigned char PROTECTIVE_TYPE = 0xEE;
// A GUID table lists 128 entries of 128 bytes as a rule; a header that asks
// for far more or other sizes is not believed.
constexpr std::uint32_t MOST_GPT_ENTRIES = 1024;
constexpr std::uint32_t MOST_GPT_ENTRY_SIZE = 4096;

std::uint64_t get64(const unsigned char* p)
{
    return static_cast<std::uint64_t>(le::get32(p)) | static_cast<std::uint64_t>(le::get32(p + 4)) << 32;
}

bool is_extended(unsigned char type)
{
    return type == 0x05 || type == 0x0F || type == 0x85;
}

bool is_fat_type(unsigned char type)
{
    switch (type) {
    case 0x01: case 0x04: case 0x06: case 0x0B: case 0x0C: case 0x0E: // FAT12, FAT16, FAT32
    case 0x11: case 0x14: case 0x16: case 0x1B: case 0x1C: case 0x1E: // the same, hidden
    case 0xEF: // an EFI system partition
        return true;
    default:
        return false;
    }
}

// Microsoft basic data and EFI system partitions, as their GUIDs lie on disk.
bool is_fat_guid(const unsigned char* guid)
{
    static const unsigned char basic_data[16] = {0xA2, 0xA0, 0xD0, 0xEB, 0xE5, 0xB9, 0x33, 0x44,
                                                 0x87, 0xC0, 0x68, 0xB6, 0xB7, 0x26, 0x99, 0xC7};
    static const unsigned char efi_system[16] = {0x28, 0x73, 0x2A, 0xC1, 0x1F, 0xF8, 0xD2, 0x11,
                                                 0xBA, 0x4B, 0x00, 0xA0, 0xC9, 0x3E, 0xC9, 0x3B};
    return std::memcmp(guid, basic_data, 16) == 0 || std::memcmp(guid, efi_system, 16) == 0;
}

void add_entry(std::vector<partition_entry>& entries, std::int64_t start, std::int64_t end, bool active, bool fat_type)
{
    if (start > 0 && start < input_size && end > start)
        entries.push_back({start, end, active, fat_type});
}

// The entries of the GUID partition table whose header is at `header_at`;
// false when no sound header lies there.
bool read_gpt_at(std::int64_t header_at, std::int64_t table, std::vector<partition_entry>& entries)
{
    unsigned char header[SECTOR];
    if (header_at < 0 || wio_read_display(header_at, header, SECTOR, false) != SECTOR || std::memcmp(header, "EFI PART", 8) != 0)
        return false;
    const std::uint32_t header_size = le::get32(header + 12);
    const std::uint64_t array_lba = get64(header + 72);
    const std::uint32_t count = le::get32(header + 80);
    const std::uint32_t entry_size = le::get32(header + 84);
    if (header_size < 92 || header_size > SECTOR || entry_size < 128 || entry_size > MOST_GPT_ENTRY_SIZE || entry_size % 8 != 0 ||
        count == 0 || array_lba == 0 || array_lba > static_cast<std::uint64_t>(input_size / SECTOR))
        return false;
    const std::uint32_t listed = std::min(count, MOST_GPT_ENTRIES);
    std::vector<unsigned char> array(static_cast<std::size_t>(listed) * entry_size);
    const std::int64_t array_at = table + static_cast<std::int64_t>(array_lba) * SECTOR;
    const std::int64_t got = wio_read_display(array_at, array.data(), static_cast<std::uint32_t>(array.size()), false);
    if (got <= 0)
        return false;
    const std::int64_t whole = std::min<std::int64_t>(got, static_cast<std::int64_t>(array.size())) / entry_size;
    static const unsigned char unused[16] = {};
    for (std::int64_t i = 0; i < whole; ++i) {
        const unsigned char* e = array.data() + i * entry_size;
        if (std::memcmp(e, unused, sizeof unused) == 0)
            continue;
        const std::uint64_t first = get64(e + 32);
        const std::uint64_t last = get64(e + 40);
        // Counted from `table`: an entry must start inside the input, and
        // its end (which may lie past an image cut short) must be a byte
        // offset at all.
        if (first == 0 || last < first || table < 0 || table >= input_size ||
            first > static_cast<std::uint64_t>((input_size - table - 1) / SECTOR) ||
            last >= static_cast<std::uint64_t>((INT64_MAX - table) / SECTOR))
            continue;
        add_entry(entries, table + static_cast<std::int64_t>(first) * SECTOR, table + static_cast<std::int64_t>(last + 1) * SECTOR, false,
                  is_fat_guid(e));
    }
    return true;
}

} // namespace

bool may_hold_partition_table(const unsigned char* sector)
{
    mbr_t mbr;
    std::memcpy(&mbr, sector, sizeof mbr);
    if (mbr.signature() != 0xAA55)
        return false;
    return mbr.is_valid() || std::any_of(std::begin(mbr.entries), std::end(mbr.entries),
                                         [](const mbr_entry_t& e) { return e.type == PROTECTIVE_TYPE; });
}

std::vector<partition_entry> read_partition_table(const unsigned char* sector, std::int64_t table)
{
    std::vector<partition_entry> entries;
    mbr_t mbr;
    std::memcpy(&mbr, sector, sizeof mbr);
    if (mbr.signature() != 0xAA55)
        return entries;
    const bool protective = std::any_of(std::begin(mbr.entries), std::end(mbr.entries),
                                        [](const mbr_entry_t& e) { return e.type == PROTECTIVE_TYPE; });
    // The primary header follows the protective MBR; its copy ends the disk,
    // and so belongs to a table at the disk's start only.
    if (protective && (read_gpt_at(table + SECTOR, table, entries) || (table == 0 && read_gpt_at(input_size - SECTOR, table, entries)))) {
        std::sort(entries.begin(), entries.end(), [](const partition_entry& a, const partition_entry& b) { return a.start < b.start; });
        return entries;
    }
    if (!mbr.is_valid())
        return entries;
    for (const mbr_entry_t& entry : mbr.entries) {
        if (entry.type == 0 || entry.type == PROTECTIVE_TYPE || is_extended(entry.type) || entry.sector_count() == 0)
            continue;
        const std::int64_t start = table + static_cast<std::int64_t>(entry.first_sector()) * SECTOR;
        add_entry(entries, start, start + static_cast<std::int64_t>(entry.sector_count()) * SECTOR, entry.status == 0x80,
                  is_fat_type(entry.type));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const partition_entry& a, const partition_entry& b) { return a.start < b.start; });
    return entries;
}
