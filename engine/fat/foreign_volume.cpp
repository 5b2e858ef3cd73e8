/*
 * Recognises exFAT and NTFS boot records and derives each volume's start, first-cluster offset,
 * cluster size and end. foreign_file_system checks the signature and the name field, then hands
 * the sector to a per-type parser that returns an empty volume when the geometry is out of bounds.
 * find_foreign_volume tries sector 0, then the earliest partition. The last kind found is kept in
 * an atomic, and foreign_volume_text gives its message.
 */
#include "engine/fat/foreign_volume.h"

#include "engine/core/engine_messages.h"
#include "engine/fat/fat_records.h"
#include "engine/fat/partition_table.h"
#include "engine/fat/read_range.h"
#include "engine/fat/volume_state.h"
#include "engine/io/device_io.h"
#include "engine/io/sector_reader.h"

#include <QtGlobal>

#include <atomic>
#include <cstring>
#include <vector>

namespace {

bool signed_record(const unsigned char* sector)
{
    // Bytes 510 and 511 read as a little-endian 0xAA55.
    return le::get16(sector + 510) == 0xAA55;
}

foreign_volume exfat_volume(const unsigned char* sector, std::int64_t offset)
{
    // exFAT keeps the FAT fields of a BIOS parameter block zero, so that no
    // FAT driver takes the volume for its own.
    for (int i = 11; i < 64; ++i)
        if (sector[i] != 0)
            return {};
    // Sizes are powers of two: a sector shift of 9 and a cluster shift of 3 give 512-byte sectors
    // and 4 KiB clusters.
    const unsigned sector_shift = sector[108];
    const unsigned cluster_shift = sector[109];
    const std::int64_t volume_sectors = static_cast<std::int64_t>(le::get32(sector + 72)) |
                                        static_cast<std::int64_t>(le::get32(sector + 76)) << 32;
    const std::int64_t heap_sector = le::get32(sector + 88);
    const std::int64_t clusters = le::get32(sector + 92);
    // Sectors must be 512 to 4096 bytes and clusters at most 32 MiB. The heap must lie inside the
    // volume, and at most 2^50 sectors keeps the shifts below within int64.
    if (sector_shift < 9 || sector_shift > 12 || sector_shift + cluster_shift > 25 || heap_sector == 0 || clusters == 0 ||
        volume_sectors <= heap_sector || volume_sectors > (std::int64_t(1) << 50))
        return {};
    foreign_volume v;
    v.kind = foreign_kind::exfat;
    v.start = offset;
    // The heap is counted in sectors from the boot record: 2048 sectors of 512 bytes put it 1 MiB
    // in.
    v.data_offset = offset + (heap_sector << sector_shift);
    v.cluster_size = 1u << (sector_shift + cluster_shift);
    v.end = offset + (volume_sectors << sector_shift);
    return v;
}

foreign_volume ntfs_volume(const unsigned char* sector, std::int64_t offset)
{
    const std::uint32_t bytes_per_sector = le::get16(sector + 11);
    // The sector size must be a power of two from 256 to 4096.
    if (bytes_per_sector < 256 || bytes_per_sector > 4096 || (bytes_per_sector & (bytes_per_sector - 1)) != 0)
        return {};
    // Up to 128 sectors a cluster, above that 2^(256 - value) sectors.
    const unsigned char per_cluster = sector[13];
    std::uint64_t cluster_size = 0;
    // For example, 8 sectors of 512 bytes give 4096, and 0xF4 with 512-byte sectors gives 512 <<
    // 12 = 2 MiB. Any other value leaves 0, which the check below rejects.
    if (per_cluster >= 1 && per_cluster <= 128 && (per_cluster & (per_cluster - 1)) == 0)
        cluster_size = static_cast<std::uint64_t>(per_cluster) * bytes_per_sector;
    else if (per_cluster >= 0xF0)
        cluster_size = static_cast<std::uint64_t>(bytes_per_sector) << (256 - per_cluster);
    const std::int64_t volume_sectors = static_cast<std::int64_t>(le::get32(sector + 40)) |
                                        static_cast<std::int64_t>(le::get32(sector + 44)) << 32;
    if (cluster_size < bytes_per_sector || cluster_size > (1u << 25) || volume_sectors <= 0 ||
        volume_sectors > (std::int64_t(1) << 50))
        return {};
    foreign_volume v;
    v.kind = foreign_kind::ntfs;
    v.start = offset;
    // Cluster 0 is the volume's first sector.
    v.data_offset = offset;
    v.cluster_size = static_cast<std::uint32_t>(cluster_size);
    v.end = offset + volume_sectors * bytes_per_sector;
    return v;
}

} // namespace

foreign_volume foreign_record_at(std::int64_t offset)
{
    unsigned char sector[SECTOR_SIZE];
    // A negative offset or a short read gives no volume.
    if (offset < 0 || wio_read_display(offset, sector, SECTOR_SIZE, false) != SECTOR_SIZE)
        return {};
    return foreign_file_system(sector, offset);
}

foreign_volume foreign_file_system(const unsigned char* sector, std::int64_t offset)
{
    if (!sector || !signed_record(sector))
        return {};
    // The 8-byte name field at byte 3 is padded with spaces.
    if (std::memcmp(sector + 3, "EXFAT   ", 8) == 0)
        return exfat_volume(sector, offset);
    if (std::memcmp(sector + 3, "NTFS    ", 8) == 0)
        return ntfs_volume(sector, offset);
    return {};
}

foreign_volume find_foreign_volume()
{
    if (input_size <= 0)
        return {};
    // A record in sector 0 is a volume without a partition table.
    if (const foreign_volume first = foreign_record_at(0))
        return first;
    unsigned char sector[SECTOR_SIZE];
    if (wio_read_display(0, sector, SECTOR_SIZE, false) != SECTOR_SIZE)
        return {};
    // Only the volume that starts first (MBR or GPT): one after a FAT volume
    // leaves that volume's analysis as it is.
    const std::vector<partition_entry> entries = read_partition_table(sector, 0);
    // read_partition_table sorts its entries by start, so the front one is the earliest on the
    // card.
    return entries.empty() ? foreign_volume() : foreign_record_at(entries.front().start);
}

namespace {
// The atomic lets the kind be stored and read from different threads without a lock.
std::atomic<foreign_kind> last_found{foreign_kind::none};
} // namespace

void note_foreign_kind(foreign_kind kind)
{
    last_found.store(kind);
}

foreign_kind last_foreign_kind()
{
    return last_found.load();
}

const char* foreign_volume_text(foreign_kind kind)
{
    switch (kind) {
    case foreign_kind::exfat:
        // These are only marked for translation; the caller translates the returned text.
        return QT_TRANSLATE_NOOP("LibTidewhistle", "This card holds an exFAT file system. Tidewhistle reads FAT cards; it recovers the files of this card by their contents, without their names and folders.");
    case foreign_kind::ntfs:
        return QT_TRANSLATE_NOOP("LibTidewhistle", "This card holds an NTFS file system. Tidewhistle reads FAT cards; it recovers the files of this card by their contents, without their names and folders.");
    case foreign_kind::none:
        break;
    }
    // No foreign volume has no message.
    return nullptr;
}
