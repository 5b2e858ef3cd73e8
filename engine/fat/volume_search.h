#pragma once
// Finding the volume on a card that may be damaged: the partition table and
// boot record are not trusted, the first sectors are scanned for a master
// boot record, a partition boot record, the FAT copies and the root
// directory; the FATs found are read and their type told from the chains
// they hold.

#include <cstdint>

// Scan window: at most a tenth of the input and never more than this.
constexpr std::int64_t MAX_VOLUME_SCAN = 1024000000;

// Empties the volume state for a new analysis.
void reset_volume();
// Runs the whole search. Returns the volume size the boot record states, 0
// when no boot record was found.
std::int64_t get_size_from_pbr();
// One scan from `start` below `limit`; true when a valid master boot record was met.
bool find_volume_structures(std::int64_t start, std::int64_t limit, bool with_mbr);
// Reads the FAT copies and settles the type, max_cluster and (when unknown)
// the cluster size. False when the FATs cannot be placed (in probe mode) or
// no memory is left for them.
bool read_fats(bool probe);
// The type from the boot record's type text; unchanged without one.
void detect_fat_type();
