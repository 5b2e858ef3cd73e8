/*
 * Recognises DSS sound by an exact 16-byte match at offset 0 and registers that test in the format
 * table.
 */
#include "engine/formats/format_dss.h"

#include "engine/formats/format_bytes.h"

bool is_dss_header(const unsigned char* data, std::int64_t length)
{
    static const unsigned char header[16] = {0x02, 0x64, 0x73, 0x73, 0x01, 0x00, 0x01, 0x00,
                                             0x02, 0x00, 0x00, 0x00, 0x44, 0x53, 0x2D, 0x31};
    return bytes_at(data, length, 0, header, 16);
}

namespace {
// Its two bytes repeat the header's first two, so it agrees with is_dss_header.
constexpr start_pair starts[] = {{0, 0x02, 'd'}};
} // namespace

constinit const file_format dss_format = {
    .type = "DSS",
    .kind = format_kind::sound,
    .header = is_dss_header,
    .starts = starts,
};
