#include "engine/recovery/root_size_probe.h"

#include "engine/fat/directory_parser.h"
#include "engine/fat/read_range.h"
#include "engine/fat/volume_state.h"
#include "engine/formats/file_types.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr std::int64_t SECTOR = 512;
// The largest root a formatter makes (2,048 entries) and the end of the
// search without a folder to go by.
constexpr std::int64_t MAX_ROOT = 65536;
// Folders tried: one whose cluster was taken again since gives way to the
// next.
constexpr std::size_t FOLDERS_TRIED = 4;

// The first clusters of the live folders listed in `count` directory
// entries, in their order.
std::vector<std::int64_t> folders_in(const unsigned char* entries, std::int64_t count, bool* ended = nullptr)
{
    std::vector<std::int64_t> folders;
    for (std::int64_t i = 0; i < count; ++i) {
        direntry_t e;
        std::memcpy(&e, entries + i * 32, sizeof e);
        if (e.is_end()) {
            if (ended)
                *ended = true;
            break;
        }
        if (e.is_deleted() || e.is_long_name_piece() || !e.is_directory() || (e.attr & ATTR_VOLUME) != 0 ||
            e.name[0] == '.' || !is_plausible_short_name(e) || e.fat_lo() < 2)
            continue;
        folders.push_back(e.fat_lo());
    }
    return folders;
}

// The live folders the root lists, lowest cluster first, and the bytes its
// entries take (up to the end mark, or the first sector that reads as no
// directory).
struct root_listing {
    std::vector<std::int64_t> folders;
    std::int64_t used = 0;
};

root_listing list_root(const std::vector<unsigned char>& root)
{
    root_listing listing;
    for (std::int64_t at = 0; at + SECTOR <= static_cast<std::int64_t>(root.size()); at += SECTOR) {
        const unsigned char* sector = root.data() + at;
        // A folder's first sector past the root ends it.
        if (at > 0 && (has_dot_entries(sector) || !parse_dir_entries(sector, SECTOR / 32, nullptr, true)))
            break;
        listing.used = at + SECTOR;
        bool ended = false;
        const std::vector<std::int64_t> found = folders_in(sector, SECTOR / 32, &ended);
        listing.folders.insert(listing.folders.end(), found.begin(), found.end());
        if (ended)
            break;
    }
    std::sort(listing.folders.begin(), listing.folders.end());
    listing.folders.erase(std::unique(listing.folders.begin(), listing.folders.end()), listing.folders.end());
    return listing;
}

// Whether the sector read at `offset` begins a folder whose "." entry names
// `cluster`; its first sector goes to `sector`.
bool folder_at(std::int64_t offset, std::int64_t cluster, unsigned char* sector)
{
    if (wio_read_display(offset, sector, SECTOR, false) != SECTOR || !has_dot_entries(sector))
        return false;
    direntry_t dot;
    std::memcpy(&dot, sector, sizeof dot);
    return dot.fat_lo() == cluster;
}

// The root's size by the "." entry of the folder at `cluster` with clusters
// of `size` bytes: the data area starts (cluster - 2) clusters before it.
// 0 when it lies nowhere a root of `used` to MAX_ROOT bytes would put it.
// The folder's first sector goes to `first`.
std::int64_t size_by_folder(std::int64_t cluster, std::int64_t used, std::int64_t size, unsigned char* first)
{
    const std::int64_t before = (cluster - 2) * size;
    const std::int64_t least = std::max(used, SECTOR);
    const std::int64_t from = root_offset + least + before;
    const std::int64_t length = MAX_ROOT - least + SECTOR;
    std::vector<unsigned char> window(static_cast<std::size_t>(length));
    const std::int64_t got = wio_read_display(from, window.data(), static_cast<std::uint32_t>(length), false);
    for (std::int64_t at = 0; at + SECTOR <= got; at += SECTOR) {
        const unsigned char* sector = window.data() + at;
        direntry_t dot;
        std::memcpy(&dot, sector, sizeof dot);
        if (has_dot_entries(sector) && dot.fat_lo() == cluster) {
            std::memcpy(first, sector, SECTOR);
            return least + at;
        }
    }
    return 0;
}

// Without a folder: the root ends where its entries give way to data that
// reads as no directory (no rounding), or to a uniform tail, whose end is
// rounded up to a power of two of sectors as formatters size roots.
std::int64_t size_by_entries(const std::vector<unsigned char>& root)
{
    const std::int64_t length = static_cast<std::int64_t>(root.size());
    for (std::int64_t offset = SECTOR; offset + SECTOR <= length; offset += SECTOR) {
        const unsigned char* sector = root.data() + offset;
        if (is_uniform(sector, SECTOR)) {
            std::int64_t reached = offset + SECTOR;
            while (reached + SECTOR <= length && is_uniform(root.data() + reached, SECTOR))
                reached += SECTOR;
            std::int64_t sectors = 2;
            while (sectors * SECTOR < reached)
                sectors *= 2;
            return std::min<std::int64_t>(sectors * SECTOR, MAX_ROOT);
        }
        if (has_dot_entries(sector) || !parse_dir_entries(sector, SECTOR / 32, nullptr, true))
            return offset;
    }
    return MAX_ROOT;
}

} // namespace

root_measure measure_root()
{
    root_measure measure;
    if (root_offset == -1)
        return measure;
    std::vector<unsigned char> root(static_cast<std::size_t>(MAX_ROOT));
    const std::int64_t got = wio_read_display(root_offset, root.data(), static_cast<std::uint32_t>(MAX_ROOT), false);
    root.resize(static_cast<std::size_t>(std::max<std::int64_t>(got, 0) / SECTOR * SECTOR));
    const root_listing listing = list_root(root);
    unsigned char first[SECTOR];
    unsigned char other[SECTOR];
    for (std::size_t i = 0; i < listing.folders.size() && i < FOLDERS_TRIED; ++i) {
        const std::int64_t cluster = listing.folders[i];
        // Cluster 2 starts the data area, whatever the cluster size.
        const bool first_cluster = cluster == 2;
        std::int64_t root_size = first_cluster ? size_by_folder(cluster, listing.used, SECTOR, first) : 0;
        for (std::int64_t size = SECTOR; size <= 65536; size *= 2) {
            if (!first_cluster)
                root_size = size_by_folder(cluster, listing.used, size, first);
            if (root_size == 0)
                continue;
            // Another folder of the root, or one the folder lists, one
            // cluster size per cluster number away, bears the size out.
            std::vector<std::int64_t> others = folders_in(first + 64, SECTOR / 32 - 2);
            others.insert(others.end(), listing.folders.begin(), listing.folders.end());
            for (std::size_t k = 0; k < others.size() && k < 2 * FOLDERS_TRIED; ++k)
                if (others[k] != cluster && folder_at(root_offset + root_size + (others[k] - 2) * size, others[k], other))
                    return {root_size, static_cast<std::uint32_t>(size)};
            if (size == cluster_size)
                measure.root_size = root_size;
        }
        if (measure.root_size > 0)
            return measure;
    }
    measure.root_size = size_by_entries(root);
    return measure;
}
