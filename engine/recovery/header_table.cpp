/*
 * Keeps the cluster scan's findings as lists, one per sector index in a cluster, each sorted by
 * cluster, plus one bit per cluster marked uniform. clear_header_tables must run first, since it
 * sizes the lists to the cluster's sector count. record_header only appends in ascending cluster
 * order, which the binary searches in find_hit and first_header_cluster rely on. Type names are
 * stored once and each hit holds their index.
 */
#include "engine/recovery/header_table.h"

#include "engine/fat/volume_state.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {
std::vector<std::vector<header_hit_t>> header_maps;
std::vector<const char*> header_names;
// Maps a type's text to its index in header_names, so two pointers to equal texts share one index.
std::unordered_map<std::string, int> header_name_index;
std::vector<bool> uniform_clusters;
// Returned by headers_at for a sector index past the tables, so callers always get a list to walk.
const std::vector<header_hit_t> no_hits;

int type_index_of(const char* type)
{
    // Type names are fixed texts or rows of the signature table; the text
    // decides, not the address.
    const std::string key(type, std::strlen(type));
    const auto found = header_name_index.find(key);
    if (found != header_name_index.end())
        return found->second;
    const int index = static_cast<int>(header_names.size());
    header_names.push_back(type);
    header_name_index.emplace(key, index);
    return index;
}
} // namespace

void clear_header_tables(std::uint32_t sectors_per_cluster)
{
    // Keeps at least one list even when the argument is 0; swapping with a fresh vector gives back
    // the old memory instead of keeping its capacity.
    std::vector<std::vector<header_hit_t>>(std::max<std::uint32_t>(sectors_per_cluster, 1)).swap(header_maps);
    header_names.clear();
    header_name_index.clear();
    std::vector<bool>().swap(uniform_clusters);
}

bool record_header(std::int32_t cluster, std::uint32_t sector, const char* type)
{
    if (!type || sector >= header_maps.size())
        return false;
    std::vector<header_hit_t>& hits = header_maps[sector];
    // Refusing a cluster at or below the last one keeps each list strictly ascending, so
    // lower_bound can search it and no cluster appears twice.
    if (!hits.empty() && hits.back().cluster >= cluster)
        return false;
    hits.push_back({cluster, type_index_of(type)});
    return true;
}

namespace {
header_hit_t* find_hit(std::int32_t cluster, std::uint32_t sector)
{
    if (sector >= header_maps.size())
        return nullptr;
    std::vector<header_hit_t>& hits = header_maps[sector];
    const auto it = std::lower_bound(hits.begin(), hits.end(), cluster,
                                     [](const header_hit_t& hit, std::int32_t c) { return hit.cluster < c; });
    return it != hits.end() && it->cluster == cluster ? &*it : nullptr;
}
} // namespace

void note_scanned_size(std::int32_t cluster, std::uint32_t sector, std::int64_t size)
{
    if (header_hit_t* hit = find_hit(cluster, sector))
        hit->scanned_size = size;
}

std::int64_t scanned_size(std::int32_t cluster, std::uint32_t sector)
{
    const header_hit_t* hit = find_hit(cluster, sector);
    return hit ? hit->scanned_size : 0;
}

void note_uniform_cluster(std::int32_t cluster)
{
    if (cluster < 0)
        return;
    const std::size_t at = static_cast<std::size_t>(cluster);
    if (uniform_clusters.size() <= at)
        uniform_clusters.resize(std::max<std::size_t>(at + 1, static_cast<std::size_t>(std::max(max_cluster, 0)) + 1), false);
    uniform_clusters[at] = true;
}

bool is_uniform_cluster(std::int32_t cluster)
{
    return cluster >= 0 && static_cast<std::size_t>(cluster) < uniform_clusters.size() &&
           uniform_clusters[static_cast<std::size_t>(cluster)];
}

const char* cluster_signature_name(std::int32_t cluster, std::int32_t shift)
{
    if (shift == -1)
        shift = cluster_shift;
    if (shift < 0)
        return nullptr;
    // A byte shift maps to the sector that holds it: shift 1024 gives sector index 2, and shift
    // 1100 also gives 2.
    const header_hit_t* hit = find_hit(cluster, static_cast<std::uint32_t>(shift) / 512);
    return hit ? header_names[static_cast<std::size_t>(hit->type_index)] : nullptr;
}

std::int32_t first_header_cluster(std::int32_t from, std::int32_t to, std::uint32_t sector)
{
    if (sector >= header_maps.size())
        return 0;
    const std::vector<header_hit_t>& hits = header_maps[sector];
    const auto it = std::lower_bound(hits.begin(), hits.end(), from,
                                     [](const header_hit_t& hit, std::int32_t c) { return hit.cluster < c; });
    // lower_bound finds the first hit at or after `from`, and it counts only below `to`: with hits
    // at 5 and 9, the range [6, 9) gives 0.
    return it != hits.end() && it->cluster < to ? it->cluster : 0;
}

const std::vector<header_hit_t>& headers_at(std::uint32_t sector)
{
    return sector < header_maps.size() ? header_maps[sector] : no_hits;
}

std::uint32_t header_sector_count()
{
    return static_cast<std::uint32_t>(header_maps.size());
}

const std::vector<const char*>& header_type_names()
{
    return header_names;
}
