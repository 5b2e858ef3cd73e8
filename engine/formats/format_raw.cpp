/*
 * Recognises the RAW pictures that start with the text "MMMMRawT"; only the header test identifies
 * them, and no size rule is given.
 */
#include "engine/formats/format_raw.h"

#include "engine/formats/format_bytes.h"

bool is_raw_header(const unsigned char* data, std::int64_t length)
{
    return text_at(data, length, 0, "MMMMRawT");
}

namespace {
constexpr start_pair starts[] = {{0, 'M', 'M'}};
} // namespace

constinit const file_format raw_format = {
    .type = "RAW",
    .kind = format_kind::raw_picture,
    .header = is_raw_header,
    .starts = starts,
};
