/*
 * Builds the fixtures that engine tests run against. pattern() and pattern_bytes() define the
 * expected contents of every image, so data the engine recovers can be checked byte for byte
 * against them. FaultyRawIo registers pread, pwrite and open hooks with set_raw_io_hooks when it
 * is constructed, and replaces them with an empty set when it is destroyed. The hooks capture
 * `this`, so the object must outlive any I/O the engine does through them. All fault settings
 * share one mutex and touch only descriptors a test has marked, so other files read normally.
 * RecordingSink likewise registers itself with set_engine_sink for its lifetime and keeps every
 * report under its own mutex, handing tests copies.
 */
#pragma once
// Test doubles for the device layer: a patterned image file, a raw layer that
// fails chosen sectors, gives short reads and EINTR, and an engine sink that
// records what the engine reports.

#include "engine/core/engine_messages.h"
#include "engine/io/raw_io.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace fake_device {

// The byte every test image holds at `offset`; differs between neighbouring
// sectors and between images with different seeds.
inline unsigned char pattern(std::int64_t offset, int seed = 0)
{
    // Worked: offset 0 gives 1, offset 511 gives 250, and offset 512 gives 14 (3584 + 13 + 1 =
    // 3598, low byte 14). The sector term therefore breaks the plain stride of 7 at each 512-byte
    // boundary, and seed 1 adds 101 to every byte.
    return static_cast<unsigned char>((offset * 7 + offset / 512 * 13 + seed * 101 + 1) & 0xFF);
}

inline QByteArray pattern_bytes(std::int64_t offset, std::int64_t length, int seed = 0)
{
    // Leaving the buffer uninitialized is fine because the loop writes every byte. `offset` is the
    // pattern position of the first byte, so any slice of an image can be compared with
    // pattern_bytes(slice_offset, slice_length).
    QByteArray bytes(static_cast<qsizetype>(length), Qt::Uninitialized);
    for (std::int64_t i = 0; i < length; ++i)
        bytes[static_cast<qsizetype>(i)] = static_cast<char>(pattern(offset + i, seed));
    return bytes;
}

// Writes `prefix`, then `size` patterned bytes, then `suffix`.
inline bool make_image(const QString& path, std::int64_t size, int seed = 0, const QByteArray& prefix = {},
                       const QByteArray& suffix = {})
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(prefix);
    // The pattern restarts at 0 after the prefix. With a prefix, the file byte at prefix.size() +
    // k therefore holds pattern(k), not pattern(prefix.size() + k).
    file.write(pattern_bytes(0, size, seed));
    file.write(suffix);
    // The result reflects only the open call.
    return true;
}

// The raw layer with faults. Faults touch only descriptors marked faulty;
// sector numbers are file offsets / 512.
class FaultyRawIo {
public:
    // Hooks are live from construction, so creating the object before the engine opens anything
    // lets every open be recorded.
    FaultyRawIo() { install(); }
    ~FaultyRawIo() { set_raw_io_hooks({}); }

    void install()
    {
        RawIoHooks hooks;
        // Reads go through the private pread below, which applies the read faults and counts
        // calls.
        hooks.pread = [this](int fd, void* buf, size_t len, std::int64_t offset) -> ssize_t {
            return pread(fd, buf, len, offset);
        };
        hooks.pwrite = [this](int fd, const void* buf, size_t len, std::int64_t offset) -> ssize_t {
            QMutexLocker lock(&mutex);
            // While a write is held, wait() releases the mutex so release_writes() can take it.
            // writes_waiting lets held_writes() report how many writers are parked. Once the
            // ten-second deadline expires, the write goes ahead even if the descriptor is still
            // held.
            if (fd == held_write_fd) {
                ++writes_waiting;
                QDeadlineTimer deadline(10000);
                while (fd == held_write_fd && !deadline.hasExpired())
                    writes_released.wait(&mutex, deadline);
                --writes_waiting;
            }
            // Countdown: with count 2, the first two writes see 2 and 1 and succeed. The third
            // sees 0, marks the descriptor failing and fails. The counter then sits at -1 and this
            // check stops; clear_faults() does not empty failing_write_fds, so the descriptor
            // stays failing.
            if (writes_done_fd == fd && writes_left_before_failing >= 0 && writes_left_before_failing-- == 0)
                failing_write_fds.insert(fd);
            if (failing_write_fds.contains(fd)) {
                errno = ENOSPC;
                return -1;
            }
            if (faulty_fds.contains(fd)) {
                // The toggle is shared with reads and flips on each checked call. With interrupt
                // on, calls on faulty descriptors alternate: the first fails with EINTR, the retry
                // passes, the next fails, and so on across reads and writes alike.
                if (interrupt && (interrupt_toggle = !interrupt_toggle)) {
                    errno = EINTR;
                    return -1;
                }
                // short_reads caps writes on faulty descriptors too, so the caller must continue a
                // partial write.
                if (short_reads > 0 && len > short_reads)
                    len = short_reads;
            }
            // The real write runs without the lock, so a slow write doesn't stall other threads'
            // hooks.
            lock.unlock();
            return ::pwrite(fd, buf, len, offset);
        };
        hooks.open = [this](const char* path, int flags) -> int {
            QMutexLocker lock(&mutex);
            const QString wanted = QString::fromLocal8Bit(path);
            // Every attempt is recorded, refused ones included, with the path as asked for rather
            // than its redirect target.
            opened.append({wanted, flags});
            if (refused_paths.contains(wanted)) {
                errno = EACCES;
                return -1;
            }
            // Redirects are looked up by the requested path, and a refused path is rejected before
            // any redirect is considered.
            const QString target = redirects.value(wanted, wanted);
            lock.unlock();
            // encodeName turns the path back into local 8-bit bytes for the system call.
            return ::open(QFile::encodeName(target).constData(), flags);
        };
        set_raw_io_hooks(hooks);
    }

    void mark_faulty(int fd) { QMutexLocker lock(&mutex); faulty_fds.insert(fd); }
    void fail_sector(std::int64_t sector) { QMutexLocker lock(&mutex); bad_sectors.insert(sector); }
    // Clears only marked descriptors and bad sectors. Failing writes, holds, refusals, redirects
    // and the atomic settings stay as they are.
    void clear_faults() { QMutexLocker lock(&mutex); faulty_fds.clear(); bad_sectors.clear(); }
    void fail_writes(int fd) { QMutexLocker lock(&mutex); failing_write_fds.insert(fd); }
    // Writes to `fd` fail (ENOSPC, as on a full disk) after `count` more.
    void fail_writes_after(int fd, int count)
    {
        QMutexLocker lock(&mutex);
        writes_done_fd = fd;
        writes_left_before_failing = count;
    }
    // Writes to `fd` wait (at most ten seconds each) until release_writes().
    void hold_writes(int fd) { QMutexLocker lock(&mutex); held_write_fd = fd; }
    void release_writes()
    {
        QMutexLocker lock(&mutex);
        held_write_fd = -1;
        writes_released.wakeAll();
    }
    // Lets a test wait until a writer is parked before it calls release_writes().
    int held_writes() const { QMutexLocker lock(&mutex); return writes_waiting; }
    // Told of every read call (descriptor, offset, length) on the reading
    // thread; set before the reads start.
    std::function<void(int fd, std::int64_t offset, size_t len)> on_read;
    void refuse_open(const QString& path) { QMutexLocker lock(&mutex); refused_paths.insert(path); }
    // Opening `path` opens `target` instead, so no real device is touched.
    void redirect_open(const QString& path, const QString& target) { QMutexLocker lock(&mutex); redirects.insert(path, target); }
    struct Open {
        QString path;
        int flags;
    };
    QList<Open> opens() const { QMutexLocker lock(&mutex); return opened; }
    // At most this many bytes per read or write call (0: no limit).
    std::atomic<size_t> short_reads{0};
    // Every other call fails with EINTR first.
    std::atomic<bool> interrupt{false};
    // Reads past this file offset return 0 (-1: the file's own end).
    std::atomic<std::int64_t> end_of_data{-1};

    // Attempts that reached a bad sector.
    int bad_sector_attempts() const { QMutexLocker lock(&mutex); return attempts_on_bad; }
    // Counts every read call on any descriptor, faulty or not, including calls that then fail.
    int read_calls() const { return calls.load(); }

private:
    // On a faulty descriptor the checks run in a fixed order: the EINTR toggle, then the
    // end_of_data clamp, then bad sectors, then the short_reads cap. Each later step can only
    // shorten the length left by the earlier ones.
    ssize_t pread(int fd, void* buf, size_t len, std::int64_t offset)
    {
        // The count and on_read happen before the mutex is taken and for every descriptor. on_read
        // therefore runs unlocked and may call this object's locked methods.
        ++calls;
        if (on_read)
            on_read(fd, offset, len);
        QMutexLocker lock(&mutex);
        if (!faulty_fds.contains(fd)) {
            lock.unlock();
            return ::pread(fd, buf, len, offset);
        }
        if (interrupt && (interrupt_toggle = !interrupt_toggle)) {
            errno = EINTR;
            return -1;
        }
        const std::int64_t end = end_of_data.load();
        if (end >= 0) {
            // A read at or past the end returns 0, as at end of file. Worked: end 1000, offset
            // 900, len 512 clamps len to 100.
            if (offset >= end)
                return 0;
            len = static_cast<size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(len), end - offset));
        }
        // Walks each sector the request touches; offset 1024 with len 2048 covers sectors 2 to 5.
        for (std::int64_t sector = offset / 512; sector * 512 < offset + static_cast<std::int64_t>(len); ++sector) {
            if (!bad_sectors.contains(sector))
                continue;
            // If the sector holding `offset` is bad, the call fails with EIO; offset 1000 with
            // sector 1 bad fails because 512 <= 1000. Otherwise the read stops just before the
            // first bad sector. Worked: offset 1024, len 2048, bad sector 4 gives 1024 bytes, and
            // the caller's next read at 2048 then fails.
            if (sector * 512 <= offset) {
                ++attempts_on_bad;
                errno = EIO;
                return -1;
            }
            len = static_cast<size_t>(sector * 512 - offset);
            break;
        }
        if (short_reads > 0 && len > short_reads)
            len = short_reads;
        lock.unlock();
        return ::pread(fd, buf, len, offset);
    }

    mutable QMutex mutex;
    QSet<int> faulty_fds;
    QSet<int> failing_write_fds;
    QSet<std::int64_t> bad_sectors;
    QSet<QString> refused_paths;
    QHash<QString, QString> redirects;
    QList<Open> opened;
    bool interrupt_toggle = false;
    // Counts only EIO failures, not reads shortened before a bad sector.
    int attempts_on_bad = 0;
    int held_write_fd = -1;
    int writes_waiting = 0;
    QWaitCondition writes_released;
    int writes_done_fd = -1;
    // -1 means no write countdown is running.
    int writes_left_before_failing = -1;
    std::atomic<int> calls{0};
};

// Records what the engine reports; installs itself for its lifetime.
class RecordingSink : public EngineSink {
public:
    // Registering here and passing nullptr in the destructor limits the sink to receiving reports
    // while it is alive.
    RecordingSink() { set_engine_sink(this); }
    ~RecordingSink() override { set_engine_sink(nullptr); }

    struct Report {
        QString message;
        int code;
        QVariant arg;
    };

    QList<Report> errors() const { QMutexLocker lock(&mutex); return reports; }
    // Reads each error report's argument as a 64-bit integer; an argument that doesn't convert
    // gives 0.
    QList<qlonglong> error_sectors() const
    {
        QList<qlonglong> sectors;
        for (const Report& r : errors())
            sectors.append(r.arg.toLongLong());
        return sectors;
    }
    QStringList warnings() const { QMutexLocker lock(&mutex); return warning_texts; }
    QStringList messages() const { QMutexLocker lock(&mutex); return msg_texts; }
    QStringList boxes() const { QMutexLocker lock(&mutex); return box_texts; }
    QStringList fatals() const { QMutexLocker lock(&mutex); return fatal_texts; }
    // Resets every recorded list but leaves cancel and on_error unchanged.
    void clear()
    {
        QMutexLocker lock(&mutex);
        reports.clear();
        warning_texts.clear();
        msg_texts.clear();
        box_texts.clear();
        fatal_texts.clear();
        progress_values.clear();
    }

    std::atomic<bool> cancel{false};

    void engine_msg(const QString& text) override { QMutexLocker lock(&mutex); msg_texts.append(text); }
    void engine_msgbox(const QString& text) override { QMutexLocker lock(&mutex); box_texts.append(text); }
    void engine_fatal(const QString& text) override { QMutexLocker lock(&mutex); fatal_texts.append(text); }
    // Information texts share msg_texts with engine_msg, so messages() holds both in arrival
    // order.
    void engine_information(const QString& text) override { QMutexLocker lock(&mutex); msg_texts.append(text); }
    void engine_warning(const QString& text) override { QMutexLocker lock(&mutex); warning_texts.append(text); }
    void engine_progress(int percent) override { QMutexLocker lock(&mutex); progress_values.append(percent); }
    QList<int> progress() const { QMutexLocker lock(&mutex); return progress_values; }
    void engine_show_wait(const QString&) override {}
    void engine_hide_wait() override {}
    // Reads the atomic, so a test thread or on_error can set cancel while the engine runs.
    bool engine_cancelled() const override { return cancel.load(); }
    void engine_recovery_end(bool) override {}
    int engine_error(const QString& message, int code, const QVariant& arg) override
    {
        // on_error runs before the non-recursive mutex is taken, so the callback can call errors()
        // or other locked methods without deadlocking.
        if (on_error)
            on_error();
        QMutexLocker lock(&mutex);
        reports.append({message, code, arg});
        // Returns the engine's own code unchanged.
        return code;
    }

    // Runs on every error report, before it is recorded.
    std::function<void()> on_error;

private:
    mutable QMutex mutex;
    QList<Report> reports;
    QStringList warning_texts, msg_texts, box_texts, fatal_texts;
    QList<int> progress_values;
};

} // namespace fake_device
