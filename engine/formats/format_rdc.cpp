/*
 * Recognises Rollei RDC raw pictures by the maker's full text at offset 0; no size rule is given.
 */
#include "engine/formats/format_rdc.h"

#include "engine/formats/format_bytes.h"

bool is_rdc_header(const unsigned char* data, std::int64_t length)
{
    return text_at(data, length, 0, "DSC-Image <C> by Rollei Fototechnic, Braunschweig");
}

namespace {
constexpr start_pair starts[] = {{0, 'D', 'S'}};
} // namespace

constinit const file_format rdc_format = {
    .type = "RDC",
    .kind = format_kind::raw_picture,
    .header = is_rdc_header,
    .starts = starts,
};
