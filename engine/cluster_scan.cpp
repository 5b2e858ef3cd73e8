#include "engine/cluster_scan.h"

#include "engine/cluster_iterator.h"

#include "engine/cluster_geometry.h"
#include "engine/device_io.h"
#include "engine/directory_parser.h"
#include "engine/engine_messages.h"
#include "platform/pause_gate.h"
#include "engine/fat_chain_check.h"
#include "engine/fat_tables.h"
#include "engine/file_types.h"
#include "engine/header_table.h"
#include "engine/lost_entries.h"
#include "engine/signatures.h"
#include "engine/undelete.h"
#include "engine/volume_state.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstring>
#include <future>
#include <vector>

namespace {

// Bytes read at once: large enough that the device streams.
constexpr std::uint32_t SCAN_READ = 4 * 1024 * 1024;

// The first two bytes of the built-in headers (MOV and MTS are told by the
// bytes from offset 4): RAW, TIFF and its raw kinds, CRW, MP3, OLE2, RTF,
// PNG, BMP, JPEG, GIF, RIFF, DSS, ASF, MPEG, MRW, RAF, X3F, RDC, PSD.
const std::vector<bool> header_starts = [] {
    std::vector<bool> table(65536, false);
    static const unsigned char pairs[][2] = {
        {'M', 'M'}, {'I', 'I'}, {'I', 'D'}, {0xD0, 0xCF}, {'{', '\\'}, {0x89, 'P'}, {'B', 'M'}, {0xFF, 0xD8},
        {'G', 'I'}, {'R', 'I'}, {0x02, 'd'}, {0x30, 0x26}, {0x00, 0x00}, {0x00, 'M'}, {'F', 'U'}, {'F', 'O'},
        {'D', 'S'}, {'8', 'B'}};
    for (const auto& pair : pairs)
        table[static_cast<std::size_t>(pair[0]) << 8 | pair[1]] = true;
    return table;
}();

// PDF texts ("%PDF-", "%!PS-") start somewhere in the first 1,024 bytes of
// the sector typed: their positions in the cluster, found once. Random data
// holds a '%' every 256 bytes, so sixteen bytes are compared at a time.
bool pdf_text_at(const unsigned char* p)
{
    return std::memcmp(p, "%PDF-", 5) == 0 || std::memcmp(p, "%!PS-", 5) == 0;
}

void pdf_marks(const unsigned char* data, std::uint32_t length, std::vector<std::uint32_t>& marks)
{
    marks.clear();
    if (length < 5)
        return;
    const std::uint32_t last = length - 5; // a text starts at or before this
    std::uint32_t at = 0;
#if defined(__SSE2__)
    const __m128i percent = _mm_set1_epi8('%');
    for (; at + 16 <= length; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, percent)));
        while (mask) {
            const std::uint32_t i = at + static_cast<std::uint32_t>(__builtin_ctz(mask));
            if (i <= last && pdf_text_at(data + i))
                marks.push_back(i);
            mask &= mask - 1;
        }
    }
#endif
    for (; at <= last; ++at)
        if (data[at] == '%' && pdf_text_at(data + at))
            marks.push_back(at);
}

bool pdf_near(const std::vector<std::uint32_t>& marks, std::uint32_t sector_start)
{
    for (const std::uint32_t m : marks)
        if (m >= sector_start && m < sector_start + 1024)
            return true;
    return false;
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

// One stretch of clusters read at once.
struct scan_read_t {
    std::int64_t first = 0;
    std::uint32_t count = 0;
    std::vector<unsigned char> data;
};

int found_directory(dir_t& found, std::int32_t cluster, const unsigned char* data)
{
    dir_entry_map entries;
    if (!is_dir_cluster(cluster, data, &entries, false))
        return 0;
    ++nf_dirs;
    int added = 0;
    for (auto& [first, entry] : entries) {
        if (cancelled())
            break;
        const int check = check_direntry(entry, true);
        if (check < 0 || (!entry.is_directory() && entry.size() > 0 && entry.size() <= cluster_size)) {
            note_lost_entry(entry);
            continue;
        }
        lfn_t copy = entry;
        added += add_found_entry(found, copy, check);
    }
    return added;
}

} // namespace

bool may_start_file(const unsigned char* sector, std::int64_t length)
{
    if (length < 2)
        return false;
    if (header_starts[static_cast<std::size_t>(sector[0]) << 8 | sector[1]])
        return true;
    if (length < 8)
        return false;
    const unsigned char* atom = sector + 4;
    if ((atom[0] == 'f' && atom[1] == 't') || (atom[0] == 'm' && (atom[1] == 'd' || atom[1] == 'o')) ||
        (atom[0] == 'p' && atom[1] == 'n') || (atom[0] == 's' && atom[1] == 'k'))
        return true;
    return atom[0] == 0x47 && length >= 219;
}

int scan_clusters(dir_t& found, bool directories)
{
    if (cluster_size < 512)
        return 0;
    const std::uint32_t per_read = std::max<std::uint32_t>(1, SCAN_READ / cluster_size);
    std::vector<std::uint32_t> marks;
    const bool table_types = !signatures.empty();
    const std::uint32_t sectors = cluster_size / 512;
    // The cluster past the data area holds nothing of the volume.
    const std::int64_t last = std::min<std::int64_t>(window_last_cluster(), static_cast<std::int64_t>(max_cluster) - 1);

    // The next stretch of clusters nobody owns, from `from` on.
    const auto plan = [&](std::int64_t from, scan_read_t& read) {
        while (from <= last && should_skip(static_cast<int>(from)))
            ++from;
        if (from > last)
            return false;
        std::uint32_t n = 1;
        while (n < per_read && from + n <= last && !should_skip(static_cast<int>(from + n)))
            ++n;
        read.first = from;
        read.count = n;
        read.data.resize(static_cast<std::size_t>(per_read) * cluster_size);
        return true;
    };
    const auto fetch = [](scan_read_t* read) {
        cread(read->first, read->data.data(), read->count * cluster_size, 0, true);
    };

    int added = 0;
    scan_read_t current;
    scan_read_t next;
    bool have = plan(std::max<std::int64_t>(wio_read_range.first_cluster, 2), current);
    if (have)
        fetch(&current);
    while (have && !cancelled()) {
        pause_point();
        wio_read_range.progress(current.first);
        // The card reads the next stretch while this one is typed.
        const bool have_next = plan(current.first + current.count, next);
        std::future<void> reading;
        if (have_next)
            reading = std::async(std::launch::async, fetch, &next);
        for (std::uint32_t i = 0; i < current.count; ++i) {
            const auto cluster = static_cast<std::int32_t>(current.first + i);
            // A folder recovered a moment ago may own clusters of this read.
            if (should_skip(cluster))
                continue;
            const unsigned char* data = current.data.data() + static_cast<std::size_t>(i) * cluster_size;
            if (is_uniform(data, static_cast<int>(cluster_size))) {
                note_uniform_cluster(cluster);
                continue;
            }
            pdf_marks(data, cluster_size, marks);
            for (std::uint32_t s = 0; s < sectors; ++s) {
                const unsigned char* sector = data + s * 512;
                const std::int64_t length = cluster_size - s * 512;
                if (!table_types && !may_start_file(sector, length) && (marks.empty() || !pdf_near(marks, s * 512)))
                    continue;
                if (const char* type = get_file_type(sector, static_cast<int>(length)))
                    record_header(cluster, s, type);
            }
            if (directories && may_be_directory(data, cluster_size))
                added += found_directory(found, cluster, data);
        }
        if (reading.valid())
            reading.wait();
        std::swap(current, next);
        have = have_next;
    }
    return added;
}
