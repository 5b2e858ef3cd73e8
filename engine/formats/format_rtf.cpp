/*
 * Recognises Rich Text Format documents by their opening text, with the user's size limit.
 */
#include "engine/formats/format_rtf.h"

#include "engine/formats/format_bytes.h"

bool is_rtf_header(const unsigned char* data, std::int64_t length)
{
    return text_at(data, length, 0, "{\\rtf1\\");
}

namespace {
constexpr start_pair starts[] = {{0, '{', '\\'}};
} // namespace

constinit const file_format rtf_format = {
    .type = "RTF",
    .kind = format_kind::document,
    .header = is_rtf_header,
    .max_size = USER_SIZE_LIMIT,
    .starts = starts,
};
