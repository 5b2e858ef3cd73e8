#pragma once
// The part of the input the analysis may read, in bytes and in clusters of
// the volume under analysis, and the reads of the engine input that keep to
// it. Without a range in force every byte may be read.

#include <cstdint>

// The part of the input the analysis may read.
struct wio_read_range_t {
    std::int64_t start = -1;
    std::int64_t end = -1;
    std::int32_t first_cluster = 2;

    bool in_force() const { return start != -1 && end != -1; }
    // The same over the geometry of the volume under analysis.
    void set_range(std::int64_t start, std::int64_t end);
    void progress(std::int64_t cluster) const;
    // Stores both ends; the first cluster follows from the data area's start
    // and the cluster size.
    void set_range(std::int64_t start, std::int64_t end, std::int64_t cluster2, std::uint32_t cluster_size);
    // False only when `use` is set, a range is in force and the bytes are not
    // wholly inside it.
    bool can_read_bytes(bool use, std::int64_t offset, std::uint32_t len) const;
    // Reports the percentage of the range's clusters reached.
    void progress(std::int64_t cluster, std::int64_t cluster2, std::uint32_t cluster_size, std::int64_t max_cluster) const;
};
extern wio_read_range_t wio_read_range;

// Reads the engine input. A null `buf` asks whether the bytes may be read.
std::int64_t wio_read_display(std::int64_t offset, void* buf, std::uint32_t len, bool use_range);
// wio_read_display for readers running side by side (wio_read_side_by_side,
// which tells of bytes left for the caller to hand to the device cache in
// `hand_over` when it is given).
std::int64_t wio_read_concurrent(std::int64_t offset, void* buf, std::uint32_t len, bool use_range,
                                 bool* hand_over = nullptr);
