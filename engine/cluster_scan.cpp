#include "engine/cluster_scan.h"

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
#include <array>
#include <cstring>
#include <vector>

namespace {

// Bytes read at once: large enough that the device streams.
constexpr std::uint32_t SCAN_READ = 1024 * 1024;

// First bytes of the built-in headers (MOV and MTS are told by byte 4).
const std::array<bool, 256> header_first_bytes = [] {
    std::array<bool, 256> table{};
    for (const int c : {int('M'), 0xD0, int('{'), 0x89, int('I'), int('B'), 0xFF, int('G'), int('R'), 0x02, 0x30, 0x00, int('F'), int('D'), int('8')})
        table[c] = true;
    return table;
}();

// PDF texts ("%PDF-", "%!PS-") start somewhere in the first 1,024 bytes of
// the sector typed: their positions in the cluster, found once.
void pdf_marks(const unsigned char* data, std::uint32_t length, std::vector<std::uint32_t>& marks)
{
    marks.clear();
    const unsigned char* p = data;
    const unsigned char* end = data + length;
    while (p + 5 <= end) {
        p = static_cast<const unsigned char*>(std::memchr(p, '%', static_cast<std::size_t>(end - p - 4)));
        if (!p)
            break;
        if (std::memcmp(p, "%PDF-", 5) == 0 || std::memcmp(p, "%!PS-", 5) == 0)
            marks.push_back(static_cast<std::uint32_t>(p - data));
        ++p;
    }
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

std::int64_t window_last_cluster()
{
    if (!wio_read_range.in_force() || cluster_size == 0)
        return max_cluster;
    const std::int64_t end = wio_read_range.end;
    if (end > cluster2)
        return (end - cluster2) / cluster_size + 2;
    return end - cluster2;
}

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
    if (length < 1)
        return false;
    if (header_first_bytes[sector[0]])
        return true;
    if (length >= 8) {
        const unsigned char b4 = sector[4];
        return b4 == 'f' || b4 == 'm' || b4 == 'p' || b4 == 's' || b4 == 0x47;
    }
    return false;
}

int scan_clusters(dir_t& found, bool directories)
{
    if (cluster_size < 512)
        return 0;
    const std::uint32_t per_read = std::max<std::uint32_t>(1, SCAN_READ / cluster_size);
    std::vector<unsigned char> block(static_cast<std::size_t>(per_read) * cluster_size);
    std::vector<std::uint32_t> marks;
    const bool table_types = !signatures.empty();
    const std::uint32_t sectors = cluster_size / 512;
    // The cluster past the data area holds nothing of the volume.
    const std::int64_t last = std::min<std::int64_t>(window_last_cluster(), static_cast<std::int64_t>(max_cluster) - 1);
    int added = 0;
    std::int64_t c = std::max<std::int64_t>(wio_read_range.first_cluster, 2);
    while (c <= last && !cancelled()) {
        if (should_skip(static_cast<int>(c))) {
            ++c;
            continue;
        }
        pause_point();
        wio_read_range.progress(c);
        std::uint32_t n = 1;
        while (n < per_read && c + n <= last && !should_skip(static_cast<int>(c + n)))
            ++n;
        cread(c, block.data(), n * cluster_size, 0, true);
        for (std::uint32_t i = 0; i < n; ++i) {
            const auto cluster = static_cast<std::int32_t>(c + i);
            // A folder recovered a moment ago may own clusters of this read.
            if (i > 0 && should_skip(cluster))
                continue;
            const unsigned char* data = block.data() + static_cast<std::size_t>(i) * cluster_size;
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
        c += n;
    }
    return added;
}
