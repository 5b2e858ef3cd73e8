/*
 * Lays a byte stream over the clusters a cluster_iterator_t yields after a start cluster: cover
 * lengthens the run list only as reads reach further, run_at finds an offset's run by binary
 * search, and read, cluster_of and end_of map stream offsets to device bytes or clusters.
 */
#include "engine/recovery/contiguous_reader.h"

#include "engine/fat/read_range.h"
#include "engine/fat/cluster_geometry.h"
#include "engine/fat/volume_state.h"

#include <algorithm>

file_t::file_t(std::int32_t start)
{
    // The start cluster is taken as given, without should_skip; the walk goes on from it.
    runs_.push_back({0, start, 1});
    covered_ = cluster_size;
    walk_.cluster = start;
}

void file_t::cover(std::int64_t end)
{
    while (covered_ < end && !ended_ && cluster_size != 0) {
        if (!walk_.next()) {
            ended_ = true;
            stopped_ = walk_.cluster == 0;
            break;
        }
        run_t& last = runs_.back();
        // A cluster right after the last run lengthens it, so a file on consecutive clusters stays
        // one run.
        if (last.first + last.count == walk_.cluster)
            ++last.count;
        else
            runs_.push_back({covered_, walk_.cluster, 1});
        covered_ += cluster_size;
    }
}

const file_t::run_t& file_t::run_at(std::int64_t at) const
{
    const auto next = std::upper_bound(runs_.begin(), runs_.end(), at,
                                       [](std::int64_t offset, const run_t& run) { return offset < run.at; });
    return *(next - 1);
}

std::size_t file_t::read(std::int64_t at, unsigned char* out, std::size_t n)
{
    if (at < 0 || n == 0)
        return 0;
    cover(at + static_cast<std::int64_t>(n));
    std::size_t copied = 0;
    while (copied < n && at < covered_) {
        const run_t& run = run_at(at);
        const std::int64_t run_end = run.at + static_cast<std::int64_t>(run.count) * cluster_size;
        // Each read stays within 16 MiB, which the uint32_t cast below holds.
        const std::int64_t amount = std::min({static_cast<std::int64_t>(n - copied), run_end - at, std::int64_t(1) << 24});
        const std::int64_t device = calc_cluster_pos(run.first) + cluster_shift + (at - run.at);
        if (wio_read_display(device, out + copied, static_cast<std::uint32_t>(amount), true) != amount)
            break;
        copied += static_cast<std::size_t>(amount);
        at += amount;
    }
    return copied;
}

std::int32_t file_t::cluster_of(std::int64_t at)
{
    if (at < 0 || cluster_size == 0)
        return 0;
    cover(at + 1);
    if (at >= covered_)
        return 0;
    const run_t& run = run_at(at);
    return run.first + static_cast<std::int32_t>((at - run.at) / cluster_size);
}

std::int32_t file_t::end_of(std::int64_t size)
{
    const std::int32_t last = cluster_of(size - 1);
    // A size of 8,192 with 4,096-byte clusters looks up byte 8,191 and returns the cluster after
    // it.
    return last == 0 ? 0 : last + 1;
}
