// Backup benchmark over a failing card (a development tool, not part of the
// application):
//   bad_sector_bench [--bad SECTORS] [--delay MS] [--size MB] [--first SECTOR] WORK_FOLDER
// Makes a card image of SIZE MB (default 64) in WORK_FOLDER whose SECTORS
// sectors (default 2,000) from FIRST (default 10,000) cannot be read, each
// failed read taking MS milliseconds (default 20, as a card reader's retry
// does), backs it up into a card image through the library and prints one
// "name: value" per line: the time, the failed reads, the sectors the backup
// counted unreadable, and the readable bytes it lost (should be 0).

#include "engine/io/card_image.h"
#include "engine/io/drive.h"
#include "engine/io/raw_io.h"
#include "library/image_thread.h"
#include "library/lib_tidewhistle.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: bad_sector_bench [--bad SECTORS] [--delay MS] [--size MB] [--first SECTOR] WORK_FOLDER\n");
    return 2;
}

// The pattern byte at an offset, so every byte can be checked later without a copy; the sector
// term makes sectors differ, e.g. offset 513: (3591 + 13 + 1) & 0xFF = 3605 & 255 = 21.
unsigned char card_byte(qint64 offset)
{
    return static_cast<unsigned char>((offset * 7 + offset / 512 * 13 + 1) & 0xFF);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qint64 bad = 2000;
    qint64 delay_ms = 20;
    qint64 size_mb = 64;
    qint64 first = 10000;
    QString work;
    // Each option takes the next argument as its value; the one argument not starting with "--" is
    // the work folder. A second folder, an unknown option, or an option left without a value gives
    // the usage.
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        bool ok = true;
        if (args[i] == QLatin1String("--bad") && i + 1 < args.size())
            bad = args[++i].toLongLong(&ok);
        else if (args[i] == QLatin1String("--delay") && i + 1 < args.size())
            delay_ms = args[++i].toLongLong(&ok);
        else if (args[i] == QLatin1String("--size") && i + 1 < args.size())
            size_mb = args[++i].toLongLong(&ok);
        else if (args[i] == QLatin1String("--first") && i + 1 < args.size())
            first = args[++i].toLongLong(&ok);
        else if (args[i].startsWith(QLatin1String("--")) || !work.isEmpty())
            return usage();
        else
            work = args[i];
        // A value that is not a whole number also gives the usage.
        if (!ok)
            return usage();
    }
    if (work.isEmpty() || !QDir().mkpath(work))
        return usage();
    const qint64 size = size_mb * 1024 * 1024;
    // The bad run must lie inside the card: 64 MB is 131,072 sectors, and the defaults fail
    // sectors 10,000 to 11,999.
    if (first < 0 || bad < 0 || (first + bad) * 512 > size)
        return usage();

    const QString source = QDir(work).filePath(QStringLiteral("failing-card.img"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        // The size is whole megabytes, so the 1 MB blocks fill the image exactly.
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 at = 0; at < size; at += block.size()) {
            for (qsizetype i = 0; i < block.size(); ++i)
                block[i] = static_cast<char>(card_byte(at + i));
            file.write(block);
        }
    }
    struct stat info {};
    ::stat(QFile::encodeName(source).constData(), &info);
    // The inode identifies the image whatever path or descriptor it is opened by, so the hook
    // fails reads of this file only.
    const ino_t inode = info.st_ino;
    std::atomic<long long> failed_reads{0};
    RawIoHooks hooks;
    // While set, every raw read goes through here: a read starting in the bad run sleeps for the
    // delay, counts itself and fails with EIO.
    hooks.pread = [&](int fd, void* buf, size_t len, std::int64_t offset) -> ssize_t {
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && opened.st_ino == inode) {
            const qint64 sector = offset / 512;
            if (sector >= first && sector < first + bad) {
                ++failed_reads;
                QThread::msleep(static_cast<unsigned long>(delay_ms));
                errno = EIO;
                return -1;
            }
            // A read reaching the bad area brings what lies before it.
            if (offset < first * 512 && offset + static_cast<qint64>(len) > first * 512)
                len = static_cast<size_t>(first * 512 - offset);
        }
        return ::pread(fd, buf, len, offset);
    };
    set_raw_io_hooks(hooks);

    LibTidewhistle lib;
    // Each error the library asks about is answered with 0 at once, so no error waits for a reply.
    QObject::connect(&lib, &LibTidewhistle::error_handler, &lib,
                     [&lib](const QString&, int, const QVariant&) { lib.error_handled(0); });
    QEventLoop loop;
    // The backup ends with drive_end, which stops the local loop and with it the timing.
    QObject::connect(&lib, &LibTidewhistle::drive_end, &loop, [&loop](bool) { loop.quit(); });
    VDrive drive;
    if (!drive.load_from(source))
        return 1;
    const QString target = QDir(work).filePath(QStringLiteral("backup.cib"));
    QElapsedTimer timer;
    timer.start();
    // save_drive returns once the backup has started; loop.exec() then waits for drive_end, so the
    // timer measures the whole backup.
    if (!lib.save_drive(target, drive, 0, -1))
        return 1;
    loop.exec();
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    // The hooks are cleared before the copy is checked.
    set_raw_io_hooks({});

    QFile copy(target);
    if (!copy.open(QIODevice::ReadOnly))
        return 1;
    // The copy begins with a cib_t header, whose read_errors count is printed below; the card's
    // bytes follow it.
    cib_t header;
    copy.read(reinterpret_cast<char*>(&header), sizeof header);
    long long lost = 0;
    long long zeros_in_run = 0;
    QByteArray block;
    // Outside the bad run, each byte must equal card_byte at its offset, or it counts as lost.
    // Inside the run, only the zeros are counted.
    for (qint64 at = 0; at < size; at += block.size()) {
        block = copy.read(1 << 20);
        if (block.isEmpty())
            break;
        for (qsizetype i = 0; i < block.size(); ++i) {
            const qint64 sector = (at + i) / 512;
            const bool in_run = sector >= first && sector < first + bad;
            if (in_run)
                zeros_in_run += block[i] == 0 ? 1 : 0;
            else if (static_cast<unsigned char>(block[i]) != card_byte(at + i))
                ++lost;
        }
    }
    std::printf("card_bytes: %lld\n", static_cast<long long>(size));
    std::printf("bad_sectors: %lld\n", static_cast<long long>(bad));
    std::printf("delay_per_failed_read_ms: %lld\n", static_cast<long long>(delay_ms));
    std::printf("backup_seconds: %.3f\n", seconds);
    std::printf("failed_reads: %lld\n", failed_reads.load());
    std::printf("counted_unreadable: %d\n", static_cast<int>(header.read_errors));
    std::printf("readable_bytes_lost: %lld\n", lost);
    std::printf("run_bytes_zero: %lld of %lld\n", zeros_in_run, static_cast<long long>(bad) * 512);
    // Both images are removed, so repeated runs need no cleanup of the work folder.
    QFile::remove(source);
    QFile::remove(target);
    return 0;
}
