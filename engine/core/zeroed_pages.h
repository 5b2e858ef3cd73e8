#pragma once
// Memory for tables that hold an entry for every cluster of a card: large
// blocks come straight from the system as zero pages, which take memory only
// once something is written into them, and growing such a table writes
// nothing into its new elements. A card of several TB that holds a small
// volume then costs about what is really written into its tables (the FAT
// read from the card, the entries of the files found), not its size.
//
// Only for element types whose all-zero bytes are their zero value.

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

// Zeroed memory of `bytes` bytes (pages of the system above a threshold);
// null when there is none to be had.
void* allocate_zeroed(std::size_t bytes) noexcept;
void free_zeroed(void* block, std::size_t bytes) noexcept;

template <typename T>
struct zeroed_allocator {
    static_assert(std::is_trivial_v<T>, "zeroed tables hold plain values");
    using value_type = T;

    zeroed_allocator() = default;
    template <typename U>
    zeroed_allocator(const zeroed_allocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        void* block = allocate_zeroed(n * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t n) noexcept { free_zeroed(block, n * sizeof(T)); }

    // A new element keeps the zero its memory came with.
    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }

    template <typename U>
    bool operator==(const zeroed_allocator<U>&) const noexcept
    {
        return true;
    }
};

template <typename T>
using zeroed_vector = std::vector<T, zeroed_allocator<T>>;

// Grows `table` to `size` elements, keeping its contents; the new ones are 0.
template <typename T>
void grow_zeroed(zeroed_vector<T>& table, std::size_t size)
{
    const std::size_t old = table.size();
    if (size <= old)
        return;
    // Room left by an earlier shrink may hold old values; new room is zero.
    const bool in_place = size <= table.capacity();
    table.resize(size);
    if (in_place)
        std::fill(table.begin() + static_cast<std::ptrdiff_t>(old), table.end(), T{});
}

// Makes `table` hold `size` zeros, in fresh memory (the old is given back).
template <typename T>
void reset_zeroed(zeroed_vector<T>& table, std::size_t size)
{
    zeroed_vector<T>(size).swap(table);
}

// Which blocks of a zeroed table were written. A read of any other block is
// answered (zero) without touching the table: on some systems even reading
// an untouched page takes memory. The first block always counts as written,
// so a small table is simply read.
class written_blocks {
public:
    static constexpr std::size_t BLOCK = 65536;

    void clear() { std::vector<bool>().swap(bits); }
    // Marks the bytes [from, to) written.
    void mark(std::size_t from, std::size_t to)
    {
        if (to <= from)
            return;
        const std::size_t last = (to - 1) / BLOCK;
        if (bits.size() <= last)
            bits.resize(last + 1, false);
        for (std::size_t b = from / BLOCK; b <= last; ++b)
            bits[b] = true;
    }
    bool holds(std::size_t byte) const
    {
        const std::size_t b = byte / BLOCK;
        return b == 0 || (b < bits.size() && bits[b]);
    }
    // Calls visit(from, to) for each run of written blocks below `limit` bytes.
    template <typename Visit>
    void for_each_run(std::size_t limit, Visit&& visit) const
    {
        std::size_t b = 0;
        while (b * BLOCK < limit) {
            if (!holds(b * BLOCK)) {
                ++b;
                continue;
            }
            const std::size_t first = b;
            while (b * BLOCK < limit && holds(b * BLOCK))
                ++b;
            visit(first * BLOCK, std::min(b * BLOCK, limit));
        }
    }
    // Bytes of the written blocks below `limit`.
    std::size_t bytes(std::size_t limit) const
    {
        std::size_t total = 0;
        for_each_run(limit, [&](std::size_t from, std::size_t to) { total += to - from; });
        return total;
    }

private:
    std::vector<bool> bits;
};
