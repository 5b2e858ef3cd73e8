/*
 * Recognises CRW by its byte-order mark and header length 26, and sizes it from the whole file.
 * The size search treats the four bytes before a candidate end as the offset of the root table,
 * measured from the header's end. It accepts the first candidate, searching back from the buffer's
 * end, whose table fits before it and whose heap entries end before the table.
 */
#include "engine/formats/format_crw.h"

#include "engine/formats/format_bytes.h"

namespace {

constexpr std::int64_t header_length = 26;
// Table entries examined in all before the search gives up: real files pass
// at the first candidates; this only bounds data built to defeat the search.
constexpr std::int64_t entry_budget = std::int64_t(1) << 24;

} // namespace

bool is_crw_header(const unsigned char* data, std::int64_t length)
{
    static const unsigned char little[6] = {0x49, 0x49, 0x1A, 0x00, 0x00, 0x00};
    static const unsigned char big[6] = {0x4D, 0x4D, 0x00, 0x00, 0x00, 0x1A};
    return bytes_at(data, length, 0, little, 6) || bytes_at(data, length, 0, big, 6);
}

std::int64_t calc_crw_size(const unsigned char* data, std::size_t length)
{
    if (!is_crw_header(data, static_cast<std::int64_t>(length)))
        return -1;
    const bool big = data[0] == 'M';
    auto get16 = [&](std::int64_t at) { return big ? be::get16(data + at) : le::get16(data + at); };
    auto get32 = [&](std::int64_t at) { return big ? be::get32(data + at) : le::get32(data + at); };

    std::int64_t budget = entry_budget;
    // p takes even positions from the end downward; for a length of 1001 it starts at 1000 - 4 =
    // 996.
    for (std::int64_t p = (static_cast<std::int64_t>(length) & ~std::int64_t(1)) - 4; p >= 27; p -= 2) {
        const std::int64_t v = get32(p);
        // t is the table's absolute position, since the stored offset counts from the end of the
        // 26-byte header.
        const std::int64_t t = v + header_length;
        if ((t & 1) || t + 2 > p)
            continue;
        const std::int64_t n = get16(t);
        // v + 28 + 10n equals t + 2 + 10n: the count and n 10-byte entries must end by p.
        if (n == 0 || v + 28 + 10 * n > p)
            continue;
        bool good = true;
        for (std::int64_t i = 0; i < n && good; ++i) {
            // Exhausting the budget returns 0 ("cannot tell"), not -1.
            if (--budget < 0)
                return 0;
            const std::int64_t e = t + 2 + 10 * i;
            const unsigned tag = get16(e);
            // A tag with the top bit set rejects the candidate; tags with 0x4000 set keep their
            // data in the entry, so they are not checked.
            if (tag & 0x8000) {
                good = false;
            } else if ((tag & 0xC000) == 0) {
                // Data in the heap: it must end before the table.
                const std::int64_t size = get32(e + 2);
                const std::int64_t offset = get32(e + 6);
                good = offset + size + header_length <= t;
            }
        }
        if (good)
            return p + 4;
    }
    // No position gave a consistent table.
    return -1;
}

namespace {
constexpr start_pair starts[] = {{0, 'I', 'I'}, {0, 'M', 'M'}};
} // namespace

constinit const file_format crw_format = {
    .type = "CRW",
    .kind = format_kind::raw_picture,
    .header = is_crw_header,
    .exact_size = calc_crw_size,
    .size_needs_whole_file = true,
    .uniform_run_after = 1024000,
    .holds_previews = true,
    .starts = starts,
};
