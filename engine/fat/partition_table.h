#pragma once
// The partitions a card's table lists: the four entries of a master boot
// record, or, behind a protective MBR (an entry of type 0xEE), the entries
// of the GUID partition table whose header lies in the sector after it.
// Nothing here is trusted beyond lying inside the input: whether a
// partition holds a volume is told by its boot record and its sectors.

#include "engine/fat/fat_records.h"

#include <cstdint>
#include <vector>

struct partition_entry {
    // Byte offsets in the input; `end` as the table gives it (it may lie
    // past the end of an image cut short, or inside the next partition).
    std::int64_t start;
    std::int64_t end;
    // Status 0x80 (an MBR entry a camera marks as its card's).
    bool active;
    // Its type is one a FAT volume is given (or none): an entry typed for
    // another file system (Linux, swap, ...) whose boot record is not a
    // sound FAT one is no damaged FAT volume.
    bool fat_type = true;
};

// The partitions of the table in `sector`, read at byte `table` of the input
// (the start its entries count from): every entry that is used and starts
// inside the input, in the order of the card; extended partitions (which hold
// further tables, not volumes) left out. Empty when the sector holds no
// table.
std::vector<partition_entry> read_partition_table(const unsigned char* sector, std::int64_t table);
// Whether `sector` can hold a table at all: signed, and a sound MBR or one
// with a protective entry. Cheap (nothing read, nothing allocated), for a
// scan that meets many signed sectors.
bool may_hold_partition_table(const unsigned char* sector);
