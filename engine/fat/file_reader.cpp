/*
 * Reads a recovered file's data in one of three layouts picked by `fat_copy`: the foreign volume's
 * runs, one stretch from the first cluster, or a FAT chain followed through fat_next. read_file
 * dispatches to these. read_chain and read_contiguous read through cread and wio_read_display, and
 * a null buffer walks without storing. bytes_on_card follows the same layouts without reading, to
 * count how much of a file the card holds. All of it relies on the shared cluster geometry of the
 * current volume.
 */
#include "engine/fat/file_reader.h"

#include "engine/fat/cluster_geometry.h"
#include "engine/io/device_io.h"
#include "engine/io/sector_reader.h"
#include "engine/fat/read_range.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/volume_runs.h"
#include "engine/fat/volume_state.h"

#include <algorithm>

namespace {
// The device layer reads at most 4 GiB - 1 at once; stay well below.
constexpr std::int64_t max_read = 8 * 1024 * 1024;
}

std::int64_t read_chain(unsigned char* buffer, std::int64_t length, std::int64_t first, int fat_copy,
                        std::int64_t shift, bool whole_clusters, std::int64_t* walked)
{
    if (walked)
        *walked = 0;
    // Run-based files have no chain here; they fail like a volume without geometry.
    if (cluster_size == 0 || fat_copy == FAT_COPY_RUNS)
        return -1;
    const std::int64_t cluster_bytes = cluster_size;
    std::int64_t cluster = first;
    std::int64_t remaining = length;
    while (remaining > 0) {
        // Reaching cluster 0 or 1 before `length` is covered ends the read as a chain end, not an
        // error.
        if (cluster < 2)
            return 0;
        // Leaving the volume falls to the return, which yields 0 unless is_good_cluster accepts
        // the cluster.
        if (cluster >= max_cluster)
            break;
        // With 4096-byte clusters and 1000 bytes left, this reads 1000, or 4096 when whole
        // clusters are asked for.
        const std::int64_t amount = whole_clusters || remaining > cluster_bytes ? cluster_bytes : remaining;
        const std::int64_t got = cread(cluster, buffer, static_cast<std::uint32_t>(amount), shift, true);
        // A result of -2 counts as read, alongside a full read.
        if (got != amount && got != -2)
            return -1;
        if (buffer)
            buffer += cluster_bytes;
        if (walked)
            *walked += std::min(amount, remaining);
        cluster = fat_next(static_cast<int>(cluster), fat_copy);
        remaining -= cluster_bytes;
    }
    return is_good_cluster(cluster) ? cluster : 0;
}

std::int64_t read_contiguous(unsigned char* buffer, std::int64_t length, std::int64_t first, std::int64_t shift,
                             std::int64_t skip)
{
    if (first >= max_cluster)
        return -1;
    const std::int64_t start = calc_cluster_pos(first) + shift + skip;
    std::int64_t done = 0;
    while (done < length) {
        // A 20 MiB file is read in pieces of 8, 8 and 4 MiB.
        const std::int64_t amount = std::min(max_read, length - done);
        const std::int64_t got = wio_read_display(start + done, buffer ? buffer + done : nullptr,
                                                  static_cast<std::uint32_t>(amount), true);
        // A negative device result passes through; a short positive count becomes -1.
        if (got != amount)
            return got < 0 ? got : -1;
        done += amount;
    }
    return done;
}

bool read_file(unsigned char* buffer, std::int64_t size, std::int64_t first, int fat_copy, std::int64_t shift)
{
    if (size <= 0)
        return true;
    if (fat_copy == FAT_COPY_RUNS)
        return read_volume_runs(buffer, size, shift, 0) >= 0;
    if (fat_copy == -1)
        return read_contiguous(buffer, size, first, shift, 0) == size;
    // A chain that ends early (0) still succeeds; only a read error fails.
    return read_chain(buffer, size, first, fat_copy, shift, false) != -1;
}

std::int64_t bytes_on_card(std::int64_t size, std::int64_t first, int fat_copy, std::int64_t shift)
{
    // Run-based files and volumes without geometry count the whole size.
    if (size <= 0 || fat_copy == FAT_COPY_RUNS || cluster_size == 0)
        return std::max<std::int64_t>(size, 0);
    // Reads past the card's known end give zeros, none of the file's bytes.
    const std::int64_t card_end = original_device_size > 0 ? original_device_size : -1;
    const auto held_from = [card_end](std::int64_t at, std::int64_t amount) {
        // With the card ending at 1000, 512 bytes at 900 give 100, and at 1100 give 0.
        return card_end < 0 ? amount : std::clamp<std::int64_t>(card_end - at, 0, amount);
    };
    if (fat_copy == -1)
        return first < 2 || first >= max_cluster ? 0 : held_from(calc_cluster_pos(first) + shift, size);
    const std::int64_t cluster_bytes = cluster_size;
    std::int64_t held = 0;
    std::int64_t cluster = first;
    while (held < size) {
        if (!is_good_cluster(cluster) || cluster >= max_cluster)
            break;
        const std::int64_t amount = std::min(cluster_bytes, size - held);
        const std::int64_t got = held_from(calc_cluster_pos(cluster) + shift, amount);
        held += got;
        // Counting stops at the first cluster the card holds only in part.
        if (got < amount)
            break;
        cluster = fat_next(static_cast<int>(cluster), fat_copy);
    }
    return held;
}
