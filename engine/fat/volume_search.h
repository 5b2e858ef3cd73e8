#pragma once
// Finding the volume on a card that may be damaged: the partition table and
// boot record are not trusted, the first sectors are scanned for a master
// boot record, a partition boot record, the FAT copies and the root
// directory; the FATs found are read and their type told from the chains
// they hold.

#include <cstdint>
#include <string>
#include <vector>

// Scan window: at most a tenth of the input and never more than this.
constexpr std::int64_t MAX_VOLUME_SCAN = 1024000000;
// When nothing of a volume lies in that window, the search goes on for a
// sound boot record up to here: partitions start within a card's first
// megabytes, which on a small card lie past its first tenth.
constexpr std::int64_t FURTHER_VOLUME_SCAN = 64 << 20;

// Empties the volume state for a new analysis, with the recovered tree.
void reset_volume();
// The same, keeping the tree and the files of the card's other volumes.
void reset_volume_state();
// Runs the whole search, looking no further than `end` when above 0 (where
// the card's next volume starts). Returns the volume size the boot record
// states, 0 when no boot record was found.
std::int64_t get_size_from_pbr(std::int64_t end = -1);
// The search of one volume of the partition table, from its boot record at
// `start` up to `end` at most (the volume state is reset first). Returns
// the volume size the boot record states.
std::int64_t search_volume_at(std::int64_t start, std::int64_t end);

// A FAT volume that the card's partition table lists.
struct card_volume {
    // Byte offset of its boot record.
    std::int64_t start;
    // Where its analysis ends: the next volume's start, or the input's end.
    std::int64_t end;
    // Its label (root entry or boot record), empty for none.
    std::string label;
    // Its boot record is sound; else the volume is analysed as a card whose
    // boot record is damaged.
    bool sound;
};
// The card's volumes in the order of the card: every entry of the
// partition table in sector 0, MBR or GUID (whatever its status and its boot
// record), but one that starts inside the partition before it without a
// sound boot record of its own; without a table, the sound boot record met
// first in the card's first 64 MB and those that follow the end of a volume
// found within 64 MB, as partitions follow one another.
std::vector<card_volume> list_card_volumes();
// What the boot record at `start` tells of the volume there, up to `end`
// (0: as far as the record says): sound or not, and its label. The one
// place where a partition's boot record is judged.
card_volume judge_partition(std::int64_t start, std::int64_t end);
// The most volumes followed, with a partition table or without.
constexpr std::size_t MAX_CARD_VOLUMES = 16;
// One scan from `start` below `limit`; true when a valid master boot record was met.
bool find_volume_structures(std::int64_t start, std::int64_t limit, bool with_mbr);
// Reads the FAT copies and settles the type, max_cluster and (when unknown)
// the cluster size. False when the FATs cannot be placed (in probe mode) or
// no memory is left for them.
bool read_fats(bool probe);
// The type from the boot record's type text; unchanged without one.
void detect_fat_type();
