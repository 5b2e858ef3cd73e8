/*
 * Holds the one byte range the analysis may read and gates reads of the engine input by it.
 * set_range stores the byte ends and works out the range's first cluster from the data area's
 * start. progress turns a cluster number into a percentage of the range's clusters.
 * wio_read_display and wio_read_concurrent ask can_read_bytes before touching the input: a read
 * outside the range gets zeros, or -2 when the buffer is null. The shorter overloads take their
 * geometry from the volume state.
 */
#include "engine/fat/read_range.h"

#include "engine/io/device_io.h"
#include "engine/core/engine_messages.h"
#include "engine/fat/volume_state.h"

#include <cstring>

wio_read_range_t wio_read_range;

void wio_read_range_t::set_range(std::int64_t new_start, std::int64_t new_end, std::int64_t cluster2,
                                 std::uint32_t cluster_size)
{
    start = new_start;
    end = new_end;
    // Example: start 0x10000, data area at 0x8000, clusters of 4096 bytes give 0x8000 / 4096 + 2 =
    // cluster 10. No range, or a start at or before the data area, counts from cluster 2.
    if (start != -1 && start > cluster2 && cluster_size > 0)
        first_cluster = static_cast<std::int32_t>((start - cluster2) / cluster_size + 2);
    else
        first_cluster = 2;
}

void wio_read_range_t::set_range(std::int64_t new_start, std::int64_t new_end)
{
    set_range(new_start, new_end, cluster2, cluster_size);
}

void wio_read_range_t::progress(std::int64_t cluster) const
{
    progress(cluster, cluster2, cluster_size, max_cluster);
}

bool wio_read_range_t::can_read_bytes(bool use, std::int64_t offset, std::uint32_t len) const
{
    if (!use || !in_force())
        return true;
    // The end is exclusive: the last byte read, offset + len - 1, must lie before it.
    return offset >= start && offset + len <= end;
}

void wio_read_range_t::progress(std::int64_t cluster, std::int64_t cluster2, std::uint32_t cluster_size,
                                std::int64_t max_cluster) const
{
    if (cluster < first_cluster || cluster_size == 0)
        return;
    std::int64_t last = max_cluster;
    // With end 0x20000, data area 0x8000 and 4096-byte clusters, last is 0x18000 / 4096 + 2 = 26.
    // An end before the data area gives a negative last, which the next check rejects.
    if (end != -1)
        last = end >= cluster2 ? (end - cluster2) / cluster_size + 2 : end - cluster2;
    if (cluster > last || last <= first_cluster)
        return;
    // For first cluster 10 and last 26, cluster 18 reports (8 * 100) / 16 = 50.
    report_progress(static_cast<int>((cluster - first_cluster) * 100 / (last - first_cluster)));
}

std::int64_t wio_read_display(std::int64_t offset, void* buf, std::uint32_t len, bool use_range)
{
    // Bytes outside the range read as zeros with a result of 0, not as a failed read.
    if (!wio_read_range.can_read_bytes(use_range, offset, len)) {
        if (!buf)
            return -2;
        std::memset(buf, 0, len);
        return 0;
    }
    // Inside the range a null buffer only learns that all len bytes may be read.
    if (!buf)
        return len;
    return wio_read(input, offset, buf, len);
}

std::int64_t wio_read_concurrent(std::int64_t offset, void* buf, std::uint32_t len, bool use_range, bool* hand_over)
{
    if (hand_over)
        *hand_over = false;
    // Null buffers and reads outside the range take the display path so that they get its answers.
    // Only real reads inside the range go side by side, and hand_over stays false for the others.
    if (!buf || !wio_read_range.can_read_bytes(use_range, offset, len))
        return wio_read_display(offset, buf, len, use_range);
    return wio_read_side_by_side(offset, buf, len, hand_over);
}
