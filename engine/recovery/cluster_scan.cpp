#include "engine/recovery/cluster_scan.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/recovery/cluster_iterator.h"
#include "engine/io/device_io.h"
#include "engine/fat/read_range.h"
#include "engine/fat/directory_parser.h"
#include "engine/core/engine_messages.h"
#include "engine/fat/fat_chain_check.h"
#include "engine/fat/fat_tables.h"
#include "engine/formats/file_types.h"
#include "engine/formats/format_jpeg.h"
#include "engine/formats/format_pdf.h"
#include "engine/recovery/header_table.h"
#include "engine/formats/jpeg_end_finder.h"
#include "engine/recovery/lost_entries.h"
#include "engine/recovery/scan_helpers.h"
#include "engine/recovery/scan_pictures.h"
#include "engine/formats/signatures.h"
#include "engine/recovery/undelete.h"
#include "engine/fat/volume_state.h"
#include "platform/pause_gate.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Bytes read at once: large enough that the device streams.
constexpr std::uint32_t SCAN_READ = 2 * 1024 * 1024;
// Pictures whose end is looked for at once while the card streams past.
constexpr std::size_t MAX_JPEG_STREAMS = 8;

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

// A picture whose end is looked for in the data the scan reads; its bytes
// are kept for its thumbnail while it is read.
struct jpeg_stream_t {
    jpeg_end_finder finder;
    std::int32_t cluster;
    std::uint32_t sector;
    scan_picture_t picture;
};

// Tells `stream`, which reads `read` from byte `from` on, of the other
// files' headers, the uniform clusters and the folders in it: the pictures
// its index names end before them.
void tell_walls(jpeg_stream_t& stream, const scan_stretch_t& read, std::uint32_t from)
{
    const std::int64_t base = stream.finder.fed() - from;
    const auto wall = [&](std::uint32_t index, std::uint32_t sector) {
        const std::int64_t cluster_at = static_cast<std::int64_t>(index) * cluster_size;
        const std::int64_t at = cluster_at + sector * 512;
        // The stream's own header is no wall.
        if (base + at > 0)
            stream.finder.wall_at(base + at, base + cluster_at);
    };
    for (const typed_header_t& header : read.headers)
        wall(header.index, header.sector);
    for (const std::uint32_t index : read.uniform)
        wall(index, 0);
    for (const std::uint32_t index : read.directories)
        wall(index, 0);
}

// Feeds `stream` bytes [from, end of read) of `read`; false once it is done
// with (its size noted when it ended).
bool feed_stream(jpeg_stream_t& stream, const scan_stretch_t& read, std::uint32_t from)
{
    tell_walls(stream, read, from);
    const std::uint32_t* marks = read.jpeg_marks.data();
    stream.picture.add(read.data.data() + from, read.length() - from);
    const jpeg_end_finder::status status =
        stream.finder.feed(read.data.data(), from, read.length(), marks, marks + read.jpeg_marks.size());
    if (status == jpeg_end_finder::status::end) {
        note_scanned_size(stream.cluster, stream.sector, stream.finder.size());
        stream.picture.hand_over(stream.finder.size());
    } else if (status == jpeg_end_finder::status::unknown) {
        note_scanned_size(stream.cluster, stream.sector, NO_SCANNED_SIZE);
    }
    return status == jpeg_end_finder::status::more;
}

} // namespace

int scan_clusters(dir_t& found, bool directories)
{
    if (cluster_size < 512)
        return 0;
    const std::uint32_t per_read = std::max<std::uint32_t>(1, SCAN_READ / cluster_size);
    const bool table_types = !signatures.empty();
    // A picture ends where its structure says, however large.
    const std::int64_t jpeg_cap = LARGEST_FAT_FILE;
    const bool keep_pictures = scan_pictures_wanted();
    // The cluster past the data area holds nothing of the volume.
    const std::int64_t last = std::min<std::int64_t>(window_last_cluster(), static_cast<std::int64_t>(max_cluster) - 1);

    // The next stretch of clusters nobody owns, from `from` on.
    const auto plan = [&](std::int64_t from, scan_stretch_t& read) {
        while (from <= last && should_skip(static_cast<int>(from)))
            ++from;
        if (from > last)
            return false;
        std::uint32_t n = 1;
        while (n < per_read && from + n <= last && !should_skip(static_cast<int>(from + n)))
            ++n;
        read.first = from;
        read.count = n;
        return read.data.reserve(static_cast<std::size_t>(per_read) * cluster_size);
    };

    // Helper threads read and type the next stretches while this one
    // records, in cluster order, what they found.
    std::vector<std::unique_ptr<scan_stretch_t>> buffers;
    std::deque<scan_stretch_t*> in_order;
    std::int64_t next_from = std::max<std::int64_t>(wio_read_range.first_cluster, 2);
    bool more = true;
    int added = 0;
    std::vector<jpeg_stream_t> streams;
    std::int64_t previous_end = -1;
    const std::size_t helper_count = scan_helpers::count_for_this_machine();
    scan_helpers helpers(helper_count, table_types, directories);
    const auto launch = [&](scan_stretch_t* read) {
        if (!more || !plan(next_from, *read)) {
            more = false;
            return;
        }
        next_from = read->first + read->count;
        in_order.push_back(read);
        helpers.submit(read);
    };
    for (std::size_t i = 0; i < helper_count + 1 && more; ++i) {
        buffers.push_back(std::make_unique<scan_stretch_t>());
        launch(buffers.back().get());
    }
    while (!in_order.empty() && !cancelled()) {
        pause_point();
        scan_stretch_t* const read = in_order.front();
        helpers.wait(read);
        in_order.pop_front();
        wio_read_range.progress(read->first);

        // Pictures go on in this read only when it follows the last one on
        // the card and both read without a fault.
        if (read->first != previous_end || read->read_error)
            streams.clear();
        previous_end = read->read_error ? -1 : read->first + read->count;
        streams.erase(std::remove_if(streams.begin(), streams.end(),
                                     [&](jpeg_stream_t& stream) { return !feed_stream(stream, *read, 0); }),
                      streams.end());

        // What the helper found, cluster by cluster: a folder recovered a
        // moment ago may own clusters of this read.
        std::size_t u = 0;
        std::size_t h = 0;
        std::size_t d = 0;
        const std::uint32_t none = read->count;
        for (;;) {
            const std::uint32_t at_uniform = u < read->uniform.size() ? read->uniform[u] : none;
            const std::uint32_t at_header = h < read->headers.size() ? read->headers[h].index : none;
            const std::uint32_t at_directory = d < read->directories.size() ? read->directories[d] : none;
            const std::uint32_t i = std::min({at_uniform, at_header, at_directory});
            if (i == none)
                break;
            const auto cluster = static_cast<std::int32_t>(read->first + i);
            const bool skipped = should_skip(cluster);
            if (at_uniform == i) {
                ++u;
                if (!skipped)
                    note_uniform_cluster(cluster);
            }
            for (; h < read->headers.size() && read->headers[h].index == i; ++h) {
                const typed_header_t& header = read->headers[h];
                if (skipped || !record_header(cluster, header.sector, header.type))
                    continue;
                const std::uint32_t offset = i * cluster_size + header.sector * 512;
                const unsigned char* start = read->data.data() + offset;
                const std::uint32_t available = read->length() - offset;
                // The size rule reads a PDF text in the first 1,024 bytes.
                if (std::strcmp(header.type, "JPG") != 0 || read->read_error || streams.size() >= MAX_JPEG_STREAMS ||
                    available < 1024 || !is_jpeg_start(start, available) || find_digit_pattern(start, 1024))
                    continue;
                streams.push_back({jpeg_end_finder(jpeg_cap), cluster, header.sector, scan_picture_t()});
                // A picture that starts its cluster is the file registered
                // for it later, byte for byte.
                if (keep_pictures && header.sector == 0)
                    streams.back().picture.start(cluster);
                if (!feed_stream(streams.back(), *read, offset))
                    streams.pop_back();
            }
            if (at_directory == i) {
                ++d;
                if (!skipped)
                    added += found_directory(found, cluster, read->data.data() + static_cast<std::size_t>(i) * cluster_size);
            }
        }
        launch(read);
    }
    // Pictures still open when the card's data ran out have no end on it.
    if (!cancelled())
        for (const jpeg_stream_t& stream : streams) {
            const std::int64_t size = stream.finder.size_without_missing_pictures();
            note_scanned_size(stream.cluster, stream.sector, size > 0 ? size : NO_SCANNED_SIZE);
        }
    return added;
}

std::int64_t scan_reads_later(std::int64_t offset, bool* later)
{
    *later = false;
    constexpr std::int64_t rest = std::numeric_limits<std::int64_t>::max();
    if (cluster_size < 512)
        return rest;
    const std::int64_t first = std::max<std::int64_t>(wio_read_range.first_cluster, 2);
    const std::int64_t last = std::min<std::int64_t>(window_last_cluster(), static_cast<std::int64_t>(max_cluster) - 1);
    if (last < first)
        return rest;
    const std::int64_t start = calc_cluster_pos(first);
    if (offset < start)
        return start;
    std::int64_t cluster = first + (offset - start) / cluster_size;
    if (cluster > last)
        return rest;
    // The clusters from here on that the scan reads, or those it leaves.
    *later = !should_skip(static_cast<int>(cluster));
    while (++cluster <= last && !should_skip(static_cast<int>(cluster)) == *later) {
    }
    return calc_cluster_pos(cluster);
}
