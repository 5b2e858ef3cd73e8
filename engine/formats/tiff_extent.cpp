/*
 * Finds how far a TIFF file reaches by walking its directories and taking the largest byte end
 * anything in them points at. tiff_data_extent walks bytes already in memory, using reader for
 * byte-order-aware numbers and entry lists, and answers 0 for any malformed structure or an extent
 * past the cap. walk_tiff_size feeds it the start of a byte_source and keeps the extent only when
 * the source reaches that far.
 */
#include "engine/formats/tiff_extent.h"

#include "engine/formats/byte_source.h"
#include "engine/formats/tiff_reader.h"

#include <algorithm>
#include <set>
#include <vector>

namespace {

constexpr std::uint16_t strip_offsets = 0x111;
constexpr std::uint16_t strip_byte_counts = 0x117;
constexpr std::uint16_t tile_offsets = 0x144;
constexpr std::uint16_t tile_byte_counts = 0x145;
constexpr std::uint16_t sub_ifds = 0x14A;
constexpr std::uint16_t jpeg_offset = 0x201;
constexpr std::uint16_t jpeg_length = 0x202;
constexpr std::uint16_t exif_ifd = 0x8769;
// No real picture has more entries in one directory or more strips.
constexpr std::uint32_t max_entries = 4096;
constexpr std::uint32_t max_list = 1 << 20;

struct reader {
    const unsigned char* data;
    std::int64_t len;
    bool big_endian;

    std::uint32_t u16(std::int64_t at) const
    {
        const unsigned char* p = data + at;
        return big_endian ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
    }
    std::uint32_t u32(std::int64_t at) const
    {
        const unsigned char* p = data + at;
        return big_endian ? (std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3])
                          : (std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0]);
    }
    // The numbers of a SHORT or LONG (or IFD) list; false when it lies past
    // the data or has another type.
    bool list(const tiff_entry_t& entry, std::int64_t entry_at, std::vector<std::uint32_t>& out) const
    {
        out.clear();
        const int size = entry.type == 3 ? 2 : (entry.type == 4 || entry.type == 13) ? 4 : 0;
        if (size == 0 || entry.count > max_list)
            return false;
        const std::int64_t bytes = static_cast<std::int64_t>(size) * entry.count;
        // Up to 4 bytes sit inline in the entry's value field, 8 bytes into the entry: two SHORTs
        // (4 bytes) are read there, three (6 bytes) at the offset entry.value gives.
        const std::int64_t at = bytes <= 4 ? entry_at + 8 : static_cast<std::int64_t>(entry.value);
        if (at < 0 || at + bytes > len)
            return false;
        for (std::uint32_t i = 0; i < entry.count; ++i)
            out.push_back(size == 2 ? u16(at + 2 * i) : u32(at + 4 * i));
        return true;
    }
};

} // namespace

std::int64_t tiff_data_extent(const unsigned char* data, std::int64_t len, std::int64_t cap)
{
    tiff_header_t header;
    const tiff_byte_order_t order = load_tiff_header(data, static_cast<std::size_t>(std::max<std::int64_t>(len, 0)), &header);
    if (order == TIFF_NO_HEADER)
        return 0;
    const reader r{data, len, order == TIFF_BIG_ENDIAN};
    std::int64_t extent = 8;
    // Directories still to visit, used as a stack: the next directory of the chain and any sub or
    // EXIF directories are pushed and walked in turn; visited keeps a looping pointer from walking
    // one twice.
    std::vector<std::uint32_t> pending{header.first_ifd};
    std::set<std::uint32_t> visited;
    std::vector<std::uint32_t> offsets, counts, list;
    std::int64_t budget = TIFF_WALK_BUDGET;
    while (!pending.empty()) {
        const std::uint32_t ifd = pending.back();
        pending.pop_back();
        if (ifd == 0 || !visited.insert(ifd).second)
            continue;
        // A directory can't overlap the 8-byte header or start past the data.
        if (ifd < 8 || static_cast<std::int64_t>(ifd) + 2 > len)
            return 0;
        const std::uint32_t entries = r.u16(ifd);
        const std::int64_t after = static_cast<std::int64_t>(ifd) + 2 + 12 * static_cast<std::int64_t>(entries);
        // budget caps the entries read over all directories, plus one per directory, so a long or
        // looping chain ends the walk with 0.
        if (entries == 0 || entries > max_entries || after + 4 > len || (budget -= entries + 1) < 0)
            return 0;
        // Example: a directory at 8 with 10 entries ends its entries at 8+2+120 = 130 and its next
        // pointer at 134.
        extent = std::max(extent, after + 4);
        std::int64_t jpeg_at = -1;
        std::int64_t jpeg_bytes = 0;
        offsets.clear();
        counts.clear();
        for (std::uint32_t i = 0; i < entries; ++i) {
            const std::int64_t at = static_cast<std::int64_t>(ifd) + 2 + 12 * static_cast<std::int64_t>(i);
            const unsigned char* cursor = data + at;
            tiff_entry_t entry;
            if (!read_tiff_entry(&cursor, data + len, &entry, r.big_endian))
                return 0;
            const std::int64_t bytes = static_cast<std::int64_t>(tiff_type_size(entry.type)) * entry.count;
            // Values over 4 bytes lie elsewhere and stretch the extent to their end.
            if (bytes > 4)
                extent = std::max(extent, static_cast<std::int64_t>(entry.value) + bytes);
            switch (entry.tag) {
            case strip_offsets:
            case tile_offsets:
                if (!r.list(entry, at, offsets))
                    return 0;
                break;
            case strip_byte_counts:
            case tile_byte_counts:
                if (!r.list(entry, at, counts))
                    return 0;
                break;
            case jpeg_offset:
                jpeg_at = entry.value;
                break;
            case jpeg_length:
                jpeg_bytes = entry.value;
                break;
            case sub_ifds:
            case exif_ifd:
                if (!r.list(entry, at, list))
                    return 0;
                pending.insert(pending.end(), list.begin(), list.end());
                break;
            default:
                break;
            }
        }
        // Each strip or tile needs its count; the extent grows to the furthest offset plus count.
        if (offsets.size() != counts.size())
            return 0;
        for (std::size_t i = 0; i < offsets.size(); ++i)
            extent = std::max(extent, static_cast<std::int64_t>(offsets[i]) + counts[i]);
        if (jpeg_at >= 0)
            extent = std::max(extent, jpeg_at + jpeg_bytes);
        // The next-directory pointer; 0 ends the chain at the top of the loop.
        pending.push_back(r.u32(after));
        if (extent > cap)
            return 0;
    }
    return extent;
}

std::int64_t walk_tiff_size(byte_source& file, std::int64_t limit)
{
    // Only these first 256 KiB are walked, so a directory or list lying further in makes the
    // answer 0.
    constexpr std::size_t head_bytes = 256 * 1024;
    std::vector<unsigned char> head(head_bytes);
    const std::size_t n = file.read(0, head.data(), head.size());
    const std::int64_t extent = tiff_data_extent(head.data(), static_cast<std::int64_t>(n), limit);
    // A found extent counts only when the source reaches it; otherwise the answer is 0.
    return extent > 0 && file.reaches(extent) ? extent : 0;
}
