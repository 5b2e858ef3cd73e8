#pragma once
// Failures of a card image standing in for a card, made up below the engine
// through the raw I/O hooks: unreadable sectors, chunks of the drive walks
// that cannot be written, a chunk that keeps other data than it is given, a
// card the system holds (opening it for writing is refused), slowness, and
// writes held from a chosen offset on, or the flush at the end, until the
// walk is told to stop (so that a test stops it exactly there).
// Only the descriptor opened on the card's path is touched.

#include "engine/io/raw_io.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace test_support {

struct CardFaults {
    // The drive walks' chunk.
    static constexpr qint64 chunk = 262144;

    QByteArray path;
    std::atomic<int> fd{-1};
    QSet<qint64> bad_sectors;
    QSet<qint64> bad_write_chunks;
    qint64 changing_chunk = -1;
    bool busy_for_writing = false;
    std::atomic<int> delay_ms{0};
    // Whole reads of the card begun and returned, slow or not.
    std::atomic<int> reads_begun{0};
    std::atomic<int> reads_returned{0};
    // Reads of the card of any length under way now, and those made on the
    // application's (interface) thread.
    std::atomic<int> reads_in_progress{0};
    std::atomic<int> interface_reads{0};
    // Every read of the card waits (at most ten seconds) while this holds,
    // as on a card image served at a slow pace; those held so far.
    std::atomic<bool> hold_reads{false};
    std::atomic<int> reads_held{0};
    // Writes at or past this offset wait (at most ten seconds) until the
    // walk is told to stop, which raises its thread's priority after the
    // stop flag is set: the write then goes through and the walk ends after
    // its chunk. -1: none wait.
    std::atomic<qint64> hold_writes_from{-1};
    std::atomic<bool> writes_held{false}; // a write waits, or has waited
    // The flush of the card's writes waits (at most ten seconds) until the
    // walk is told to stop, as held writes do.
    std::atomic<bool> hold_flush{false};
    std::atomic<bool> flush_held{false}; // the flush waits, or has waited

    bool touches_bad_sector(qint64 offset, size_t length) const
    {
        for (qint64 sector : bad_sectors)
            if (sector * 512 < offset + qint64(length) && sector * 512 + 512 > offset)
                return true;
        return false;
    }

    // The walk's thread is told to stop: its priority is raised after the
    // stop flag is set.
    static void wait_until_stopped()
    {
        for (int i = 0; i < 10000 && QThread::currentThread()->priority() != QThread::HighPriority; ++i)
            QThread::msleep(1);
    }

    void install()
    {
        RawIoHooks hooks;
        hooks.open = [this](const char* name, int flags) -> int {
            if (busy_for_writing && path == name && (flags & O_RDWR)) {
                errno = EBUSY;
                return -1;
            }
            const int opened = ::open(name, flags);
            if (path == name)
                fd = opened;
            else if (opened == fd)
                fd = -1;
            return opened;
        };
        hooks.pread = [this](int f, void* buf, size_t len, std::int64_t offset) -> ssize_t {
            if (f == fd) {
                ++reads_in_progress;
                if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
                    ++interface_reads;
                struct Done {
                    std::atomic<int>& count;
                    ~Done() { --count; }
                } done{reads_in_progress};
                if (hold_reads) {
                    ++reads_held;
                    for (int i = 0; i < 10000 && hold_reads; ++i)
                        QThread::msleep(1);
                }
                // Only whole reads are slow: the sector-by-sector rereads
                // around a bad sector would otherwise take half a minute.
                const bool whole = len > 512;
                if (whole)
                    ++reads_begun;
                if (delay_ms && whole)
                    QThread::msleep(delay_ms);
                const ssize_t got = touches_bad_sector(offset, len) ? (errno = EIO, -1) : ::pread(f, buf, len, offset);
                if (whole)
                    ++reads_returned;
                return got;
            }
            return ::pread(f, buf, len, offset);
        };
        hooks.pwrite = [this](int f, const void* buf, size_t len, std::int64_t offset) -> ssize_t {
            if (f == fd) {
                if (delay_ms)
                    QThread::msleep(delay_ms);
                if (hold_writes_from >= 0 && offset >= hold_writes_from) {
                    writes_held = true;
                    wait_until_stopped();
                }
                if (bad_write_chunks.contains(offset / chunk * chunk)) {
                    errno = EIO;
                    return -1;
                }
                if (offset / chunk * chunk == changing_chunk) {
                    QByteArray other(static_cast<const char*>(buf), qsizetype(len));
                    other[0] = static_cast<char>(other[0] ^ 0x5A);
                    return ::pwrite(f, other.constData(), len, offset);
                }
            }
            return ::pwrite(f, buf, len, offset);
        };
        hooks.fdatasync = [this](int f) -> int {
            if (f == fd && hold_flush) {
                flush_held = true;
                wait_until_stopped();
            }
            return ::fdatasync(f);
        };
        set_raw_io_hooks(hooks);
    }
};

} // namespace test_support
