/*
 * Recognises Photoshop documents by a fixed thirteen-byte start at offset 0; the starts entry
 * holds its first two characters, and no size rule is given.
 */
#include "engine/formats/format_psd.h"

#include "engine/formats/format_bytes.h"

bool is_psd_header(const unsigned char* data, std::int64_t length)
{
    static const unsigned char start[13] = {0x38, 0x42, 0x50, 0x53, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    return bytes_at(data, length, 0, start, 13);
}

namespace {
constexpr start_pair starts[] = {{0, '8', 'B'}};
} // namespace

constinit const file_format psd_format = {
    .type = "PSD",
    .kind = format_kind::picture,
    .header = is_psd_header,
    .starts = starts,
};
