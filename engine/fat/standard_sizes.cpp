/*
 * Builds the table of standard card sizes once, at static initialisation, and answers size
 * questions against it. make_table gives each row a boot parameter block whose 32-bit total sector
 * count is the row's unit count times 2,000; its other fields vary with the row index.
 * get_size_by_index turns a row into bytes and calc_size_index finds the nearest row. The other
 * functions compare and choose sizes through those two.
 */
#include "engine/fat/standard_sizes.h"

#include <cstdlib>

namespace {

bpb_t make_row(int index, std::uint32_t total_sectors)
{
    bpb_t row{};
    le::put16(row.bytes_per_sector_, 512);
    row.sectors_per_cluster = index <= 12 ? 16 : index == 13 ? 32 : 64;
    le::put16(row.reserved_sectors_, 1);
    row.fat_count = 2;
    le::put16(row.root_entries_, index <= 12 ? 256 : 512);
    row.media = 0xF8;
    le::put16(row.sectors_per_fat16_, 2);
    le::put16(row.sectors_per_track_, index == 0 ? 4 : index <= 2 ? 8 : index <= 6 ? 16 : 32);
    le::put16(row.heads_, index <= 4 ? 4 : index <= 8 ? 8 : 16);
    le::put32(row.total_sectors32_, total_sectors);
    return row;
}

std::array<bpb_t, STANDARD_SIZE_COUNT> make_table()
{
    static const std::uint32_t units[STANDARD_SIZE_COUNT] = {
        1, 2, 4, 8, 16, 32, 48, 64, 96, 128, 192, 256, 384, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536};
    std::array<bpb_t, STANDARD_SIZE_COUNT> table{};
    for (int i = 0; i < STANDARD_SIZE_COUNT; ++i)
        table[static_cast<size_t>(i)] = make_row(i, units[i] * 2000u);
    return table;
}

} // namespace

const std::array<bpb_t, STANDARD_SIZE_COUNT> standard_sizes = make_table();

std::int64_t get_size_by_index(int i)
{
    if (i < 0 || i >= STANDARD_SIZE_COUNT)
        return 0;
    // Counts 512 bytes per sector, the sector size every row is given.
    return static_cast<std::int64_t>(standard_sizes[static_cast<size_t>(i)].total_sectors32()) * 512;
}

int calc_size_index(long long size)
{
    int best = 0;
    // Only a strictly smaller distance replaces the best row, so ties keep the lower one. For
    // example, 1,536,000 bytes lies 512,000 from both rows 0 and 1 and gets row 0.
    long long best_distance = std::llabs(size - get_size_by_index(0));
    for (int i = 1; i < STANDARD_SIZE_COUNT; ++i) {
        const long long distance = std::llabs(size - get_size_by_index(i));
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

bool same_standard_size(std::int64_t a, std::int64_t b)
{
    if (b == 0 || b > a)
        return false;
    if (a == b)
        return true;
    const int index = calc_size_index(a);
    // The largest row also takes every size above it, so two sizes that both fall there are not
    // taken as equal.
    return index == calc_size_index(b) && index != STANDARD_SIZE_COUNT - 1;
}

long long get_default_size(long long a, long long b)
{
    return same_standard_size(a, b) ? b : a;
}

bool should_use_custom_size(long long size)
{
    const long long distance = std::llabs(size - get_size_by_index(calc_size_index(size)));
    // True when the nearest row is more than a tenth of size away. For example, 3,000,000 is
    // nearest row 1 at 952,000 away, and 9,520,000 exceeds it, so the answer is true.
    return size < 10 * distance;
}
