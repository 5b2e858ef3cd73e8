#include "engine/recovery/contiguous_recovery.h"

#include "engine/recovery/lost_entries.h"

#include "engine/recovery/camera_names.h"
#include "engine/fat/cluster_geometry.h"
#include "engine/recovery/cluster_iterator.h"
#include "engine/recovery/contiguous_reader.h"
#include "engine/io/device_io.h"
#include "engine/io/sector_reader.h"
#include "engine/fat/read_range.h"
#include "engine/core/engine_messages.h"
#include "platform/pause_gate.h"
#include "engine/fat/fat_tables.h"
#include "engine/formats/file_size.h"
#include "engine/formats/file_types.h"
#include "engine/formats/format_asf.h"
#include "engine/formats/format_mts.h"
#include "engine/formats/format_ole2.h"
#include "engine/formats/format_quicktime.h"
#include "engine/recovery/found_file.h"
#include "engine/recovery/generated_names.h"
#include "engine/recovery/header_table.h"
#include "engine/formats/jpeg_end_finder.h"
#include "engine/formats/tiff_extent.h"
#include "engine/recovery/recovery_hooks.h"
#include "engine/core/shared_state.h"
#include "engine/fat/volume_state.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A stretch of uniform clusters this long ends a movie or sound file
// whose end nothing else gives.
constexpr std::int64_t MEDIA_UNIFORM_END = 1024 * 1024;

bool same(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

// ---- walks over a file's structure on the card ----

bool is_media_type(const char* type)
{
    const file_format* format = format_of_type(type);
    return format && (format->kind == format_kind::movie || format->kind == format_kind::sound);
}

// Whether the clusters [from, to) end in a stretch of uniform clusters long
// enough to end a movie or sound file: a size claimed over empty space. (A
// recording's silence inside it is followed by more sound.)
bool ends_in_uniform_stretch(std::int32_t from, std::int32_t to)
{
    const std::int64_t needed = std::max<std::int64_t>(1, MEDIA_UNIFORM_END / std::max<std::int64_t>(cluster_size, 1));
    std::int64_t run = 0;
    for (std::int32_t c = to - 1; c >= from && run < needed && is_uniform_cluster(c); --c)
        ++run;
    return run >= needed;
}

// A file of `size` bytes laid over the stream of free clusters `file` reads.
file_extent_t extent_of_size(file_t& file, std::int64_t size)
{
    if (size <= 0)
        return {};
    const std::int32_t end = file.end_of(size);
    return end != 0 ? file_extent_t{end, size} : file_extent_t{};
}

// The first cluster of [from, to) nobody owns with a header at the current
// shift other than `ignore`; 0 when none.
std::int32_t first_header_between(std::int32_t from, std::int32_t to, const char* ignore)
{
    const std::vector<header_hit_t>& hits = headers_at(static_cast<std::uint32_t>(cluster_shift) / 512);
    const std::vector<const char*>& names = header_type_names();
    auto hit = std::lower_bound(hits.begin(), hits.end(), from,
                                [](const header_hit_t& h, std::int32_t c) { return h.cluster < c; });
    for (; hit != hits.end() && hit->cluster < to; ++hit) {
        if (should_skip(hit->cluster))
            continue;
        const char* found = names[static_cast<std::size_t>(hit->type_index)];
        if (!(ignore && same(found, ignore)))
            return hit->cluster;
    }
    return 0;
}

// A container that ends where its last piece does, once walked: another
// file's header inside the clusters of that last piece ends it there (its
// pieces did not lie where they say). A walk left unfinished (a piece runs
// past the free clusters, past what FAT holds, or to an end it does not
// give) leaves a run from the last piece on, up to the next header or
// uniform stretch.
file_extent_t container_extent(file_t& file, bool whole, std::int64_t end, std::int64_t last_piece, const char* type,
                               const char* ignore)
{
    const std::int32_t last = file.cluster_of(last_piece);
    if (whole) {
        const file_extent_t extent = extent_of_size(file, end);
        if (const std::int32_t header = first_header_between(last + 1, extent.end, ignore))
            return {header, 0};
        return extent;
    }
    return {recover_until_uniform_or_magic(last + 1, type, ignore), 0};
}

file_extent_t quicktime_extent(std::int32_t first, const char*& type)
{
    file_t file(first);
    const quicktime_walk_t walk = walk_quicktime_atoms(file, type, LARGEST_FAT_FILE);
    if (file.stopped() || !walk.has_mdat)
        return {};
    type = walk.type;
    // Movie data may hold JPEG frames on cluster boundaries.
    file_extent_t extent = container_extent(file, walk.whole, walk.end, walk.last_atom, type, walk.mdat_last ? "JPG" : nullptr);
    // A movie whose walk ended without its index cannot be played: what the
    // card holds of it is only a part.
    extent.incomplete = !walk.has_index;
    return extent;
}

file_extent_t asf_extent(std::int32_t first, const char* type)
{
    file_t file(first);
    const asf_walk_t walk = walk_asf_objects(file, LARGEST_FAT_FILE);
    if (file.stopped())
        return {};
    return container_extent(file, walk.whole && walk.end > 0, walk.end, walk.last_object, type, nullptr);
}

// The file from `first` as its format's walk sizes it; no end when the walk
// tells none.
file_extent_t walked_extent(std::int32_t first, const char* type)
{
    file_t file(first);
    const std::int64_t size = structure_size(type, file, LARGEST_FAT_FILE);
    if (file.stopped())
        return {};
    const file_extent_t extent = extent_of_size(file, size);
    // (Transport packets tell themselves apart from anything else.)
    if (extent.end == 0 || !is_media_type(type) || format_of_type(type)->walk != container_walk::none)
        return extent;
    // A size the header gives holds only as far as the data reads as the
    // file: another file's header inside it (a movie's own frames aside),
    // or a stretch of uniform clusters up to its end, ends it where its
    // data does.
    const bool movie = format_of_type(type)->kind == format_kind::movie;
    if (first_header_between(first + 1, extent.end, movie ? "JPG" : nullptr) != 0 ||
        ends_in_uniform_stretch(first + 1, extent.end))
        return {};
    return extent;
}

// ---- gathering a file's data ----

struct cluster_run_t {
    std::int32_t first;
    std::int32_t count;
};

// The runs of usable clusters in [first, end), at most `max` bytes in all;
// `capped` tells whether they hold more.
std::int64_t plan_runs(std::int32_t first, std::int32_t end, std::int64_t max, std::vector<cluster_run_t>& runs,
                       bool* capped)
{
    std::int64_t gathered = 0;
    std::int32_t c = first;
    for (; c < end && gathered < max; ++c) {
        if (should_skip(c))
            continue;
        if (!runs.empty() && runs.back().first + runs.back().count == c)
            ++runs.back().count;
        else
            runs.push_back({c, 1});
        gathered += cluster_size;
    }
    bool more = gathered > max;
    for (; !more && c < end; ++c)
        more = !should_skip(c);
    *capped = more;
    return std::min(gathered, max);
}

// Reads bytes [from, to) of the data the runs hold into `out` (which already
// holds the bytes before `from`). False when a read fails.
bool read_runs(const std::vector<cluster_run_t>& runs, std::int64_t from, std::int64_t to, std::vector<unsigned char>& out)
{
    try {
        out.resize(static_cast<std::size_t>(to));
    } catch (const std::bad_alloc&) {
        return false;
    }
    constexpr std::int64_t max_piece = 8 * 1024 * 1024;
    std::int64_t run_start = 0; // stream offset of the current run
    for (const cluster_run_t& run : runs) {
        const std::int64_t run_bytes = static_cast<std::int64_t>(run.count) * cluster_size;
        const std::int64_t run_end = run_start + run_bytes;
        std::int64_t at = std::max(from, run_start);
        while (at < std::min(to, run_end)) {
            const std::int64_t amount = std::min({max_piece, std::min(to, run_end) - at});
            const std::int64_t device = calc_cluster_pos(run.first) + cluster_shift + (at - run_start);
            if (wio_read_display(device, out.data() + at, static_cast<std::uint32_t>(amount), true) < 0)
                return false;
            at += amount;
        }
        run_start = run_end;
        if (run_start >= to)
            break;
    }
    return true;
}

// Formats whose size rule needs the whole file, not a prefix of it.
bool needs_whole_file(const unsigned char* data, std::int64_t length)
{
    for (const file_format* format : file_formats())
        if (format->size_needs_whole_file && format->header(data, length))
            return true;
    return false;
}

// The exact size of the file the runs hold (`available` bytes), reading a
// growing prefix of at most MAX_INSPECTED_BYTES (the formats whose structure
// is walked on the card are sized without reading them whole); `data` keeps
// what was read. <= 0 when it cannot be told.
std::int64_t exact_size(const std::vector<cluster_run_t>& runs, std::int64_t available, std::vector<unsigned char>& data)
{
    // The scan may have measured the file on its read of the card: when the
    // first run holds that stretch of the card as far as the size reaches
    // (or as far as the runs go), the answer needs no second read.
    if (!runs.empty()) {
        const std::int64_t measured = scanned_size(runs.front().first, static_cast<std::uint32_t>(cluster_shift) / 512);
        if (measured > 0 &&
            static_cast<std::int64_t>(runs.front().count) * cluster_size >= std::min(measured, available))
            return measured <= available ? measured : 0;
    }
    // Most pictures are read and walked once; larger files grow the prefix.
    std::int64_t have = std::min<std::int64_t>(available, 2 * 1024 * 1024);
    if (!read_runs(runs, 0, have, data))
        return -1;
    const bool whole = needs_whole_file(data.data(), have);
    for (;;) {
        if (whole) {
            const std::int64_t all = std::min(available, MAX_INSPECTED_BYTES);
            if (all > have && !read_runs(runs, have, all, data))
                return -1;
            return calc_file_size(data.data(), data.size());
        }
        const std::int64_t size = calc_file_size(data.data(), data.size());
        if (size != 0 || have >= std::min(available, MAX_INSPECTED_BYTES))
            return size;
        const std::int64_t more = std::min({available, have * 2, MAX_INSPECTED_BYTES});
        if (!read_runs(runs, have, more, data))
            return -1;
        have = more;
    }
}

// Formats whose files the content sizes.
bool made_exactly(const char* type)
{
    const file_format* format = format_of_type(type);
    return format && format->exact_size;
}

// A picture typed by a start other than APP0 or APP1 whose structure (its
// exact size `measured`, read into `data`) says it is no picture after all.
bool refuted_picture(std::int64_t measured, const std::vector<unsigned char>& data)
{
    return measured < 0 && data.size() >= 4 && data[3] != 0xE0 && data[3] != 0xE1;
}

// Whether a run that ends before cluster `end` meets the card's end: the
// last cluster the analysis reads, or the first cluster the card's bytes do
// not wholly hold (an image cut short reads zeros past its end, which end a
// run as uniform clusters do).
bool reaches_card_end(std::int64_t end)
{
    if (end >= window_last_cluster())
        return true;
    if (original_device_size <= 0 || cluster_size == 0)
        return false;
    const std::int64_t first_not_held = (original_device_size - cluster2 - cluster_shift) / cluster_size + 2;
    return end >= first_not_held;
}

// ---- files whose size is known before their clusters are walked ----

bool may_hold_previews(const char* type)
{
    const file_format* format = format_of_type(type);
    return (format && format->holds_previews) || is_raw_file(type);
}

// The size of a picture from `first` that the scan could not measure (a
// read fault or a gap cut its stream short): its structure walked again over
// the free clusters from there. 0 when it tells none.
std::int64_t measure_picture(std::int32_t first)
{
    constexpr std::int32_t clusters_per_read = 128;
    const std::int64_t last = window_last_cluster();
    jpeg_end_finder finder(LARGEST_FAT_FILE);
    std::vector<unsigned char> data;
    for (std::int64_t c = first; c <= last;) {
        std::int32_t n = 0;
        while (n < clusters_per_read && c + n <= last && !should_skip(static_cast<int>(c + n)))
            ++n;
        if (n == 0 || cancelled())
            return 0;
        // Another file's header or a wiped cluster on the way bounds the
        // pictures of the index before their bytes are read.
        const std::int64_t base = finder.fed();
        for (std::int32_t k = c == first ? 1 : 0; k < n; ++k) {
            const auto cluster = static_cast<std::int32_t>(c + k);
            const std::int64_t at = base + static_cast<std::int64_t>(k) * cluster_size;
            if (is_uniform_cluster(cluster) || cluster_signature_name(cluster, -1))
                finder.wall_at(at, at);
        }
        if (finder.feed(nullptr, 0, 0) == jpeg_end_finder::status::end)
            return finder.size();
        const std::uint32_t length = static_cast<std::uint32_t>(n) * cluster_size;
        data.resize(length);
        if (cread(c, data.data(), length, cluster_shift, true) < 0)
            return 0;
        const jpeg_end_finder::status status = finder.feed(data.data(), 0, length);
        if (status == jpeg_end_finder::status::end)
            return finder.size();
        if (status == jpeg_end_finder::status::unknown)
            return 0;
        if (n < clusters_per_read)
            return finder.size_without_missing_pictures();
        c += n;
    }
    return finder.size_without_missing_pictures();
}

// A size known before a file's clusters are walked.
struct known_size_t {
    std::int64_t size = 0; // 0: not known
    // The file's own structure gave it (not a directory entry).
    bool from_structure = false;
    // Only the headers of the previews it may hold are passed over.
    bool previews_only = false;
};

// The size of the file starting at `first`, known before its clusters are
// walked: a picture as the scan measured it from its own structure (or as
// it is measured now when the scan could not); a raw picture from its lost
// directory entry or its TIFF directories.
known_size_t known_size(std::int32_t first, const char* type)
{
    const std::uint32_t sector = static_cast<std::uint32_t>(cluster_shift) / 512;
    std::int64_t measured = scanned_size(first, sector);
    if (same(type, "JPG")) {
        if (measured == 0) {
            measured = measure_picture(first);
            note_scanned_size(first, sector, measured > 0 ? measured : NO_SCANNED_SIZE);
        }
        return {std::max<std::int64_t>(measured, 0), true, false};
    }
    if (!may_hold_previews(type))
        return {std::max<std::int64_t>(measured, 0), true, false};
    const auto lost = ignore_fat ? lost_entries.end() : lost_entries.find(first);
    if (lost != lost_entries.end() && !lost->second.is_directory() && std::memcmp(lost->second.ext, "CHK", 3) != 0)
        return {lost->second.size(), false, true};
    if (same(type, "TIF") && measured == 0) {
        file_t file(first);
        measured = structure_size(type, file, LARGEST_FAT_FILE);
        note_scanned_size(first, sector, measured > 0 ? measured : NO_SCANNED_SIZE);
    }
    return {std::max<std::int64_t>(measured, 0), true, true};
}

// A raw picture whose size is known keeps the previews inside it for
// itself, also in a pass that does not make it.
bool keeps_its_previews(std::int32_t first, const char* type)
{
    return may_hold_previews(type) && known_size(first, type).size > 0;
}

// The cluster after a file of `known` size from `first`: uniform clusters
// and the headers inside it do not end it (with `previews_only`, only JPEG
// headers are passed over; another header ends it there). A picture larger
// than a JPEG may be on its end alone is not taken over another file's
// header. 0 when its clusters are not all free: the walk decides then.
std::int32_t known_end(std::int32_t first, const known_size_t& known, const char* type)
{
    const std::int64_t size = known.size;
    if (size <= 0 || cluster_size == 0)
        return 0;
    const std::int64_t end = first + (size + cluster_size - 1) / cluster_size;
    if (end - 1 > window_last_cluster())
        return 0;
    const bool beyond_cap = same(type, "JPG") && size > get_max_file_size(type);
    for (std::int64_t c = first; c < end; ++c) {
        if (should_skip(static_cast<int>(c)))
            return 0;
        if ((known.previews_only || beyond_cap) && c > first) {
            const char* found = cluster_signature_name(static_cast<std::int32_t>(c), -1);
            if (found && !same(found, "JPG"))
                return beyond_cap ? 0 : static_cast<std::int32_t>(c);
        }
    }
    return static_cast<std::int32_t>(end);
}

// ---- one pass over the headers at the current shift ----

int contiguous_pass(dir_t& dir, bool exact)
{
    int count = 0;
    const std::uint32_t sector = static_cast<std::uint32_t>(cluster_shift) / 512;
    const std::vector<header_hit_t> hits = headers_at(sector);
    const std::vector<const char*> names = header_type_names();
    const std::int32_t first_cluster = wio_read_range.first_cluster;
    const std::int32_t last_cluster = static_cast<std::int32_t>(window_last_cluster());
    std::int32_t resume = 0;
    for (const header_hit_t& hit : hits) {
        const std::int32_t c = hit.cluster;
        if (c < resume || c < first_cluster || c > last_cluster || should_skip(c))
            continue;
        if (cancelled())
            break;
        pause_point();
        wio_read_range.progress(c);
        const char* type = names[static_cast<std::size_t>(hit.type_index)];
        const file_extent_t extent = find_file_extent(c, type);
        if (extent.end != 0 && create_contiguous_file(dir, c, extent, file_number, type, exact)) {
            ++count;
            ++file_number;
            resume = extent.end;
        } else if (extent.end != 0 && keeps_its_previews(c, type)) {
            resume = extent.end;
        }
    }
    return count;
}

// Headers at `sector` in clusters nobody owns yet.
int free_headers_at(std::uint32_t sector)
{
    int n = 0;
    for (const header_hit_t& hit : headers_at(sector))
        n += should_skip(hit.cluster) ? 0 : 1;
    return n;
}

// Whether more file headers lie inside clusters, from sector `from` on,
// than files were found at the clusters' own starts: the files then start
// there (a data area placed wrongly, clusters misjudged), and the shifted
// passes are the answer that finds them.
bool shifted_headers_outnumber_files(std::uint32_t from, std::uint32_t sectors)
{
    std::int64_t shifted = 0;
    for (std::uint32_t k = from; k < sectors && k < cluster_size / 512; ++k)
        shifted += free_headers_at(k);
    return shifted > total_file_count.load();
}

} // namespace

file_extent_t find_file_extent(std::int32_t first, const char*& type)
{
    switch (const file_format* format = format_of_type(type); format ? format->walk : container_walk::none) {
    case container_walk::quicktime_atoms:
        return quicktime_extent(first, type);
    case container_walk::asf_objects:
        return asf_extent(first, type);
    case container_walk::transport_packets:
        return walked_extent(first, type);
    case container_walk::none:
        break;
    }
    // A JPEG a sector or three into a TIFF's cluster is the TIFF's preview.
    if (cluster_shift >= 512 && cluster_shift <= 2047 && same(type, "JPG") &&
        same(cluster_signature_name(first, 0), "TIF"))
        return {};
    // A file whose own structure (or entry) tells its size runs that far:
    // a run of zeros or a preview's header inside it does not end it.
    const known_size_t known = known_size(first, type);
    if (const std::int32_t end = known_end(first, known, type)) {
        const bool whole = end == first + (known.size + cluster_size - 1) / cluster_size;
        return {end, known.from_structure && whole ? known.size : 0};
    }
    // Sound and movies whose pieces tell where they end, walked on the card.
    if (!same(type, "JPG") && !same(type, "TIF"))
        if (const file_extent_t walked = walked_extent(first, type); walked.end != 0)
            return walked;
    return {recover_until_uniform_or_magic(first, type, nullptr), 0};
}

std::int32_t recover_until_uniform_or_magic(std::int32_t start, const char* type, const char* ignore)
{
    std::int64_t cap = 102400;
    if (const file_format* format = format_of_type(type); format && format->uniform_run_after > 0)
        cap = format->uniform_run_after;
    else if (is_video_file(type))
        cap = get_max_file_size(type);
    cluster_iterator_t it;
    it.cluster = start - 1;
    if (!it.next())
        msg(INTS("No cluster to follow from cluster %d"), start);
    // Movies and sound hold no long stretch of equal bytes: whatever their
    // header claimed (a size left as a placeholder, a chunk or atom of the
    // whole card), such a stretch is the end of their data.
    const bool media = is_media_type(type);
    const std::int64_t uniform_stretch = std::max<std::int64_t>(1, MEDIA_UNIFORM_END / std::max<std::int64_t>(cluster_size, 1));
    std::int32_t uniform_from = 0;
    std::int64_t uniform_count = 0;
    std::int64_t size = 0;
    for (;;) {
        if (!it.next())
            return it.cluster;
        size += cluster_size;
        if (media && is_uniform_cluster(it.cluster)) {
            if (uniform_count == 0)
                uniform_from = it.cluster;
            if (++uniform_count >= uniform_stretch)
                return uniform_from;
        } else {
            uniform_count = 0;
        }
        // A movie or sound file ends where its uniform stretch began.
        if (truncate_uniform && size >= cap && is_uniform_cluster(it.cluster))
            return media ? uniform_from : it.cluster;
        if (const char* found = cluster_signature_name(it.cluster, -1))
            if (!(ignore && same(found, ignore)))
                return it.cluster;
    }
}

bool create_contiguous_file(dir_t& dir, std::int32_t first, const file_extent_t& extent, std::int64_t number,
                            const char* type, bool exact)
{
    // A size the file's structure gives bounds the file; a run whose end
    // nothing gives is cut at its type's largest size.
    const std::int64_t told = extent.size;
    if (exact && told <= 0 && !made_exactly(type))
        return false;
    const std::int64_t max = told > 0 ? told : get_max_file_size(type);
    std::vector<cluster_run_t> runs;
    bool capped = false;
    const std::int64_t gathered = plan_runs(first, extent.end, max, runs, &capped);
    if (gathered <= 0)
        return false;
    const auto exact_or_told = [&](std::int64_t available, std::vector<unsigned char>& data) {
        return told > 0 ? told : exact_size(runs, available, data);
    };

    std::vector<unsigned char> data;
    std::int64_t size = 0;
    bool incomplete = extent.incomplete;
    lfn_t entry;
    const auto lost = ignore_fat ? lost_entries.end() : lost_entries.find(first);
    const bool entry_names_it = lost != lost_entries.end() && !lost->second.is_directory() &&
                                std::memcmp(lost->second.ext, "CHK", 3) != 0;
    const std::int64_t claimed = entry_names_it ? static_cast<std::int64_t>(lost->second.size()) : 0;
    // An entry naming more than its run holds before the card's last
    // cluster: the card holds only that part of the file.
    const bool past_card_end = entry_names_it && claimed > gathered && reaches_card_end(extent.end);
    const bool named = entry_names_it && (claimed <= gathered || past_card_end);
    if (named) {
        entry = lost->second;
        if (past_card_end) {
            size = gathered;
            incomplete = true;
        } else if (exact) {
            size = std::max<std::int64_t>(exact_or_told(gathered, data), 0);
        } else {
            size = exact_or_told(claimed, data) != 0 ? claimed : gathered;
        }
        if (entry.is_deleted())
            entry.name[0] = static_cast<unsigned char>(camera_name_style(lost_entry_folder(first, dir), entry));
    } else {
        direntry_t e{};
        if (exact)
            size = std::max<std::int64_t>(exact_or_told(gathered, data), 0);
        else if (told > 0)
            size = told;
        else if (same(type, "JPG")) {
            const std::int64_t measured = exact_size(runs, gathered, data);
            if (refuted_picture(measured, data))
                return false;
            // Its structure runs on past the card's last cluster: the card
            // holds only part of it.
            incomplete = incomplete || (measured == 0 && reaches_card_end(extent.end));
            size = gathered;
        } else {
            size = gathered;
        }
        set_generated_name(e, exact ? 'V' : 'N', number, type);
        e.set_fat(first);
        entry = lfn_t(e, std::string());
    }
    size = std::min<std::int64_t>(size, LARGEST_FAT_FILE);
    // Only a run whose end nothing gave is cut: by the cap, or a movie or
    // sound whose structure gave no end the card bears out (a recorder's
    // placeholder size), ended where its data gives way to uniform clusters
    // or to another file.
    const bool cut = !past_card_end && told <= 0 && size == gathered && (capped || is_media_type(type));
    if (size != 0 && is_compound_doc_type(type)) {
        const std::int64_t wanted = std::min(size, MAX_INSPECTED_BYTES);
        if (static_cast<std::int64_t>(data.size()) < wanted)
            read_runs(runs, static_cast<std::int64_t>(data.size()), wanted, data);
        const char* kind = find_doc_file_type(data.data(), std::min<std::size_t>(data.size(), static_cast<std::size_t>(wanted)));
        std::memset(entry.ext, ' ', 3);
        for (int i = 0; i < 3 && kind[i]; ++i)
            entry.ext[i] = static_cast<unsigned char>(kind[i]);
    }
    std::vector<unsigned char>().swap(data);
    if (size == 0)
        return false;
    entry.set_size(static_cast<std::uint32_t>(size));
    // A file its folder named goes back into that folder.
    dir_t& folder = named ? lost_entry_folder(first, dir) : dir;
    dir_t* node = folder.add_entry(entry, static_cast<unsigned long>(cluster_shift));
    node->cut = cut;
    node->incomplete = incomplete;
    fix_fat(first, static_cast<std::uint64_t>(size), 0);
    node->fat_copy = 0;
    if (!register_found_file(*node, false, named ? name_source::card_entry : name_source::generated))
        return false;
    ++nf_contig;
    return true;
}

int recover_contiguous_files(dir_t& dir, bool exact)
{
    int total = 0;
    for (;;) {
        const int count = contiguous_pass(dir, exact);
        total += count;
        if (cancelled())
            break;
        if (exact && count > 0) {
            // Made files now own their clusters: the walks of another pass
            // see past them.
            file_number += 10000;
            continue;
        }
        const std::uint32_t sectors = header_sector_count();
        std::uint32_t next = static_cast<std::uint32_t>(cluster_shift) / 512 + 1;
        int hits = 0;
        for (; next < sectors && next < cluster_size / 512; ++next)
            if ((hits = free_headers_at(next)) > 0)
                break;
        if (hits == 0 || next >= sectors)
            break;
        cluster_shift = static_cast<std::int32_t>(next * 512);
        if (!test_mode) {
            if (shifting_enabled == -1) {
                shifting_advised = shifted_headers_outnumber_files(next, sectors);
                ask_shifting_question();
            }
            if (shifting_enabled != 1 || cancelled())
                break;
        }
        msg(INTS("Shifting clusters by %d bytes - %d potential file headers found"), cluster_shift, hits);
        file_number += 10000;
    }
    cluster_shift = 0;
    return total;
}
