/*
 * Builds a partitioned disk image file in three stages: a sparse file of the requested size, a
 * partition table written into it by the external sfdisk tool, then each volume's bytes copied to
 * its partition's start with the hidden-sectors field of its boot records patched. Each stage
 * returns an error text and the first failure stops the build; an empty text means success.
 * Volumes are built before the table is written because each partition's size in sectors comes
 * from its built volume file.
 */
#include "partitioned_disk.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QStandardPaths>
#include <QtEndian>

namespace test_support {

namespace {

// Looks in /usr/sbin and /sbin first, which a user's PATH may lack, then in PATH; empty when found
// nowhere.
QString find_tool(const QString& name)
{
    const QString tool = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return tool.isEmpty() ? QStandardPaths::findExecutable(name) : tool;
}

QString write_table(const QString& path, const std::vector<DiskPartition>& partitions, const QStringList& volumes,
                    PartitionTable kind)
{
    const bool gpt = kind == PartitionTable::gpt;
    QString table = gpt ? QStringLiteral("label: gpt\nlabel-id: 54574332-0000-4000-8000-000000000001\nunit: sectors\n")
                        : QStringLiteral("label: dos\nlabel-id: 0x54574332\nunit: sectors\n");
    for (std::size_t i = 0; i < partitions.size(); ++i) {
        const DiskPartition& p = partitions[i];
        // The MBR type is written in hex without a prefix, so 0x0C becomes "c" and 0x06 becomes
        // "6".
        const QString type = gpt ? QStringLiteral("EBD0A0A2-B9E5-4433-87C0-68B6B72699C7") : QString::number(p.type, 16);
        // One script line per partition: start 2048 with an 8 MiB volume of type 0x06 marked
        // active gives "start=2048, size=16384, type=6, bootable".
        table += QStringLiteral("start=%1, size=%2, type=%3%4\n")
                     .arg(p.start_sector)
                     .arg(QFile(volumes[qsizetype(i)]).size() / 512)
                     .arg(type)
                     .arg(p.active && !gpt ? QStringLiteral(", bootable") : QString());
    }
    const QString sfdisk = find_tool(QStringLiteral("sfdisk"));
    if (sfdisk.isEmpty())
        return QStringLiteral("sfdisk not found (install fdisk)");
    QProcess process;
    // The target is a plain file, so the kernel is not asked to reread it; the script goes in on
    // standard input, and "--" keeps a path that starts with a dash from being read as an option.
    process.start(sfdisk, {QStringLiteral("--quiet"), QStringLiteral("--no-reread"), QStringLiteral("--no-tell-kernel"),
                           QStringLiteral("--"), path});
    process.write(table.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("sfdisk failed: %1").arg(QString::fromLocal8Bit(process.readAllStandardError()));
    return QString();
}

// Puts the volume's bytes at `offset` of the open disk; its boot records
// (the FAT32 backup too) count the sectors before it.
QString place_volume(QFile& disk, const QString& volume, qint64 start_sector)
{
    QFile source(volume);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read %1: %2").arg(volume, source.errorString());
    const qint64 offset = start_sector * 512;
    // Copies in 1 MiB chunks; the chunk at position at lands at offset + at, so a partition
    // starting at sector 2048 gets its first byte at 1,048,576.
    for (qint64 at = 0; !source.atEnd(); at += 1 << 20) {
        const QByteArray chunk = source.read(1 << 20);
        // Zeros stay holes of the sparse disk.
        if (chunk.count('\0') == chunk.size())
            continue;
        if (!disk.seek(offset + at) || disk.write(chunk) != chunk.size())
            return QStringLiteral("cannot write the disk: %1").arg(disk.errorString());
    }
    source.seek(0);
    const QByteArray record = source.read(512);
    QList<qint64> records{0};
    // When the first sector names FAT32 at byte 82 and the 16-bit little-endian value at byte 50
    // is nonzero, that sector number is patched as well as sector 0.
    if (record.mid(82, 5) == "FAT32" && qFromLittleEndian<quint16>(record.constData() + 50) > 0)
        records << qFromLittleEndian<quint16>(record.constData() + 50);
    for (qint64 sector : records) {
        QByteArray hidden(4, '\0');
        qToLittleEndian(quint32(start_sector), hidden.data());
        if (!disk.seek(offset + sector * 512 + 28) || disk.write(hidden) != 4)
            return QStringLiteral("cannot write the disk: %1").arg(disk.errorString());
    }
    return QString();
}

} // namespace

QString build_partitioned_disk(const QString& path, qint64 size, const std::vector<DiskPartition>& partitions,
                               PartitionTable table)
{
    // Removing any old file first makes the resize give a fresh file that is all holes; the inner
    // scope closes it before sfdisk opens the same path.
    QFile::remove(path);
    {
        QFile disk(path);
        if (!disk.open(QIODevice::WriteOnly) || !disk.resize(size))
            return QStringLiteral("cannot make %1: %2").arg(path, disk.errorString());
    }
    QStringList volumes;
    for (const DiskPartition& p : partitions) {
        const CardImageResult built = p.volume->build();
        if (!built.ok())
            return built.error;
        volumes << built.path;
    }
    if (const QString error = write_table(path, partitions, volumes, table); !error.isEmpty())
        return error;
    // Reopened read-write rather than write-only, which would truncate the table sfdisk just
    // wrote.
    QFile disk(path);
    if (!disk.open(QIODevice::ReadWrite))
        return QStringLiteral("cannot open %1: %2").arg(path, disk.errorString());
    for (std::size_t i = 0; i < partitions.size(); ++i)
        if (const QString error = place_volume(disk, volumes[qsizetype(i)], partitions[i].start_sector); !error.isEmpty())
            return error;
    return QString();
}

} // namespace test_support
