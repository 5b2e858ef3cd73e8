/*
 * Guesses a FAT's type by decoding the table as each candidate type and scoring the chains it
 * forms. score_fat_type walks each chain from its head: chains of three or more clusters add
 * points, and walks that run into an already walked cluster cost points. fat_too_large_for_type
 * rules out types whose entry count the table exceeds, and choose_fat_type keeps the best score
 * over both copies and the remaining types, or -1 when no single type stands out.
 */
#include "engine/fat/fat_type_scoring.h"

#include "engine/fat/fat_tables.h"
#include "engine/fat/volume_state.h"
#include "platform/pause_gate.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// Once the score passes this value, no new chains are started.
constexpr long long SCORE_CAP = 134217727;
constexpr long long COLLISION_COST = 4096;
// Entries a table of a type may exceed its limit by (its rounding slack).
constexpr std::int64_t type_slack[3] = {341, 256, 128};
constexpr std::int64_t type_limit[3] = {0xFF0, 0xFFF0, 8192000};

} // namespace

std::int64_t fat_entry_limit(std::int64_t fat_bytes, int type)
{
    // The number of entries a table of `fat_bytes` holds, plus 2: 4608 bytes give 3074 for FAT12.
    return std::max<std::int64_t>(fat_bytes, 0) * 2 / fat_nibbles[fat_type_index(type)] + 2;
}

bool fat_too_large_for_type(std::int64_t fat_bytes, int type)
{
    const int t = fat_type_index(type);
    return fat_entry_limit(fat_bytes, t) - type_slack[t] > type_limit[t];
}

long long score_fat_type(const unsigned char* fat, std::size_t len, int type)
{
    const int t = fat_type_index(type);
    // Chains end at values the type reserves, whatever the table's size.
    const std::int64_t limit = std::min<std::int64_t>(fat_entry_limit(static_cast<std::int64_t>(len), t), fat_largest[t] + 1);
    if (!fat || limit <= 2)
        return 0;
    const auto valid = [limit](std::int64_t n) { return n >= 2 && n < limit; };

    // Marks the clusters that some entry points to, so that walks start only at chain heads.
    std::vector<std::uint8_t> has_prev(static_cast<std::size_t>(limit), 0);
    for (std::int64_t c = 2; c < limit; ++c) {
        const std::int64_t next = read_fat_entry(fat, len, t, c);
        if (valid(next))
            has_prev[static_cast<std::size_t>(next)] = 1;
    }

    std::vector<std::uint8_t> seen(static_cast<std::size_t>(limit), 0);
    long long score = 0;
    long long collisions = 0;
    for (std::int64_t start = 2; start < limit && score <= SCORE_CAP; ++start) {
        if ((start & 0xFFFF) == 0)
            pause_point();
        if (seen[static_cast<std::size_t>(start)] || has_prev[static_cast<std::size_t>(start)])
            continue;
        long long length = 0;
        std::int64_t cluster = start;
        while (valid(cluster) && !seen[static_cast<std::size_t>(cluster)]) {
            seen[static_cast<std::size_t>(cluster)] = 1;
            ++length;
            cluster = read_fat_entry(fat, len, t, cluster);
        }
        // A walk that stopped at a valid cluster has met an earlier walk: a merge or a loop.
        if (valid(cluster))
            ++collisions;
        if (length >= 3)
            score += length > 10 ? 1024 : (1LL << length);
    }
    return score - COLLISION_COST * collisions;
}

int choose_fat_type(const unsigned char* const copies[2], std::size_t fat_bytes, bool try_fat32)
{
    long long best = std::numeric_limits<long long>::min();
    long long worst = std::numeric_limits<long long>::max();
    int best_type = -1;
    bool types_tried[3] = {false, false, false};
    for (int copy = 0; copy < 2; ++copy) {
        if (!copies[copy])
            continue;
        for (int type = FAT12; type <= (try_fat32 ? FAT32 : FAT16); ++type) {
            if (fat_too_large_for_type(static_cast<std::int64_t>(fat_bytes), type))
                continue;
            types_tried[type] = true;
            const long long score = score_fat_type(copies[copy], fat_bytes, type);
            // Ties go to the later type or copy.
            if (score >= best) {
                best = score;
                best_type = type;
            }
            worst = std::min(worst, score);
        }
    }
    // A table that only one type can read is of that type, whatever it holds.
    if (types_tried[FAT12] + types_tried[FAT16] + types_tried[FAT32] == 1)
        return best_type;
    // If all scores are equal, -1 is returned; the same happens when no type was tried.
    if (best_type == -1 || best == worst)
        return -1;
    return best_type;
}
