/*
 * Recognises GIF pictures by either six-byte signature at offset 0, registered as a picture
 * format.
 */
#include "engine/formats/format_gif.h"

#include "engine/formats/format_bytes.h"

bool is_gif_header(const unsigned char* data, std::int64_t length)
{
    return text_at(data, length, 0, "GIF87a") || text_at(data, length, 0, "GIF89a");
}

namespace {
// Both signatures begin with these two letters.
constexpr start_pair starts[] = {{0, 'G', 'I'}};
} // namespace

constinit const file_format gif_format = {
    .type = "GIF",
    .kind = format_kind::picture,
    .header = is_gif_header,
    .starts = starts,
};
