#include "engine/recovery/lost_entries.h"

#include "engine/recovery/camera_names.h"
#include "engine/fat/cluster_geometry.h"
#include "engine/recovery/cluster_iterator.h"
#include "engine/recovery/contiguous_reader.h"
#include "engine/core/engine_messages.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/file_locator.h"
#include "engine/fat/file_reader.h"
#include "engine/formats/format_jpeg.h"
#include "engine/formats/format_mts.h"
#include "engine/formats/format_quicktime.h"
#include "engine/formats/format_riff.h"
#include "engine/formats/format_table.h"
#include "engine/recovery/found_file.h"
#include "engine/recovery/header_table.h"
#include "engine/fat/read_range.h"
#include "engine/core/shared_state.h"
#include "engine/formats/tiff_reader.h"
#include "engine/fat/volume_state.h"
#include "platform/pause_gate.h"

#include <algorithm>
#include <cstring>
#include <string>

void note_lost_entry(const lfn_t& entry, dir_t* folder)
{
    const int c = entry.fat();
    if (c < 2 || c >= max_cluster)
        return;
    if (static_cast<std::size_t>(c) < used_clusters.size() && used_clusters[static_cast<std::size_t>(c)])
        return;
    if (find_file(root, calc_cluster_pos(c), nullptr))
        return;
    if (!entry.is_deleted()) {
        lost_entries[c] = entry;
        if (folder && folder != &root && folder->is_directory())
            lost_entry_folders[c] = folder;
        else
            lost_entry_folders.erase(c);
    } else if (lost_entries.emplace(c, entry).second) {
        lost_entry_folders.erase(c);
    }
}

dir_t& lost_entry_folder(int cluster, dir_t& found)
{
    const auto it = lost_entry_folders.find(cluster);
    return it != lost_entry_folders.end() && lost_entries.count(cluster) ? *it->second : found;
}

namespace {

std::string extension_of(const direntry_t& entry)
{
    std::string ext(reinterpret_cast<const char*>(entry.ext), 3);
    ext.erase(ext.find_last_not_of(' ') + 1);
    return ext;
}

// Whether a file the scan typed `type` is what an entry whose extension is
// of the format `expected` (null: one the table does not know) names: the
// same format, or a flavour known by its extension alone (a DOC of a
// compound document, a raw picture of a TIFF header). ISO base media files
// of every kind (MP4, M4A, HEIF pictures, CR3 raws) start as QuickTime does.
bool header_fits_extension(const char* type, const file_format* expected)
{
    const file_format* found = format_of_type(type);
    if (!found)
        return false;
    if (found == expected)
        return true;
    if (expected && expected->header)
        return false;
    if (found->walk == container_walk::quicktime_atoms)
        return true;
    return expected && (expected->kind == found->kind ||
                        (expected->kind == format_kind::raw_picture && found == &tiff_format));
}

// How far the file the scan typed `type` at cluster `first` reaches by its
// own structure, looked at up to `limit` bytes (the entry's size), walked as
// the contiguous passes walk it: the picture's end as the scan measured it,
// the RIFF size (with the "AVIX" lists a long AVI goes on in), the end of the
// last QuickTime atom. Past `limit` when the structure runs past it; 0 when
// it tells nothing.
std::int64_t structure_reach(std::int32_t first, const char* type, std::int64_t limit)
{
    const file_format* format = format_of_type(type);
    if (format == &jpeg_format)
        return std::max<std::int64_t>(scanned_size(first, 0), 0);
    file_t file(first);
    if (format == &avi_format || format == &wav_format)
        return walk_riff_size(file, LARGEST_FAT_FILE);
    // A transport stream runs as far as its packets do, whatever tables
    // its muxer repeats at clusters' starts.
    if (format && format->walk == container_walk::transport_packets)
        return walk_mts_size(file, limit);
    if (format && format->walk == container_walk::quicktime_atoms) {
        const quicktime_walk_t walk = walk_quicktime_atoms(file, type, limit);
        if (walk.whole || walk.end >= limit)
            return walk.end;
        // An atom that runs to the file's end gives no end.
        return walk.last_atom_end != 0 ? walk.last_atom_end : limit;
    }
    return 0;
}

// Whether nothing on the card contradicts the file `entry` names at
// cluster `first`.
bool entry_holds(std::int32_t first, const lfn_t& entry)
{
    const std::int64_t size = entry.size();
    const std::int64_t clusters = calc_number_of_clusters(size);
    const std::int64_t end = first + clusters; // the cluster after the file
    const std::int64_t last_usable = std::min<std::int64_t>(window_last_cluster(), static_cast<std::int64_t>(max_cluster) - 1);
    if (clusters < 1 || first < wio_read_range.first_cluster || end - 1 > last_usable)
        return false;
    // A wiped first cluster holds nothing of the file any more.
    if (is_uniform_cluster(first))
        return false;

    // The first cluster holds what the extension names: the header the scan
    // met there, or for a format with a header and other flavours, what the
    // content check takes.
    const std::string ext = extension_of(entry);
    const file_format* expected = format_of_extension(ext.c_str());
    const char* type = cluster_signature_name(first, 0);
    if (type ? !header_fits_extension(type, expected)
             : expected && expected->header && !(expected->content_check && content_matches_extension(entry)))
        return false;

    // The file's own structure may not run past the entry, and what it
    // leaves of the entry's clusters may start no other file.
    std::int64_t covered = first + 1;
    // A stream known by its packets alone is walked as the extension says.
    const char* walked = type ? type : expected && expected->walk == container_walk::transport_packets ? expected->type : nullptr;
    if (walked) {
        const std::int64_t told = structure_reach(first, walked, size);
        if (told > size)
            return false;
        covered = std::max(covered, first + calc_number_of_clusters(told));
    }
    if (covered < end && first_header_cluster(static_cast<std::int32_t>(covered), static_cast<std::int32_t>(end), 0) != 0)
        return false;
    const auto inner = lost_entries.lower_bound(static_cast<int>(covered));
    if (inner != lost_entries.end() && inner->first < end)
        return false;
    // Only now each cluster (the refusals above cost no walk over them): a
    // deleted file's chain was cleared, so a cluster the FAT gives to a
    // chain again (in both copies, where there are two) was written since.
    for (std::int64_t c = first; c < end; ++c)
        if (should_skip(static_cast<int>(c)) ||
            (entry.is_deleted() && fat_next(static_cast<int>(c), 0) != 0 && fat_next(static_cast<int>(c), 1) != 0))
            return false;
    return read_file(nullptr, size, first, -1, 0);
}

} // namespace

int claim_lost_entry_files(dir_t& found)
{
    if (ignore_fat)
        return 0;
    int added = 0;
    for (auto it = lost_entries.begin(); it != lost_entries.end();) {
        if (cancelled())
            break;
        pause_point();
        lfn_t entry = it->second;
        const std::int32_t first = it->first;
        if (entry.is_directory() || entry.size() == 0 || std::memcmp(entry.ext, "CHK", 3) == 0 || !entry_holds(first, entry)) {
            ++it;
            continue;
        }
        dir_t& folder = lost_entry_folder(first, found);
        if (entry.is_deleted())
            entry.name[0] = static_cast<unsigned char>(camera_name_style(folder, entry));
        dir_t* node = folder.add_unique_entry(entry, 0, -1);
        if (register_found_file(*node, false, name_source::card_entry))
            ++added;
        it = lost_entries.erase(it);
    }
    return added;
}
