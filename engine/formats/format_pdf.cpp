/*
 * Recognises a PDF by its version text near the start and measures it by its last end-of-file
 * marker. find_digit_pattern searches the first 1,024 bytes for either version pattern: it finds
 * the literal prefix with memmem and checks the rest with matches_at, where '#' stands for a
 * digit. calc_pdf_size runs that test first, then scans from offset 1,024 for the last "%%EOF" and
 * counts up to two line-end bytes after it.
 */
#include "engine/formats/format_pdf.h"

#include <string.h> // memmem

#include <cstring>

namespace {

constexpr std::int64_t search_window = 1024;
constexpr std::int64_t eof_search_start = 1024;

bool matches_at(const unsigned char* at, const char* pattern, std::int64_t n)
{
    for (std::int64_t i = 0; i < n; ++i) {
        const char want = pattern[i];
        const unsigned char got = at[i];
        // '#' accepts '0' to '9'; every other pattern character must match exactly.
        if (want == '#' ? (got < '0' || got > '9') : got != static_cast<unsigned char>(want))
            return false;
    }
    return true;
}

// Looks for the literal start of `pattern` (up to its first '#') with memmem,
// then checks the rest of each hit; hits start below n minus the pattern's
// length.
bool find_pattern(const unsigned char* data, std::int64_t n, const char* pattern)
{
    const std::int64_t m = static_cast<std::int64_t>(std::strlen(pattern));
    if (m >= n)
        return false;
    // For "%PDF-#.#" the literal prefix is the 5 bytes "%PDF-".
    const std::int64_t prefix = static_cast<std::int64_t>(std::strcspn(pattern, "#"));
    const std::int64_t last = n - m; // offsets below this
    for (std::int64_t offset = 0; offset < last;) {
        const auto* hit = static_cast<const unsigned char*>(
            memmem(data + offset, static_cast<std::size_t>(last - 1 - offset + prefix), pattern,
                   static_cast<std::size_t>(prefix)));
        if (!hit)
            return false;
        if (matches_at(hit, pattern, m))
            return true;
        // One past the hit, so overlapping candidates are still tried.
        offset = hit - data + 1;
    }
    return false;
}

} // namespace

bool find_digit_pattern(const unsigned char* data, std::int64_t length)
{
    if (!data)
        return false;
    const std::int64_t n = length < search_window ? length : search_window;
    return find_pattern(data, n, "%PDF-#.#") || find_pattern(data, n, "%!PS-Adobe-#.# PDF-#.#");
}

std::int64_t calc_pdf_size(const unsigned char* data, std::size_t length)
{
    const std::int64_t len = static_cast<std::int64_t>(length);
    if (!find_digit_pattern(data, len))
        return -1;
    // Incremental updates append a body and a new "%%EOF" each: the file
    // ends at the last one.
    std::int64_t end = 0;
    // Each hit moves the search past it: markers ending at 5,005 and 90,005 leave `end` at 90,005.
    // Markers that begin before 1,024 are not counted.
    for (std::int64_t offset = eof_search_start; offset + 5 <= len;) {
        const auto* hit = static_cast<const unsigned char*>(
            memmem(data + offset, static_cast<std::size_t>(len - offset), "%%EOF", 5));
        if (!hit)
            break;
        end = hit - data + 5;
        offset = end;
    }
    // A PDF whose only markers, if any, lie before offset 1,024.
    if (end == 0)
        return 0;
    // Takes up to two bytes that are each '\r' or '\n', so "\r\n" adds 2 and a third line end is
    // left out.
    for (int i = 0; i < 2 && end < len && (data[end] == '\r' || data[end] == '\n'); ++i)
        ++end;
    return end;
}

constinit const file_format pdf_format = {
    .type = "PDF",
    .kind = format_kind::document,
    .header = find_digit_pattern,
    .exact_size = calc_pdf_size,
    .size_needs_whole_file = true,
    .max_size = USER_SIZE_LIMIT,
    .starts_anywhere = true,
};
