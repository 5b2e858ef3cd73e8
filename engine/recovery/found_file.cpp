#include "engine/recovery/found_file.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/file_reader.h"
#include "engine/formats/file_size.h"
#include "engine/formats/file_types.h"
#include "engine/formats/format_ole2.h"
#include "engine/recovery/recovery_hooks.h"
#include "engine/recovery/scan_pictures.h"
#include "engine/core/shared_state.h"
#include "engine/formats/tiff_reader.h"
#include "engine/fat/volume_state.h"
#include "engine/io/sector_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A TIFF's camera make lies in its first directory, near the start.
constexpr std::int64_t TIFF_HEAD_BYTES = 256 * 1024;

bool ext_is(const direntry_t& entry, const char* ext)
{
    return std::memcmp(entry.ext, ext, 3) == 0;
}

void set_ext(dir_t& node, const char* ext)
{
    char padded[3] = {' ', ' ', ' '};
    for (int i = 0; i < 3 && ext[i]; ++i)
        padded[i] = ext[i];
    std::memcpy(node.ext, padded, 3);
}

// The first `length` bytes of the node's data, empty when they cannot be read.
std::vector<unsigned char> read_head(const dir_t& node, std::int64_t length)
{
    std::vector<unsigned char> data;
    if (length <= 0)
        return data;
    try {
        data.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return {};
    }
    bool ok;
    if (node.fat_copy == -1)
        ok = read_contiguous(data.data(), length, node.fat(), node.shift, 0) == length;
    else
        ok = read_chain(data.data(), length, node.fat(), node.fat_copy, node.shift, false) != -1;
    if (!ok)
        data.clear();
    return data;
}

} // namespace

bool content_matches_extension(const direntry_t& entry)
{
    const file_format* checked = nullptr;
    for (const file_format* format : file_formats())
        if (format->content_check && std::memcmp(entry.ext, format->type, 3) == 0) {
            checked = format;
            break;
        }
    if (!checked)
        return true;
    if (entry.size() == 0 || cluster_size == 0)
        return false;
    std::vector<unsigned char> cluster(cluster_size);
    cread(entry.fat(), cluster.data(), cluster_size, 0, true);
    const std::int64_t length = std::min<std::int64_t>(cluster_size, entry.size());
    const char* type = get_file_type(cluster.data(), static_cast<int>(length));
    if (type && std::strcmp(type, checked->type) == 0)
        return true;
    // The typing tests are narrower than the formats: intact files of
    // other flavours must not be dropped.
    if (checked->content_check(cluster.data(), length))
        return true;
    // A first sector that could not be read is no evidence against the file:
    // its entry and chain stand, and its copy counts the sector.
    return wio_unreadable_sectors_in(calc_cluster_pos(entry.fat()), 512) > 0;
}

bool register_found_file(dir_t& node, bool exact, name_source source)
{
    std::int64_t size = node.size();
    if (!read_file(nullptr, size, node.fat(), node.fat_copy, node.shift))
        return false;
    // A file whose chain ends before its size is covered, or whose bytes run
    // past the card's end, is what the card holds of it, and said to be
    // incomplete: its copy never passes zeros off as its data.
    if (size > 0 && is_file_entry(&node)) {
        const std::int64_t held = bytes_on_card(size, node.fat(), node.fat_copy, node.shift);
        if (held < size) {
            node.set_size(static_cast<std::uint32_t>(held));
            node.incomplete = true;
            size = held;
        }
    }

    char ext[4] = {0};
    std::memcpy(ext, node.ext, 3);
    const bool compound = is_compound_doc_type(ext);
    const bool raw_container = exact && is_crw_or_x3f(&node);
    const bool tif = ext_is(node, "TIF") && source == name_source::generated;
    if (size > 0 && (compound || raw_container || tif)) {
        // Each check reads what it needs, never more than the type may hold.
        std::int64_t wanted = std::min<std::int64_t>(size, get_max_file_size(ext));
        if (tif && !raw_container)
            wanted = std::min<std::int64_t>(wanted, TIFF_HEAD_BYTES);
        wanted = std::min(wanted, MAX_INSPECTED_BYTES);
        const std::vector<unsigned char> data = read_head(node, wanted);
        if (!data.empty()) {
            if (compound) {
                set_ext(node, find_doc_file_type(data.data(), data.size()));
            } else if (raw_container) {
                const std::int64_t exact_size = calc_file_size(data.data(), data.size());
                if (exact_size < 1)
                    return false;
                node.set_size(static_cast<std::uint32_t>(exact_size));
            }
            if (tif) {
                if (const char* raw = get_raw_type_from_exif(data.data(), static_cast<std::int64_t>(data.size()), nullptr, nullptr))
                    set_ext(node, raw);
            }
        } else if (raw_container) {
            return false;
        }
    }

    // A picture the scan read is thumbnailed already, from the bytes it read.
    if (render_thumbnails && is_file_entry(&node) && node.size() != 0 && !scanned_thumbnail_made(node))
        queue_thumbnail(node);
    mark_as_used(node.fat(), node.size(), node.fat_copy, node.is_directory());
    return true;
}
