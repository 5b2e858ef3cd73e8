#pragma once
// Where the cluster scan met file headers and uniform clusters. The
// contiguous passes and the shifted passes walk these lists instead of
// reading the card again.
//
// One sorted list per sector index inside a cluster (a header at byte
// k x 512 of cluster c is in list k under c), filled in cluster order by the
// scan, and one bit per cluster for uniform clusters: a few bytes per header
// and one bit per cluster, whatever the card's size.

#include <cstddef>
#include <cstdint>
#include <vector>

// The scan read the whole file and its structure told no size.
constexpr std::int64_t NO_SCANNED_SIZE = -1;

struct header_hit_t {
    std::int32_t cluster;
    std::int32_t type_index; // into header_type_names()
    // The file's size as the scan measured it while reading the card; 0 when
    // it was not measured (a read fault or a gap cut its stream, or none was
    // started), NO_SCANNED_SIZE when its structure told none.
    std::int64_t scanned_size = 0;
};

// Empties the tables for clusters of `sectors_per_cluster` sectors.
void clear_header_tables(std::uint32_t sectors_per_cluster);
// Records a header of `type` at sector `sector` of `cluster`. Clusters come
// in ascending order per sector index (a cluster met again replaces nothing).
// False when nothing was recorded.
bool record_header(std::int32_t cluster, std::uint32_t sector, const char* type);
// The size of the file whose header is recorded at `sector` of `cluster`, as
// measured from the card's data lying on from there: the size the file's
// own structure gives on any longer stretch of that data.
void note_scanned_size(std::int32_t cluster, std::uint32_t sector, std::int64_t size);
// That size, 0 when not measured, NO_SCANNED_SIZE when it told none.
std::int64_t scanned_size(std::int32_t cluster, std::uint32_t sector);
void note_uniform_cluster(std::int32_t cluster);
bool is_uniform_cluster(std::int32_t cluster);

// The header type recorded for `cluster` at byte `shift` of it (-1: the
// current cluster_shift), or null.
const char* cluster_signature_name(std::int32_t cluster, std::int32_t shift);
// The first cluster in [from, to) with a header recorded at sector index
// `sector`, 0 when none has.
std::int32_t first_header_cluster(std::int32_t from, std::int32_t to, std::uint32_t sector);
// The headers recorded at sector index `sector`, by cluster.
const std::vector<header_hit_t>& headers_at(std::uint32_t sector);
std::uint32_t header_sector_count();
// The type names met, in order of first appearance.
const std::vector<const char*>& header_type_names();
