/*
 * Sets up real mounted volumes for tests run as root. It makes ext4 and btrfs images with their
 * mkfs tools, attaches an image to a loop device through losetup and mounts it with mount(2), or
 * mounts an overlay. Every external tool runs through run_tool, which returns failures as text
 * rather than throwing. The constructors store why they could not finish in `reason`, so a test
 * can skip. Each destructor undoes only what its constructor finished, unmounting before the loop
 * device is detached.
 */
#include "loop_mount.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace test_support {

namespace {

// Looks in PATH first, then in /usr/sbin and /sbin, which a user's PATH may leave out.
QString find_tool(const QString& name)
{
    QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

// Runs a tool to its end; its standard output, or why it failed in `error`.
QByteArray run_tool(const QString& name, const QStringList& arguments, QString* error)
{
    const QString tool = find_tool(name);
    if (tool.isEmpty()) {
        *error = name + QStringLiteral(" is not installed");
        return {};
    }
    QProcess process;
    process.start(tool, arguments);
    // Waits up to 60 seconds; a timeout, a crash or a nonzero exit each give an error that carries
    // the tool's trimmed standard error.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed: %3")
                     .arg(name, arguments.join(QLatin1Char(' ')),
                          QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        return {};
    }
    // Cleared on success: callers judge by whether `error` is empty, not by the output, which a
    // tool may leave empty.
    error->clear();
    // Trimmed, so the device name from losetup --show comes without its line end.
    return process.readAllStandardOutput().trimmed();
}

// Writes the value little-endian, one byte at a time, into the MBR fields.
void put_le32(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

QString make_ext4_image(const QString& path, qint64 size, bool partition_table)
{
    // With a partition table, the file system starts ext4_partition_offset bytes in and is first
    // built in a scratch file, which mkfs.ext4 formats whole.
    const qint64 start = partition_table ? ext4_partition_offset : 0;
    QTemporaryDir scratch;
    const QString file_system = partition_table ? scratch.filePath(QStringLiteral("part.ext4")) : path;
    {
        QFile file(file_system);
        // Sized before mkfs runs, so the file system fills it: size minus start when a table goes
        // in front.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(size - start))
            return QStringLiteral("cannot make %1").arg(file_system);
    }
    // Inode tables and journal written now: nothing of the image changes
    // later by itself while it is mounted.
    QString error;
    run_tool(QStringLiteral("mkfs.ext4"),
             {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-E"),
              QStringLiteral("lazy_itable_init=0,lazy_journal_init=0"), file_system},
             &error);
    // Without a table, mkfs has already written `path`, so its error text is the result.
    if (!error.isEmpty() || !partition_table)
        return error;

    QFile part(file_system);
    QFile image(path);
    if (!part.open(QIODevice::ReadOnly) || !image.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("cannot write %1").arg(path);
    QByteArray mbr(512, '\0');
    const int entry = 446;
    // One entry: type, LBA start and sector count; the status and CHS bytes stay zero.
    mbr[entry + 4] = char(0x83); // Linux
    put_le32(mbr, entry + 8, quint32(start / 512));
    put_le32(mbr, entry + 12, quint32((size - start) / 512));
    mbr[510] = char(0x55);
    mbr[511] = char(0xAA);
    // resize(start) pads the gap after sector 0 with zeros, then the file system is copied in
    // behind it; a short copy fails the whole image.
    if (image.write(mbr) != mbr.size() || !image.resize(start) || !image.seek(start)
        || image.write(part.readAll()) != size - start)
        return QStringLiteral("cannot write %1").arg(path);
    // The scratch folder and its file are removed when `scratch` is destroyed on return.
    return {};
}

QString make_btrfs_image(const QString& path, qint64 size)
{
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !file.resize(size))
            return QStringLiteral("cannot make %1").arg(path);
    }
    // Data and metadata mixed: the only way btrfs fits in a few megabytes.
    QString error;
    run_tool(QStringLiteral("mkfs.btrfs"), {QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("-M"), path},
             &error);
    return error;
}

namespace {

// Why loop devices cannot be used here; empty when they can.
QString loop_refusal()
{
    if (geteuid() != 0)
        return QStringLiteral("loop mounts need root");
    if (!QFileInfo::exists(QStringLiteral("/dev/loop-control")))
        return QStringLiteral("no /dev/loop-control");
    return {};
}

} // namespace

LoopMount::LoopMount(const QString& image, const QString& folder_, Layout layout, const QString& type, int partition)
    : folder(folder_)
{
    reason = loop_refusal();
    if (!reason.isEmpty())
        return;
    // -f takes a free loop device and --show prints its name. -P asks for partition devices, and
    // -o starts the device at the offset where make_ext4_image puts the file system.
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("--show")};
    if (layout == Layout::Partitioned)
        arguments << QStringLiteral("-P");
    if (layout == Layout::PartitionOffset)
        arguments << QStringLiteral("-o") << QString::number(ext4_partition_offset);
    arguments << image;
    loop = QString::fromLocal8Bit(run_tool(QStringLiteral("losetup"), arguments, &reason));
    // run_tool has already set `reason` on failure; empty output without an error is still treated
    // as a failure.
    if (loop.isEmpty()) {
        if (reason.isEmpty())
            reason = QStringLiteral("losetup named no loop device");
        return;
    }
    device = loop;
    if (layout == Layout::Partitioned) {
        device = loop + QStringLiteral("p%1").arg(partition);
        // A kernel without the partition table readers makes no loopNpN by
        // itself: add it as partx would.
        if (!QFileInfo::exists(device)) {
            QString error;
            run_tool(QStringLiteral("partx"), {QStringLiteral("-a"), loop}, &error);
            // Remembered, so release() removes with partx -d only the partitions added here.
            partitions_added = error.isEmpty();
        }
        if (!QFileInfo::exists(device)) {
            reason = QStringLiteral("no partition device %1 was made").arg(device);
            // Detaches the loop device, so a failed constructor leaves nothing attached.
            release();
            return;
        }
    }
    const QByteArray node = QFile::encodeName(device);
    // No data argument, so the file system's default options apply; MS_NOATIME keeps reads from
    // writing access times into the image.
    if (::mount(node.constData(), QFile::encodeName(folder).constData(), QFile::encodeName(type).constData(),
                MS_NOATIME, nullptr)
        != 0) {
        reason = QStringLiteral("mount of %1 refused: %2").arg(device, QString::fromLocal8Bit(std::strerror(errno)));
        release();
        return;
    }
    // Set only after the mount succeeds, so release() never unmounts what was not mounted.
    is_mounted = true;
}

LoopMount::~LoopMount()
{
    release();
}

// Tears down in the reverse order of setup: unmount, remove the added partitions, detach the loop
// device. Errors are ignored and every flag is cleared, so a second call does nothing.
void LoopMount::release()
{
    if (is_mounted) {
        const QByteArray point = QFile::encodeName(folder);
        // Busy only for a moment (a file still closing); never left behind.
        if (::umount2(point.constData(), 0) != 0)
            ::umount2(point.constData(), MNT_DETACH);
        is_mounted = false;
    }
    QString error;
    if (partitions_added)
        run_tool(QStringLiteral("partx"), {QStringLiteral("-d"), loop}, &error);
    partitions_added = false;
    if (!loop.isEmpty())
        run_tool(QStringLiteral("losetup"), {QStringLiteral("-d"), loop}, &error);
    loop.clear();
}

// Attaches `file` without mounting it; on failure the loop name stays empty and `reason` says why.
LoopDevice::LoopDevice(const QString& file)
{
    reason = loop_refusal();
    if (!reason.isEmpty())
        return;
    loop = QString::fromLocal8Bit(
        run_tool(QStringLiteral("losetup"), {QStringLiteral("-f"), QStringLiteral("--show"), file}, &reason));
    if (loop.isEmpty() && reason.isEmpty())
        reason = QStringLiteral("losetup named no loop device");
}

LoopDevice::~LoopDevice()
{
    // Detaches only when losetup gave a device name.
    QString error;
    if (!loop.isEmpty())
        run_tool(QStringLiteral("losetup"), {QStringLiteral("-d"), loop}, &error);
}

namespace {

// A folder's name as an overlay's option gives it: a '\' before each of
// `special` (and before a '\').
QByteArray escaped(const QString& folder, const QByteArray& special)
{
    // Works on the encoded bytes the kernel receives: "a,b" escaped with "," becomes "a\,b".
    QByteArray text;
    for (const char c : QFile::encodeName(folder)) {
        if (c == '\\' || special.contains(c))
            text += '\\';
        text += c;
    }
    return text;
}

} // namespace

OverlayMount::OverlayMount(const QString& lower, const QString& upper, const QString& work, const QString& folder_)
    : folder(QFile::encodeName(folder_))
{
    // No loop device is involved, so only root is checked.
    if (geteuid() != 0) {
        reason = QStringLiteral("overlay mounts need root");
        return;
    }
    // The options are separated by commas, the lower folders by colons.
    const QByteArray options = "lowerdir=" + escaped(lower, ",:") + ",upperdir=" + escaped(upper, ",")
        + ",workdir=" + escaped(work, ",");
    // "overlay" is the source the mount table will show; the folders travel in the options alone.
    if (::mount("overlay", folder.constData(), "overlay", MS_NOATIME, options.constData()) != 0) {
        reason = QStringLiteral("overlay mount refused: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    is_mounted = true;
}

OverlayMount::~OverlayMount()
{
    // Unmounts only what the constructor mounted, falling back to a lazy detach while the folder
    // is busy.
    if (is_mounted && ::umount2(folder.constData(), 0) != 0)
        ::umount2(folder.constData(), MNT_DETACH);
}

} // namespace test_support
