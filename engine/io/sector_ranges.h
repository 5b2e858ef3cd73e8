#pragma once
// A set of sector numbers kept as ranges: a card that fails every read, or a
// long bad area, costs one range instead of one entry per sector. The number
// of ranges is bounded: past the bound a new range is joined to its nearest
// neighbour, the sectors in between counted with it, so memory stays small
// even when every other sector of a large card fails.

#include <cstddef>
#include <cstdint>
#include <map>

class sector_ranges {
public:
    static constexpr std::size_t default_max_ranges = 65536;
    explicit sector_ranges(std::size_t max_ranges = default_max_ranges);

    bool contains(std::uint64_t sector) const;
    void insert(std::uint64_t sector);
    // The first member at or after `sector`; UINT64_MAX when none.
    std::uint64_t first_from(std::uint64_t sector) const;
    // Members in [first, end).
    std::uint64_t count_in(std::uint64_t first, std::uint64_t end) const;
    // Members in all.
    std::uint64_t size() const { return sectors_; }
    bool empty() const { return sectors_ == 0; }
    std::size_t range_count() const { return ranges_.size(); }
    void clear();

private:
    // Joins [start, end) into the ranges, merging what touches it.
    void add_range(std::uint64_t start, std::uint64_t end);
    // Joins the range starting at `start` to its nearest neighbour.
    void join_nearest(std::uint64_t start);

    std::map<std::uint64_t, std::uint64_t> ranges_; // first sector -> one past the last
    std::uint64_t sectors_ = 0;
    std::size_t max_ranges_;
};
