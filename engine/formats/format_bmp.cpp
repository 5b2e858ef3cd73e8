/*
 * Recognises Windows bitmaps by range checks on the little-endian fields of the first 26 bytes.
 */
#include "engine/formats/format_bmp.h"

#include "engine/formats/format_bytes.h"

namespace {

// Fails when the 4-byte field runs past length, so a short buffer never passes the header test.
bool field(const unsigned char* data, std::int64_t length, std::int64_t offset, std::uint32_t* value)
{
    if (offset + 4 > length)
        return false;
    *value = le::get32(data + offset);
    return true;
}

} // namespace

bool is_bmp_header(const unsigned char* data, std::int64_t length)
{
    if (!text_at(data, length, 0, "BM"))
        return false;
    std::uint32_t file_size, reserved, pixels, header, width, height;
    // Each comparison runs only after its field was read. The pixel offset must be at least 54 and
    // below the claimed file size.
    return field(data, length, 2, &file_size) && file_size < 40960000u && field(data, length, 6, &reserved) &&
           reserved == 0 && field(data, length, 10, &pixels) && pixels > 53 && pixels < file_size &&
           field(data, length, 14, &header) && header >= 12 && header <= 256 && field(data, length, 18, &width) &&
           width >= 1 && width <= 10000 && field(data, length, 22, &height) && height >= 1 && height <= 10000;
}

namespace {
constexpr start_pair starts[] = {{0, 'B', 'M'}};
} // namespace

constinit const file_format bmp_format = {
    .type = "BMP",
    .kind = format_kind::picture,
    .header = is_bmp_header,
    .starts = starts,
};
