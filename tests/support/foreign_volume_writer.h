#pragma once
// Volumes of the file systems the recovery does not read, laid out as their
// formatters and a camera leave them, for the tests that recover such cards
// by content: an exFAT volume (boot region and its backup, one FAT, the
// allocation bitmap, an up-case table, a root that holds the label and the
// two system entries) or an NTFS volume (its boot record and the copy at
// its end). The files lie one after another on the volume's cluster
// boundaries in its data area, as a camera writes them; a file that is not
// live is left out of the exFAT bitmap (deleted, or formatted away). Names
// and folders are never written: the recovery does not read them.
//
//   const QString error = test_support::write_foreign_volume(
//       path, 32768 * 512, 64 << 20, test_support::ForeignFs::Exfat, 32768, files, &offsets);

#include <QByteArray>
#include <QString>

#include <vector>

namespace test_support {

enum class ForeignFs { Exfat, Ntfs };

struct ForeignVolumeFile {
    QByteArray bytes;
    bool live = true;
};

// Writes the volume at byte `offset` of the file at `path` (made, or grown,
// sparse, to hold it); `offsets` (when given) receives each file's byte
// offset in the file. Returns an error text, empty on success.
QString write_foreign_volume(const QString& path, qint64 offset, qint64 volume_bytes, ForeignFs fs, quint32 cluster_size,
                             const std::vector<ForeignVolumeFile>& files, std::vector<qint64>* offsets = nullptr);

// Writes a partition table into sector 0 of `path` with one entry of `type`
// (0x07 for exFAT and NTFS) from `start_sector` for `sectors` sectors, as
// partitioning tools write it.
QString write_one_partition_table(const QString& path, qint64 start_sector, qint64 sectors, int type);

} // namespace test_support
