#include "engine/recovery/scan_stretch.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/io/device_io.h"
#include "engine/fat/read_range.h"
#include "engine/fat/directory_parser.h"
#include "engine/core/engine_utils.h"
#include "engine/formats/file_types.h"
#include "engine/formats/format_table.h"
#include "engine/core/shared_state.h"
#include "engine/fat/volume_state.h"

#include <algorithm>
#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace {

// Each stretch is typed a piece at a time, while the piece is in the core's
// own cache.
constexpr std::uint32_t SCAN_PIECE = 256 * 1024;

// The scan's quick test: the pairs of bytes the formats of the table start
// with (format_table.h), one bit per pair for each offset into a sector,
// the first two bytes looked at first.
class pair_set {
public:
    void add(unsigned pair) { bits[pair >> 6] |= std::uint64_t(1) << (pair & 63); }
    bool has(unsigned pair) const { return (bits[pair >> 6] >> (pair & 63)) & 1; }

private:
    std::array<std::uint64_t, 65536 / 64> bits{};
};

struct start_index {
    std::uint8_t offset;
    pair_set pairs;
};

std::vector<start_index> make_start_index()
{
    std::vector<start_index> index;
    for (const file_format* format : file_formats()) {
        for (const start_pair& start : format->starts) {
            auto at = std::find_if(index.begin(), index.end(),
                                   [&](const start_index& i) { return i.offset == start.offset; });
            if (at == index.end())
                at = index.insert(std::upper_bound(index.begin(), index.end(), start.offset,
                                                   [](std::uint8_t o, const start_index& i) { return o < i.offset; }),
                                  start_index{start.offset, {}});
            const unsigned high = static_cast<unsigned>(start.first) << 8;
            if (start.second < 0) {
                for (unsigned low = 0; low < 256; ++low)
                    at->pairs.add(high | low);
            } else {
                at->pairs.add(high | static_cast<std::uint8_t>(start.second));
            }
        }
    }
    return index;
}

// Built once before main: the table's entries are constants.
const std::vector<start_index> start_indexes = make_start_index();
const start_index* const first_bytes =
    !start_indexes.empty() && start_indexes.front().offset == 0 ? &start_indexes.front() : nullptr;

// Two-byte pairs looked for in every byte of every cluster, 64 bytes at a
// time: a '%' followed by 'P' or '!' (where a PDF text may start: random data
// holds one in 32 KB), and an FF followed by neither 00 nor FF (where a JPEG
// marker may stand: in a picture's scan data an FF is always followed by 00,
// so pictures hold few). Offsets p in [from, to - 1): data[p + 1] is read.
bool pdf_text_at(const unsigned char* p)
{
    return std::memcmp(p, "%PDF-", 5) == 0 || std::memcmp(p, "%!PS-", 5) == 0;
}

void find_pairs(const unsigned char* data, std::uint32_t from, std::uint32_t to, std::vector<std::uint32_t>& pdf,
                std::vector<std::uint32_t>& jpeg)
{
    std::uint32_t at = from;
#if defined(__SSE2__)
    const __m128i percent = _mm_set1_epi8('%');
    const __m128i letter_p = _mm_set1_epi8('P');
    const __m128i bang = _mm_set1_epi8('!');
    const __m128i ff = _mm_set1_epi8(static_cast<char>(0xFF));
    const __m128i zero = _mm_setzero_si128();
    struct hits_t {
        __m128i pdf;
        __m128i jpeg;
    };
    const auto pairs = [&](const unsigned char* p) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        return hits_t{_mm_and_si128(_mm_cmpeq_epi8(first, percent),
                                    _mm_or_si128(_mm_cmpeq_epi8(second, letter_p), _mm_cmpeq_epi8(second, bang))),
                      _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(second, zero), _mm_cmpeq_epi8(second, ff)),
                                       _mm_cmpeq_epi8(first, ff))};
    };
    // Each block reads one byte past itself.
    for (; at + 65 <= to; at += 64) {
        const hits_t parts[4] = {pairs(data + at), pairs(data + at + 16), pairs(data + at + 32), pairs(data + at + 48)};
        const __m128i any = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(parts[0].pdf, parts[0].jpeg), _mm_or_si128(parts[1].pdf, parts[1].jpeg)),
            _mm_or_si128(_mm_or_si128(parts[2].pdf, parts[2].jpeg), _mm_or_si128(parts[3].pdf, parts[3].jpeg)));
        if (_mm_movemask_epi8(any) == 0)
            continue;
        for (std::uint32_t k = 0; k < 4; ++k) {
            for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(parts[k].pdf)); mask; mask &= mask - 1)
                pdf.push_back(at + 16 * k + static_cast<std::uint32_t>(__builtin_ctz(mask)));
            for (unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(parts[k].jpeg)); mask; mask &= mask - 1)
                jpeg.push_back(at + 16 * k + static_cast<std::uint32_t>(__builtin_ctz(mask)));
        }
    }
#endif
    for (; at + 1 < to; ++at) {
        const unsigned char c = data[at];
        const unsigned char next = data[at + 1];
        if (c == '%' && (next == 'P' || next == '!'))
            pdf.push_back(at);
        else if (c == 0xFF && next != 0x00 && next != 0xFF)
            jpeg.push_back(at);
    }
}

// Directory data begins with plausible entries: at least half of the first
// eight before an end mark. Random data almost never passes; a directory
// that parse_dir_entries accepts practically always does.
bool may_be_directory(const unsigned char* data, std::uint32_t length)
{
    if (length < 8 * 32 || data[0] == 0)
        return false;
    int considered = 0;
    int plausible = 0;
    for (int i = 0; i < 8; ++i) {
        const unsigned char* e = data + i * 32;
        if (e[0] == 0)
            break;
        ++considered;
        const unsigned char attr = e[11];
        if (attr == ATTR_LONG_NAME) {
            ++plausible;
            continue;
        }
        bool name_ok = (attr & 0xC0) == 0;
        for (int j = 0; j < 11 && name_ok; ++j)
            name_ok = e[j] >= 0x20;
        plausible += name_ok ? 1 : 0;
    }
    return 2 * plausible >= considered;
}

std::size_t read_error_count()
{
    enter_critical_section(cache_section);
    const std::size_t n = read_error_sectors.size();
    leave_critical_section(cache_section);
    return n;
}

// Types the clusters [from, to) of a read whose bytes up to `to` are in.
void type_clusters(scan_stretch_t& stretch, std::uint32_t from, std::uint32_t to, bool table_types, bool directories,
                   std::size_t& pdf_at)
{
    const std::uint32_t sectors = cluster_size / 512;
    for (std::uint32_t i = from; i < to; ++i) {
        const std::uint32_t base = i * cluster_size;
        const unsigned char* data = stretch.data.data() + base;
        if (is_uniform(data, static_cast<int>(cluster_size))) {
            stretch.uniform.push_back(i);
            continue;
        }
        // The PDF texts lying wholly in this cluster.
        std::uint32_t texts[8];
        std::uint32_t text_count = 0;
        bool more_texts = false;
        for (; pdf_at < stretch.pdf_pairs.size() && stretch.pdf_pairs[pdf_at] < base + cluster_size; ++pdf_at) {
            const std::uint32_t p = stretch.pdf_pairs[pdf_at];
            if (p < base || p - base + 5 > cluster_size || !pdf_text_at(stretch.data.data() + p))
                continue;
            if (text_count < 8)
                texts[text_count++] = p - base;
            else
                more_texts = true;
        }
        std::uint32_t text = 0;
        for (std::uint32_t s = 0; s < sectors; ++s) {
            const unsigned char* sector = data + s * 512;
            const std::int64_t length = cluster_size - s * 512;
            while (text < text_count && texts[text] < s * 512)
                ++text;
            const bool pdf_near = more_texts || (text < text_count && texts[text] < s * 512 + 1024);
            if (!table_types && !pdf_near && !may_start_file(sector, length))
                continue;
            if (const char* type = get_file_type(sector, static_cast<int>(length)))
                stretch.headers.push_back({i, s, type});
        }
        if (directories && may_be_directory(data, cluster_size))
            stretch.directories.push_back(i);
    }
}

} // namespace

page_buffer::~page_buffer()
{
    std::free(bytes_);
}

bool page_buffer::reserve(std::size_t n)
{
    if (n <= size_)
        return true;
    constexpr std::size_t page = 2 * 1024 * 1024;
    const std::size_t rounded = (n + page - 1) / page * page;
    void* fresh = std::aligned_alloc(page, rounded);
    if (!fresh)
        return false;
    madvise(fresh, rounded, MADV_HUGEPAGE); // a hint: small pages work too
    std::free(bytes_);
    bytes_ = static_cast<unsigned char*>(fresh);
    size_ = rounded;
    return true;
}

std::uint32_t scan_stretch_t::length() const
{
    return count * cluster_size;
}

void read_stretch(scan_stretch_t& stretch)
{
    const std::size_t errors_before = read_error_count();
    wio_read_concurrent(calc_cluster_pos(stretch.first), stretch.data.data(), stretch.length(), true,
                        &stretch.hand_over);
    stretch.read_error = read_error_count() != errors_before;
}

void type_stretch(scan_stretch_t& stretch, bool table_types, bool directories)
{
    if (stretch.hand_over) {
        wio_hand_to_cache(calc_cluster_pos(stretch.first), stretch.data.data(), stretch.length());
        stretch.hand_over = false;
    }
    stretch.uniform.clear();
    stretch.headers.clear();
    stretch.directories.clear();
    stretch.jpeg_marks.clear();
    stretch.pdf_pairs.clear();
    const std::uint32_t length = stretch.length();
    const std::uint32_t piece = std::max<std::uint32_t>(1, SCAN_PIECE / cluster_size) * cluster_size;
    std::uint32_t paired = 0; // pairs are known for offsets below this
    std::size_t pdf_at = 0;
    for (std::uint32_t at = 0; at < length; at += piece) {
        const std::uint32_t n = std::min(piece, length - at);
        find_pairs(stretch.data.data(), paired, at + n, stretch.pdf_pairs, stretch.jpeg_marks);
        paired = at + n - 1;
        type_clusters(stretch, at / cluster_size, (at + n) / cluster_size, table_types, directories, pdf_at);
    }
}

void read_and_type(scan_stretch_t& stretch, bool table_types, bool directories)
{
    read_stretch(stretch);
    type_stretch(stretch, table_types, directories);
}

bool may_start_file(const unsigned char* sector, std::int64_t length)
{
    if (length < 2)
        return false;
    // Most formats are told by their first two bytes.
    if (first_bytes && first_bytes->pairs.has(static_cast<unsigned>(sector[0]) << 8 | sector[1]))
        return true;
    for (const start_index& at : start_indexes) {
        if (at.offset == 0)
            continue;
        if (length < at.offset + 2)
            return false;
        if (at.pairs.has(static_cast<unsigned>(sector[at.offset]) << 8 | sector[at.offset + 1]))
            return true;
    }
    return false;
}
