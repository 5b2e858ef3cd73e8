/*
 * Walks the window's clusters: window_last_cluster turns the read range's byte end into a cluster
 * bound, and next steps past clusters should_skip rejects, up to that bound.
 */
#include "engine/recovery/cluster_iterator.h"

#include "engine/io/device_io.h"
#include "engine/fat/read_range.h"
#include "engine/core/engine_messages.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/volume_state.h"

std::int64_t window_last_cluster()
{
    if (!wio_read_range.in_force() || cluster_size == 0)
        return max_cluster;
    const std::int64_t end = wio_read_range.end;
    if (end > cluster2)
        return (end - cluster2) / cluster_size + 2;
    return end - cluster2;
}

bool cluster_iterator_t::next()
{
    const std::int64_t first = wio_read_range.first_cluster;
    const std::int64_t last = window_last_cluster();
    std::int64_t candidate = cluster < first ? first : static_cast<std::int64_t>(cluster) + 1;
    while (candidate <= last && should_skip(static_cast<int>(candidate))) {
        if (cancelled()) {
            cluster = 0;
            return false;
        }
        ++candidate;
    }
    if (candidate > last) {
        cluster = static_cast<std::int32_t>(last);
        return false;
    }
    cluster = static_cast<std::int32_t>(candidate);
    return true;
}
