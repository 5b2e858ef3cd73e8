/*
 * Holds a set of sector numbers as a map from first sector to one past the last. After every add,
 * the ranges are disjoint and never touch, and sectors_ holds their total length. Lookups take
 * upper_bound and step back to the single range that could hold the sector. When an add pushes the
 * count past the bound, the new range is bridged to its nearest neighbour, and the gap sectors
 * then count as members.
 */
#include "engine/io/sector_ranges.h"

#include <algorithm>
#include <iterator>
#include <limits>

// The bound is at least 1. With a bound of 1, every insert ends up merging everything into a
// single range.
sector_ranges::sector_ranges(std::size_t max_ranges) : max_ranges_(std::max<std::size_t>(max_ranges, 1)) {}

bool sector_ranges::contains(std::uint64_t sector) const
{
    auto it = ranges_.upper_bound(sector);
    if (it == ranges_.begin())
        return false;
    --it;
    return sector < it->second;
}

std::uint64_t sector_ranges::first_from(std::uint64_t sector) const
{
    auto it = ranges_.upper_bound(sector);
    if (it != ranges_.begin()) {
        const auto before = std::prev(it);
        if (sector < before->second)
            return sector;
    }
    // With ranges [10,20) and [30,40): first_from(15) is 15, first_from(25) is 30, and
    // first_from(45) is UINT64_MAX.
    return it == ranges_.end() ? std::numeric_limits<std::uint64_t>::max() : it->first;
}

std::uint64_t sector_ranges::count_in(std::uint64_t first, std::uint64_t end) const
{
    if (first >= end)
        return 0;
    std::uint64_t n = 0;
    auto it = ranges_.upper_bound(first);
    // A range starting before `first` may still overlap it, so the loop starts there.
    if (it != ranges_.begin())
        --it;
    for (; it != ranges_.end() && it->first < end; ++it) {
        const std::uint64_t from = std::max(first, it->first);
        const std::uint64_t to = std::min(end, it->second);
        if (from < to)
            n += to - from;
    }
    return n;
}

void sector_ranges::insert(std::uint64_t sector)
{
    // UINT64_MAX is refused because sector + 1 would wrap to 0.
    if (sector == std::numeric_limits<std::uint64_t>::max() || contains(sector))
        return;
    add_range(sector, sector + 1);
}

void sector_ranges::add_range(std::uint64_t start, std::uint64_t end)
{
    // Take in every range that overlaps or touches [start, end).
    auto it = ranges_.upper_bound(start);
    // A previous range ending exactly at start is taken in too: [5,10) plus sector 10 becomes
    // [5,11).
    if (it != ranges_.begin() && std::prev(it)->second >= start)
        --it;
    while (it != ranges_.end() && it->first <= end) {
        start = std::min(start, it->first);
        end = std::max(end, it->second);
        // The old lengths are subtracted and the merged length is added, so sectors_ stays exact.
        sectors_ -= it->second - it->first;
        it = ranges_.erase(it);
    }
    ranges_.emplace(start, end);
    sectors_ += end - start;
    if (ranges_.size() > max_ranges_)
        join_nearest(start);
}

void sector_ranges::join_nearest(std::uint64_t start)
{
    const auto it = ranges_.find(start);
    if (it == ranges_.end())
        return;
    const std::uint64_t none = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t gap_before = it == ranges_.begin() ? none : it->first - std::prev(it)->second;
    const auto after = std::next(it);
    const std::uint64_t gap_after = after == ranges_.end() ? none : after->first - it->second;
    if (gap_before == none && gap_after == none)
        return;
    // Ties go to the earlier neighbour. The added gap touches both ranges, so the count falls back
    // to the bound without recursing further. For example, with a bound of 2, adding [8,10) to
    // [0,5) and [20,30) bridges [5,8) and gives [0,10).
    if (gap_before <= gap_after)
        add_range(std::prev(it)->second, it->first);
    else
        add_range(it->second, after->first);
}

void sector_ranges::clear()
{
    ranges_.clear();
    sectors_ = 0;
}
