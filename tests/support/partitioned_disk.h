#pragma once
// A disk image that holds several FAT volumes, as a card partitioned on a
// computer: an MBR (or GUID) partition table written by sfdisk, and at each partition's
// start a volume built by a CardImageBuilder (set to the partition's size,
// without a table of its own), its boot record's hidden sectors set to the
// start as formatters set them.
//
//   test_support::CardImageBuilder first, second;
//   first.set_size(8 << 20).set_fat(16).add_file("A.TXT", "a");
//   second.set_size(8 << 20).set_fat(32).add_file("B.TXT", "b");
//   const QString error = test_support::build_partitioned_disk(
//       path, 20 << 20, {{2048, &first, 0x06}, {2048 + 16384, &second, 0x0C, true}});

#include "card_image_builder.h"

#include <QString>

#include <vector>

namespace test_support {

struct DiskPartition {
    qint64 start_sector;
    CardImageBuilder* volume;
    int type;            // the partition type byte: 0x01, 0x04, 0x06, 0x0B, 0x0C ...
    bool active = false; // status 0x80 (a camera's "bootable" flag), else 0
};

enum class PartitionTable {
    mbr,
    // A GUID partition table behind a protective MBR; the entries are basic
    // data partitions (their type byte and status are not used).
    gpt,
};

// Builds the disk at `path` (`size` bytes, sparse). Returns an error text,
// empty on success.
QString build_partitioned_disk(const QString& path, qint64 size, const std::vector<DiskPartition>& partitions,
                               PartitionTable table = PartitionTable::mbr);

} // namespace test_support
