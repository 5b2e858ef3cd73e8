/*
 * Recognises Fujifilm RAF raw pictures by their leading text, with a fixed size limit that
 * format_max_size leaves unchanged.
 */
#include "engine/formats/format_raf.h"

#include "engine/formats/format_bytes.h"

bool is_raf_header(const unsigned char* data, std::int64_t length)
{
    return text_at(data, length, 0, "FUJIFILMCCD-RAW ");
}

namespace {
constexpr start_pair starts[] = {{0, 'F', 'U'}};
} // namespace

constinit const file_format raf_format = {
    .type = "RAF",
    .kind = format_kind::raw_picture,
    .header = is_raf_header,
    .max_size = 102400000,
    .starts = starts,
};
