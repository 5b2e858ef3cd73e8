/*
 * Writes exFAT or NTFS volumes and a one-entry MBR directly into an image file, byte by byte,
 * without any formatting tool. write_foreign_volume checks the geometry, opens and grows the file,
 * then passes it to write_exfat or write_ntfs. Each lays out its structures at offsets counted
 * from the volume's start and stops at the first failed write, returning that write's error text.
 * Files are placed back to back on cluster boundaries. Their absolute byte offsets are appended to
 * `offsets` in the order given, so a test can find them again.
 */
#include "foreign_volume_writer.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace test_support {

namespace {

constexpr qint64 SECTOR = 512;

// Stores `value` little-endian at byte `at`; the caller must make sure `bytes` is already long
// enough, since this never grows it.
template <typename T>
void put(QByteArray& bytes, qint64 at, T value)
{
    qToLittleEndian(value, bytes.data() + at);
}

// Smallest shift whose power of two reaches `value`: 64 sectors a cluster gives 6, and 1 gives 0.
int shift_of(quint64 value)
{
    int shift = 0;
    while ((quint64(1) << shift) < value)
        ++shift;
    return shift;
}

// Seeks, then writes the whole buffer; a short write also counts as a failure, and the text names
// the file and Qt's error.
QString write_at(QFile& file, qint64 at, const QByteArray& bytes)
{
    if (!file.seek(at) || file.write(bytes) != bytes.size())
        return QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
    return QString();
}

// The exFAT boot region: boot sector, eight extended boot sectors, the OEM
// parameters, a reserved sector and the checksum sector.
QByteArray exfat_boot_region(qint64 offset, qint64 volume_sectors, quint32 fat_offset, quint32 fat_length, quint32 heap_offset,
                             quint32 clusters, int cluster_shift)
{
    // Twelve sectors: the main boot sector, eight extended boot sectors, an OEM parameter sector
    // and a reserved sector left zero, and sector 11 for the checksum.
    QByteArray region(12 * SECTOR, '\0');
    QByteArray boot(SECTOR, '\0');
    boot[0] = char(0xEB);
    boot[1] = char(0x76);
    boot[2] = char(0x90);
    boot.replace(3, 8, "EXFAT   ");
    // Fields at exFAT's offsets: partition offset and volume length, then the FAT offset, FAT
    // length and heap offset in sectors from the volume's start, then the cluster count.
    put<quint64>(boot, 64, quint64(offset / SECTOR));
    put<quint64>(boot, 72, quint64(volume_sectors));
    put<quint32>(boot, 80, fat_offset);
    put<quint32>(boot, 84, fat_length);
    put<quint32>(boot, 88, heap_offset);
    put<quint32>(boot, 92, clusters);
    put<quint32>(boot, 96, 4); // the root's first cluster
    put<quint32>(boot, 100, 0x54574558);
    put<quint16>(boot, 104, 0x0100);
    // Byte 108 is the log2 of the sector size (2^9 = 512) and 109 that of the sectors per cluster;
    // byte 110 says one FAT, and 111 is the drive select field.
    boot[108] = char(9);
    boot[109] = char(cluster_shift);
    boot[110] = char(1);
    boot[111] = char(0x80);
    put<quint16>(boot, 510, 0xAA55);
    region.replace(0, SECTOR, boot);
    // Extended boot sectors 1 to 8 carry only their signature in their last four bytes; the rest
    // of each stays zero.
    for (int s = 1; s <= 8; ++s)
        put<quint32>(region, s * SECTOR + SECTOR - 4, 0xAA550000u);
    // The checksum over the first eleven sectors, less the volume flags and
    // the percent in use.
    quint32 sum = 0;
    for (qint64 i = 0; i < 11 * SECTOR; ++i) {
        if (i == 106 || i == 107 || i == 112)
            continue;
        // Rotates the sum right by one bit, then adds the byte, as the exFAT boot checksum is
        // defined.
        sum = ((sum & 1) ? 0x80000000u : 0) + (sum >> 1) + quint8(region[i]);
    }
    // Sector 11 is the 32-bit sum repeated 128 times.
    for (qint64 i = 11 * SECTOR; i < 12 * SECTOR; i += 4)
        put<quint32>(region, i, sum);
    return region;
}

QString write_exfat(QFile& file, qint64 offset, qint64 volume_bytes, quint32 cluster_size, const std::vector<ForeignVolumeFile>& files,
                    std::vector<qint64>* offsets)
{
    const qint64 volume_sectors = volume_bytes / SECTOR;
    const quint32 per_cluster = cluster_size / SECTOR;
    const quint32 fat_offset = 128;
    // A first guess of the clusters sizes the FAT, which the heap follows
    // on a cluster boundary.
    const quint32 guess = quint32(volume_sectors / per_cluster);
    // With the header's example (64 MiB, 32 KiB clusters): per_cluster is 64, volume_sectors
    // 131072 and guess 2048. The FAT takes 17 sectors ((2050·4+511)/512), the heap starts at
    // sector 192 (145 rounded up to 64), and there are 2045 clusters. The guess also counts the
    // FAT region's sectors as clusters, so the FAT is never too small for the real count.
    const quint32 fat_length = quint32(((qint64(guess) + 2) * 4 + SECTOR - 1) / SECTOR);
    const quint32 heap_offset = (fat_offset + fat_length + per_cluster - 1) / per_cluster * per_cluster;
    const quint32 clusters = quint32((volume_sectors - heap_offset) / per_cluster);
    // Cluster numbers start at 2, so cluster 2 is the heap's first: in the example, cluster 5 lies
    // at offset + (192 + 3·64)·512.
    const auto cluster_at = [&](quint32 n) { return offset + (qint64(heap_offset) + qint64(n - 2) * per_cluster) * SECTOR; };

    const QByteArray region = exfat_boot_region(offset, volume_sectors, fat_offset, fat_length, heap_offset, clusters, shift_of(per_cluster));
    // The same region goes at the volume's start and again, as the backup, right after it at
    // sector 12.
    for (const qint64 at : {offset, offset + 12 * SECTOR})
        if (const QString error = write_at(file, at, region); !error.isEmpty())
            return error;

    // Clusters 2, 3 and 4: the bitmap, the up-case table and the root; the
    // files from 5 on, contiguous (no FAT chain, as exFAT writes them).
    QByteArray fat(qsizetype(fat_length) * SECTOR, '\0');
    // FAT entries 0 and 1 hold the media and reserved values; entries 2 to 4 are end-of-chain,
    // since each system structure fits in one cluster.
    put<quint32>(fat, 0, 0xFFFFFFF8u);
    put<quint32>(fat, 4, 0xFFFFFFFFu);
    for (quint32 n = 2; n <= 4; ++n)
        put<quint32>(fat, n * 4, 0xFFFFFFFFu);
    if (const QString error = write_at(file, offset + qint64(fat_offset) * SECTOR, fat); !error.isEmpty())
        return error;

    // One bit per cluster, with bit n-2 for cluster n, rounded up to whole bytes: 2045 clusters
    // take 256 bytes.
    QByteArray bitmap((clusters + 7) / 8, '\0');
    const auto mark = [&bitmap](quint32 n) { bitmap[qsizetype((n - 2) / 8)] = char(bitmap[qsizetype((n - 2) / 8)] | (1 << ((n - 2) % 8))); };
    for (quint32 n = 2; n <= 4; ++n)
        mark(n);
    quint32 next = 5;
    for (const ForeignVolumeFile& f : files) {
        // A file's clusters, rounded up. An empty file takes none, so the next file starts at the
        // same offset.
        const quint32 count = quint32((f.bytes.size() + cluster_size - 1) / cluster_size);
        // Valid cluster numbers run from 2 to clusters + 1.
        if (qint64(next) + count > qint64(clusters) + 2)
            return QStringLiteral("the files do not fit the volume");
        if (offsets)
            offsets->push_back(cluster_at(next));
        if (const QString error = write_at(file, cluster_at(next), f.bytes); !error.isEmpty())
            return error;
        // A file that is not live still has its bytes written, and `next` still steps past it, so
        // later files keep their places.
        if (f.live)
            for (quint32 n = next; n < next + count; ++n)
                mark(n);
        next += count;
    }
    // Written after the loop, because the files' bits are only set as each file is placed.
    if (const QString error = write_at(file, cluster_at(2), bitmap); !error.isEmpty())
        return error;

    // A minimal up-case table: the identity over ASCII, lower case mapped up.
    QByteArray upcase(256, '\0');
    // 128 entries of 16 bits fill the 256 bytes.
    for (int c = 0; c < 128; ++c)
        put<quint16>(upcase, c * 2, quint16(c >= 'a' && c <= 'z' ? c - 32 : c));
    if (const QString error = write_at(file, cluster_at(3), upcase); !error.isEmpty())
        return error;

    // Three 32-byte directory entries in the root cluster; the label entry holds a type byte, a
    // character count and then UTF-16 characters.
    QByteArray root(3 * 32, '\0');
    root[0] = char(0x83); // the volume label
    root[1] = char(5);
    for (int i = 0; i < 5; ++i)
        put<quint16>(root, 2 + 2 * i, quint16("CANON"[i]));
    root[32] = char(0x81); // the allocation bitmap
    // exFAT keeps a first cluster at byte 20 and a data length at byte 24 of the bitmap and
    // up-case entries.
    put<quint32>(root, 32 + 20, 2);
    put<quint64>(root, 32 + 24, quint64(bitmap.size()));
    root[64] = char(0x82); // the up-case table
    put<quint32>(root, 64 + 20, 3);
    put<quint64>(root, 64 + 24, quint64(upcase.size()));
    return write_at(file, cluster_at(4), root);
}

QString write_ntfs(QFile& file, qint64 offset, qint64 volume_bytes, quint32 cluster_size, const std::vector<ForeignVolumeFile>& files,
                   std::vector<qint64>* offsets)
{
    const qint64 volume_sectors = volume_bytes / SECTOR;
    QByteArray boot(SECTOR, '\0');
    boot[0] = char(0xEB);
    boot[1] = char(0x52);
    boot[2] = char(0x90);
    boot.replace(3, 8, "NTFS    ");
    // Parameter block: bytes per sector, sectors per cluster, media descriptor, a geometry of 63
    // sectors and 255 heads, and the volume's start sector as hidden sectors.
    put<quint16>(boot, 11, 512);
    boot[13] = char(cluster_size / SECTOR);
    boot[21] = char(0xF8);
    put<quint16>(boot, 24, 63);
    put<quint16>(boot, 26, 255);
    put<quint32>(boot, 28, quint32(offset / SECTOR));
    put<quint32>(boot, 36, 0x00800080u);
    // The last sector holds the copy of the boot record.
    put<quint64>(boot, 40, quint64(volume_sectors - 1));
    put<quint64>(boot, 48, 4);  // the MFT's first cluster
    // The MFT mirror goes at half the cluster count: with 64 MiB and 4 KiB clusters, that is
    // cluster 8192.
    put<quint64>(boot, 56, quint64(volume_sectors / (cluster_size / SECTOR) / 2));
    boot[64] = char(0xF6);      // 1,024-byte MFT records
    boot[68] = char(1);
    put<quint64>(boot, 72, 0x1122334455667788ull);
    put<quint16>(boot, 510, 0xAA55);
    // Written at the volume's first sector and again at its last.
    for (const qint64 at : {offset, offset + volume_bytes - SECTOR})
        if (const QString error = write_at(file, at, boot); !error.isEmpty())
            return error;
    // Its first records stand at the MFT's place; the files follow them.
    QByteArray mft(4 * 1024, '\0');
    // Four 1,024-byte records, each holding its signature and nothing else.
    for (int r = 0; r < 4; ++r)
        mft.replace(r * 1024, 4, "FILE");
    if (const QString error = write_at(file, offset + 4 * qint64(cluster_size), mft); !error.isEmpty())
        return error;
    // The first file goes past the MFT's cluster 4, the clusters its 4,096 bytes fill, and 16 more
    // clusters; with 4 KiB clusters, that is cluster 21.
    qint64 at = offset + (4 + (mft.size() + cluster_size - 1) / cluster_size + 16) * qint64(cluster_size);
    for (const ForeignVolumeFile& f : files) {
        // The last sector is kept free for the boot record's copy.
        if (at + f.bytes.size() > offset + volume_bytes - SECTOR)
            return QStringLiteral("the files do not fit the volume");
        if (offsets)
            offsets->push_back(at);
        if (const QString error = write_at(file, at, f.bytes); !error.isEmpty())
            return error;
        // Steps to the next cluster boundary; an empty file takes no space.
        at += (f.bytes.size() + cluster_size - 1) / cluster_size * cluster_size;
    }
    return QString();
}

} // namespace

QString write_foreign_volume(const QString& path, qint64 offset, qint64 volume_bytes, ForeignFs fs, quint32 cluster_size,
                             const std::vector<ForeignVolumeFile>& files, std::vector<qint64>* offsets)
{
    // The cluster size must be a power of two of at least one sector, and the offset and volume
    // size must be whole sectors: 49152 fails, since 49152 & 49151 is not zero.
    if (cluster_size < SECTOR || (cluster_size & (cluster_size - 1)) != 0 || offset % SECTOR != 0 || volume_bytes % SECTOR != 0)
        return QStringLiteral("unusable geometry");
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
    // Only grows the file; a longer file keeps its length and the bytes outside the volume.
    if (file.size() < offset + volume_bytes && !file.resize(offset + volume_bytes))
        return QStringLiteral("cannot size %1: %2").arg(path, file.errorString());
    // Any value other than Exfat goes to the NTFS writer.
    return fs == ForeignFs::Exfat ? write_exfat(file, offset, volume_bytes, cluster_size, files, offsets)
                                  : write_ntfs(file, offset, volume_bytes, cluster_size, files, offsets);
}

// Writes only the first sector, so the rest of an existing file is kept; opening ReadWrite creates
// the file when it is missing.
QString write_one_partition_table(const QString& path, qint64 start_sector, qint64 sectors, int type)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return QStringLiteral("cannot open %1: %2").arg(path, file.errorString());
    QByteArray mbr(SECTOR, '\0');
    // A fixed disk signature at byte 440; the entry at 446 keeps a zero status byte, so it is not
    // bootable.
    put<quint32>(mbr, 440, 0x54574332u);
    char* entry = mbr.data() + 446;
    // Cylinder, head and sector of 255 heads and 63 sectors a track; past
    // what they can address, 1023/254/63.
    const auto chs = [](qint64 lba, char* out) {
        // For LBA 2048: cylinder 0, head 32 (2048/63 is 32), sector 33 (2048 % 63 is 32, plus
        // one).
        qint64 cylinder = lba / (255 * 63);
        int head = int(lba / 63 % 255);
        int sector = int(lba % 63 + 1);
        if (cylinder > 1023) {
            cylinder = 1023;
            head = 254;
            sector = 63;
        }
        out[0] = char(head);
        // The sector byte's top two bits carry bits 8 and 9 of the cylinder.
        out[1] = char(sector | ((cylinder >> 2) & 0xC0));
        out[2] = char(cylinder & 0xFF);
    };
    chs(start_sector, entry + 1);
    entry[4] = char(type);
    chs(start_sector + sectors - 1, entry + 5);
    qToLittleEndian(quint32(start_sector), entry + 8);
    qToLittleEndian(quint32(sectors), entry + 12);
    put<quint16>(mbr, 510, 0xAA55);
    return write_at(file, 0, mbr);
}

} // namespace test_support
