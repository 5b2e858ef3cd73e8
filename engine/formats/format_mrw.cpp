/*
 * Recognises MRW raw pictures by a four-byte match at offset 0 and registers that test as a raw
 * picture format.
 */
#include "engine/formats/format_mrw.h"

#include "engine/formats/format_bytes.h"

bool is_mrw_header(const unsigned char* data, std::int64_t length)
{
    static const unsigned char start[4] = {0x00, 0x4D, 0x52, 0x4D};
    return bytes_at(data, length, 0, start, 4);
}

namespace {
// Its two bytes match the header's first two.
constexpr start_pair starts[] = {{0, 0x00, 'M'}};
} // namespace

constinit const file_format mrw_format = {
    .type = "MRW",
    .kind = format_kind::raw_picture,
    .header = is_mrw_header,
    .starts = starts,
};
