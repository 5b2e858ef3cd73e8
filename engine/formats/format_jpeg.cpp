#include "engine/formats/format_jpeg.h"

#include "engine/formats/byte_source.h"
#include "engine/formats/format_bytes.h"
#include "engine/formats/jpeg_end_finder.h"

#include <cstring>
#include <vector>

namespace {

// The tables of a quantisation (DB) or Huffman (C4) segment whose body is
// `body` bytes from `data`, as far as the buffer holds them: each table's
// header byte in range and the tables filling the body exactly.
bool tables_fit(unsigned marker, const unsigned char* data, std::int64_t available, std::uint32_t body)
{
    std::int64_t at = 0;
    while (at < body) {
        if (at >= available)
            return true; // the rest lies past the buffer
        const unsigned kind = data[at] >> 4;
        const unsigned id = data[at] & 0x0F;
        if (kind > 1 || id > 3)
            return false;
        std::int64_t table;
        if (marker == 0xDB) {
            table = 1 + 64 * (kind + 1);
        } else {
            if (at + 17 > available)
                return true;
            int codes = 0;
            for (int i = 1; i <= 16; ++i)
                codes += data[at + i];
            if (codes == 0 || codes > 256)
                return false;
            table = 17 + codes;
        }
        at += table;
    }
    return at == body && body > 0;
}

} // namespace

bool is_jpeg_start(const unsigned char* data, std::int64_t length)
{
    if (!data || length < 4 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
        return false;
    const unsigned marker = data[3];
    if (marker == 0xE1)
        return true;
    if (marker == 0xE0)
        // The identifier with its NUL at offset 6, after the segment length.
        return bytes_at(data, length, 6, "JFIF", 5) || bytes_at(data, length, 6, "JFXX", 5);
    // Writers that leave out APP0 and APP1 start with a quantisation or
    // Huffman table, a comment or another application segment: taken only
    // when that first segment is sound and a marker follows it.
    if (marker != 0xDB && marker != 0xC4 && marker != 0xFE && (marker < 0xE2 || marker > 0xEF))
        return false;
    if (length < 6)
        return false;
    const std::uint32_t field = be::get16(data + 4);
    if (field < 2)
        return false;
    const std::int64_t next = 4 + static_cast<std::int64_t>(field);
    if (next + 1 < length && data[next] != 0xFF)
        return false;
    if (marker == 0xDB || marker == 0xC4)
        return tables_fit(marker, data + 6, length - 6, field - 2);
    return true;
}

std::int64_t calc_jpeg_size(const unsigned char* data, std::size_t length)
{
    // One rule for the end of a JPEG: the end finder the scan streams the
    // card through, given the whole buffer at once.
    const std::int64_t cap = LARGEST_FAT_FILE;
    const std::int64_t len = static_cast<std::int64_t>(length);
    jpeg_end_finder finder(cap);
    switch (finder.feed(data, 0, length)) {
    case jpeg_end_finder::status::end:
        return finder.size();
    case jpeg_end_finder::status::unknown:
        return finder.refuted(len) ? -1 : 0;
    case jpeg_end_finder::status::more:
        break;
    }
    // The data ended before the file did, unless its scan data ran on past
    // the largest JPEG kept without a marker.
    return finder.in_scan_data() && len > cap + 2 ? -1 : 0;
}

std::int64_t walk_jpeg_size(byte_source& file, std::int64_t limit)
{
    constexpr std::size_t piece = 256 * 1024;
    std::vector<unsigned char> bytes(piece);
    jpeg_end_finder finder(limit);
    for (std::int64_t at = 0;; at += piece) {
        const std::size_t n = file.read(at, bytes.data(), piece);
        // Pictures of the index that are not on the card leave the main one.
        if (n == 0)
            return finder.size_without_missing_pictures();
        switch (finder.feed(bytes.data(), 0, n)) {
        case jpeg_end_finder::status::end:
            return finder.size();
        case jpeg_end_finder::status::unknown:
            return 0;
        case jpeg_end_finder::status::more:
            break;
        }
        if (n < piece)
            return finder.size_without_missing_pictures();
    }
}

bool is_jpeg_content(const unsigned char* data, std::int64_t length)
{
    if (length < 4 || data[0] != 0xFF || data[1] != 0xD8 || data[2] != 0xFF)
        return false;
    const unsigned char marker = data[3];
    return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xDB || marker == 0xFE || marker == 0xC4;
}

namespace {
constexpr const char* other_names[] = {"JXX", "JPEG"};
constexpr start_pair starts[] = {{0, 0xFF, 0xD8}};
} // namespace

constinit const file_format jpeg_format = {
    .type = "JPG",
    .other_names = other_names,
    .kind = format_kind::jpeg_picture,
    .header = is_jpeg_start,
    .exact_size = calc_jpeg_size,
    .walk_size = walk_jpeg_size,
    .content_check = is_jpeg_content,
    .starts = starts,
};
