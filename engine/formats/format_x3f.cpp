#include "engine/formats/format_x3f.h"

#include "engine/formats/format_bytes.h"

namespace {

// Property sections lie behind the picture data: the search starts past the
// size of the smallest pictures.
constexpr std::int64_t search_start = 4096000;

} // namespace

bool is_x3f_header(const unsigned char* data, std::int64_t length)
{
    static const unsigned char start[8] = {0x46, 0x4F, 0x56, 0x62, 0x01, 0x00, 0x02, 0x00};
    return bytes_at(data, length, 0, start, 8);
}

std::int64_t calc_x3f_size(const unsigned char* data, std::size_t length)
{
    const std::int64_t len = static_cast<std::int64_t>(length);
    if (!is_x3f_header(data, len))
        return -1;
    // The word after "PROP" must be in the data too.
    for (std::int64_t offset = search_start; offset + 8 <= len; offset += 4) {
        if (data[offset] != 'P' || !text_at(data, len, offset, "PROP"))
            continue;
        const std::int64_t d = le::get32(data + offset + 4);
        if (d % 4 == 0 && d < offset && text_at(data, len, d, "SECd"))
            return offset + 8;
    }
    return 0;
}

namespace {
constexpr start_pair starts[] = {{0, 'F', 'O'}};
} // namespace

constinit const file_format x3f_format = {
    .type = "X3F",
    .kind = format_kind::raw_picture,
    .header = is_x3f_header,
    .exact_size = calc_x3f_size,
    .size_needs_whole_file = true,
    .uniform_run_after = 4096000,
    .holds_previews = true,
    .starts = starts,
};
