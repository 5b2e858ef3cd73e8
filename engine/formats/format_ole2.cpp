/*
 * Reads an OLE2 compound file held in memory and names its document kind. The constructor checks
 * the header and sector size, then follows the directory's sector chain through the FAT into
 * `directory`. decode_pps_tree walks the directory entries with an explicit work stack into the
 * flat `items` vector, so node() is only meaningful after it succeeds. find_doc_file_type uses
 * both: it compares the root entry's class identifier with the installer classes, then matches the
 * names of the entries under the root against known document stream names.
 */
#include "engine/formats/format_ole2.h"

#include "engine/formats/format_bytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr std::int64_t header_bytes = 512;
// The header's FAT sector slots, 4 bytes each from offset 76: 76 + 4 * 109 = 512, the end of the
// header.
constexpr int header_fat_sectors = 109;
// A 512-byte sector holds 4 directory entries, a 4,096-byte one 32.
constexpr int entry_bytes = 128;
// An empty sibling or child link; decode_pps_tree skips it instead of failing.
constexpr std::int32_t no_entry = -1;

// Root entry class identifiers (with the state bits) of installer databases
// and patches.
const unsigned char msi_class[2][20] = {
    {0x84, 0x10, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46, 0, 0, 0, 0},
    {0x86, 0x10, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46, 0, 0, 0, 0},
};

// Signed, so chain-end and free markers come out negative and sector_offset rejects them.
std::int32_t get_s32(const unsigned char* p) { return static_cast<std::int32_t>(le::get32(p)); }

} // namespace

// `length` is set even when the data is refused; `start` stays null on null data, fewer than 512
// bytes, or a sector size other than 512 or 4,096.
ole2_t::ole2_t(const unsigned char* data, std::size_t size) : length(static_cast<std::int64_t>(size))
{
    if (!data || length < header_bytes)
        return;
    // Version 3 files use 512-byte sectors, version 4 files 4,096.
    const unsigned shift = le::get16(data + 30) & 31u;
    // The mask keeps the shift below 32: a shift of 9 gives 512, 12 gives 4,096, and any other
    // value is refused below.
    const std::int64_t bytes = std::int64_t(1) << shift;
    if ((bytes != 512 && bytes != 4096) || length < bytes)
        return;
    sector_bytes = static_cast<std::int32_t>(bytes);
    start = data;
    end = data + size;
    // Needs `start` and `sector_bytes` set first.
    build_directory_chain();
}

std::int64_t ole2_t::sector_offset(std::int64_t n) const
{
    if (!start || n < 0)
        return -1;
    // With 512-byte sectors, sector 0 starts at 512 and sector 3 at 2,048; the whole sector must
    // fit inside the data.
    const std::int64_t offset = (n + 1) * sector_bytes;
    return offset + sector_bytes <= length ? offset : -1;
}

int ole2_t::next_block(int sector) const
{
    if (!start || sector < 0)
        return -1;
    const int per_sector = sector_bytes / 4;
    // With 512-byte sectors (128 entries per FAT sector), sector 300 lies in FAT sector 2, whose
    // number is read at offset 84, as entry 44 there. Only the 109 header slots are read, so
    // sectors from 13,952 on have no successor.
    const int k = sector / per_sector;
    if (k >= header_fat_sectors)
        return -1;
    const std::int64_t fat = sector_offset(get_s32(start + 76 + 4 * k));
    if (fat < 0)
        return -1;
    // May be any value, including negative markers; callers pass it through sector_offset, which
    // rejects what is not in the data.
    return get_s32(start + fat + 4 * (sector % per_sector));
}

void ole2_t::build_directory_chain()
{
    // A chain that comes back to a sector it holds loops: it ends there.
    std::vector<bool> seen(static_cast<std::size_t>(length / sector_bytes), false);
    // sector_offset is tested before `seen` is indexed: an accepted s satisfies (s + 2) *
    // sector_bytes <= length, so it is below the size of `seen`. The chain starts at the sector
    // number stored at offset 48.
    for (std::int32_t s = get_s32(start + 48); sector_offset(s) >= 0 && !seen[static_cast<std::size_t>(s)];
         s = next_block(s)) {
        seen[static_cast<std::size_t>(s)] = true;
        directory.push_back(s);
    }
}

const unsigned char* ole2_t::get_pps(int index) const
{
    if (!start || index < 0)
        return nullptr;
    const int per_sector = sector_bytes / entry_bytes;
    // With 4 entries per sector, entry 9 is the second slot (offset 128) of directory[2].
    const std::size_t k = static_cast<std::size_t>(index / per_sector);
    if (k >= directory.size())
        return nullptr;
    // Every sector in `directory` passed sector_offset, so this offset is never -1.
    return start + sector_offset(directory[k]) + (index % per_sector) * entry_bytes;
}

bool ole2_t::decode_pps_tree()
{
    // Each call starts over; items[0] is a holder with index -1 that receives entry 0's node.
    items.assign(1, ppsitem_t{});
    root = 0;
    if (!start)
        return false;
    // Every entry slot in the chained directory sectors; an index at or past this count fails the
    // decode.
    const std::int64_t entries = static_cast<std::int64_t>(directory.size()) * (sector_bytes / entry_bytes);
    std::vector<bool> visited(static_cast<std::size_t>(entries), false);
    // Work in the order a recursive walk takes: an entry, its child subtree
    // (into its own node), then its left and right siblings (into the node
    // that holds it).
    std::vector<std::pair<std::int32_t, std::size_t>> work{{0, root}};
    while (!work.empty()) {
        const auto [index, holder] = work.back();
        work.pop_back();
        if (index == no_entry)
            continue;
        // A second visit means a loop or a shared entry, and fails the whole decode.
        if (index < 0 || index >= entries || visited[static_cast<std::size_t>(index)])
            return false;
        visited[static_cast<std::size_t>(index)] = true;
        const unsigned char* entry = get_pps(index);
        if (!entry)
            return false;
        items.push_back(ppsitem_t{index, {}});
        // Nodes are linked by position, which stays valid as `items` grows.
        const std::size_t node = items.size() - 1;
        items[holder].children.push_back(node);
        // Pushed in reverse of the pop order: the child at 76 is taken first, then the sibling at
        // 68, then the one at 72. Siblings join the current holder; the child starts under the new
        // node.
        work.emplace_back(get_s32(entry + 72), holder);
        work.emplace_back(get_s32(entry + 68), holder);
        work.emplace_back(get_s32(entry + 76), node);
    }
    return true;
}

const char* find_doc_file_type(const unsigned char* data, std::size_t length)
{
    ole2_t doc(data, length);
    if (!doc.usable() || !doc.decode_pps_tree())
        return "BAD";
    const unsigned char* root_entry = doc.get_pps(0);
    if (!root_entry || doc.node(doc.root).children.empty())
        return "BAD";
    // The 20 bytes at offset 80 include the state bits; either installer class gives "MSI" before
    // any name is checked.
    if (std::memcmp(root_entry + 80, msi_class[0], 20) == 0 || std::memcmp(root_entry + 80, msi_class[1], 20) == 0)
        return "MSI";
    // Entry 0's node; its children are the entries of its child subtree, in walk order.
    const ppsitem_t& root_node = doc.node(doc.node(doc.root).children.front());
    for (std::size_t position : root_node.children) {
        const unsigned char* entry = doc.get_pps(doc.node(position).index);
        if (!entry)
            return "BAD";
        // The name field holds 32 UTF-16 units; the length counts bytes.
        const int units = std::min(le::get16(entry + 64) / 2, 32);
        char name[33];
        int n = 0;
        // Keeps only the low byte of each unit, which is enough for the ASCII names compared
        // below.
        while (n < units && entry[2 * n] != 0) {
            name[n] = static_cast<char>(entry[2 * n]);
            ++n;
        }
        name[n] = 0;
        if (std::strcmp(name, "WordDocument") == 0)
            return "DOC";
        // Excel 97 and later name the stream "Workbook".
        if (std::strcmp(name, "WorkBook") == 0 || std::strcmp(name, "Workbook") == 0 || std::strcmp(name, "Book") == 0)
            return "XLS";
        if (std::strcmp(name, "PowerPoint Document") == 0)
            return "PPT";
        if (std::strcmp(name, "VisioDocument") == 0)
            return "VSD";
    }
    // A readable compound file whose entries match none of the names.
    return "OLE";
}

const char compound_doc_type[3] = {'\xD0', '\x0C', '\0'};

bool is_compound_doc_type(const char* type)
{
    // Byte by byte: a shorter text ends at its NUL before the next is read.
    return type && type[0] == compound_doc_type[0] && type[1] == compound_doc_type[1] && type[2] == 0;
}

bool is_ole2_header(const unsigned char* data, std::int64_t length)
{
    static const unsigned char header[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    return bytes_at(data, length, 0, header, 8);
}

namespace {
constexpr start_pair starts[] = {{0, 0xD0, 0xCF}};
} // namespace

// Typed as compound_doc_type until find_doc_file_type names the kind; format_max_size maps
// USER_SIZE_LIMIT to max_file_size.
constinit const file_format ole2_format = {
    .type = compound_doc_type,
    .kind = format_kind::document,
    .header = is_ole2_header,
    .max_size = USER_SIZE_LIMIT,
    .starts = starts,
};

// No header test: these entries give only the type, kind and size limit of the kinds found by
// name.
constinit const file_format ole2_document_formats[4] = {
    {.type = "DOC", .kind = format_kind::document, .max_size = USER_SIZE_LIMIT},
    {.type = "XLS", .kind = format_kind::document, .max_size = USER_SIZE_LIMIT},
    {.type = "PPT", .kind = format_kind::document, .max_size = USER_SIZE_LIMIT},
    {.type = "VSD", .kind = format_kind::document, .max_size = USER_SIZE_LIMIT},
};
