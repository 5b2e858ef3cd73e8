/*
 * Recognises PNG pictures by their eight-byte signature at offset 0; the starts entry repeats the
 * signature's first two bytes, and no size rule is given.
 */
#include "engine/formats/format_png.h"

#include "engine/formats/format_bytes.h"

bool is_png_header(const unsigned char* data, std::int64_t length)
{
    static const unsigned char signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    return bytes_at(data, length, 0, signature, 8);
}

namespace {
constexpr start_pair starts[] = {{0, 0x89, 'P'}};
} // namespace

constinit const file_format png_format = {
    .type = "PNG",
    .kind = format_kind::picture,
    .header = is_png_header,
    .starts = starts,
};
