/*
 * Wraps open, pread, pwrite, lseek, close, fdatasync and posix_fadvise on raw descriptors. Open,
 * read, write and datasync go through test hooks when these are set. Reads and writes loop on
 * EINTR and short transfers, and the final errno is stored as the engine's last error. The hooks
 * sit under a mutex, and each call copies them once so it works against a single set throughout.
 * The write listener and the abandon flag are atomics, read without the lock.
 */
#include "engine/io/raw_io.h"

#include "engine/core/engine_utils.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex hooks_mutex;
RawIoHooks hooks;
// Atomic so a listener can be swapped while workers write, without taking the hooks mutex.
std::atomic<WriteListener> write_listener{nullptr};
std::atomic<bool> reads_abandoned{false};

// A copy, so a test that swaps the hooks never pulls one out from under a reader.
RawIoHooks current_hooks()
{
    std::lock_guard<std::mutex> lock(hooks_mutex);
    return hooks;
}

ssize_t system_pread(const RawIoHooks& h, int fd, void* buf, size_t len, std::int64_t offset)
{
    if (h.pread)
        return h.pread(fd, buf, len, offset);
    return ::pread(fd, buf, len, static_cast<off_t>(offset));
}

ssize_t system_pwrite(const RawIoHooks& h, int fd, const void* buf, size_t len, std::int64_t offset)
{
    if (h.pwrite)
        return h.pwrite(fd, buf, len, offset);
    return ::pwrite(fd, buf, len, static_cast<off_t>(offset));
}

} // namespace

void wio_abandon_reads(bool on)
{
    reads_abandoned = on;
}

bool wio_reads_abandoned()
{
    return reads_abandoned.load();
}

void set_raw_io_hooks(RawIoHooks new_hooks)
{
    std::lock_guard<std::mutex> lock(hooks_mutex);
    hooks = std::move(new_hooks);
}

int __wio_open_file(const char* path, bool write)
{
    const RawIoHooks h = current_hooks();
    int flags = (write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    // Writing a block device: exclusively, so the system refuses while the
    // card is mounted or held by another writer.
    struct stat info;
    // O_EXCL is added only for writes to a block device; regular image files open without it.
    if (write && ::stat(path, &info) == 0 && S_ISBLK(info.st_mode))
        flags |= O_EXCL;
    errno = 0;
    int fd;
    // An open interrupted by a signal is simply retried with the same flags.
    do {
        fd = h.open ? h.open(path, flags) : ::open(path, flags);
    } while (fd < 0 && errno == EINTR);
    SetLastError(fd < 0 ? errno : 0);
    return fd;
}

std::int64_t __wio_read(int fd, std::int64_t offset, void* buf, std::uint32_t len)
{
    const RawIoHooks h = current_hooks();
    auto* bytes = static_cast<unsigned char*>(buf);
    std::uint32_t done = 0;
    int err = 0;
    // A negative offset makes no call: done stays 0, so -1 is returned with EINVAL and the whole
    // buffer reads 0xFF.
    if (offset < 0) {
        err = EINVAL;
    } else if (reads_abandoned.load()) {
        err = ECANCELED;
    } else {
        while (done < len) {
            errno = 0;
            // Each pass asks only for what is missing: with len 4096 and a first pread of 1024,
            // the next asks for 3072 at offset + 1024.
            const ssize_t n = system_pread(h, fd, bytes + done, len - done, offset + done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                // A failure that left errno at 0 still reports EIO, so callers never see a failure
                // with last error 0.
                err = errno ? errno : EIO;
                break;
            }
            // End of data leaves err at 0. The short count, or 0, is then returned with last error
            // 0, which marks it as an end and not a failure.
            if (n == 0)
                break; // end of the data
            done += static_cast<std::uint32_t>(n);
        }
    }
    // For example, 1000 of 4096 bytes are read and then pread fails: 1000 is returned with a
    // non-zero last error, and bytes 1000 to 4095 are 0xFF.
    if (done < len)
        std::memset(bytes + done, 0xFF, len - done);
    SetLastError(err);
    if (err != 0 && done == 0)
        return -1;
    return done;
}

void set_write_listener(WriteListener listener)
{
    write_listener.store(listener);
}

std::int64_t wio_write(int fd, std::int64_t offset, const void* buf, std::uint32_t len)
{
    const RawIoHooks h = current_hooks();
    const auto* bytes = static_cast<const unsigned char*>(buf);
    std::uint32_t done = 0;
    int err = 0;
    if (offset < 0) {
        err = EINVAL;
    } else {
        while (done < len) {
            errno = 0;
            const ssize_t n = system_pwrite(h, fd, bytes + done, len - done, offset + done);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                err = errno ? errno : EIO;
                break;
            }
            // pwrite returning 0 would loop forever, so it counts as a full medium.
            if (n == 0) {
                err = ENOSPC;
                break;
            }
            done += static_cast<std::uint32_t>(n);
        }
    }
    // The listener is told only the span actually written, even when the write then failed
    // part-way.
    if (done > 0)
        if (WriteListener listener = write_listener.load())
            listener(fd, offset, done);
    SetLastError(err);
    if (err != 0 && done == 0)
        return -1;
    return done;
}

std::int64_t wio_seek(int fd, std::int64_t offset, int whence)
{
    errno = 0;
    // There is no hook here, so tests cannot intercept seeks or sizes.
    const off_t result = ::lseek(fd, static_cast<off_t>(offset), whence);
    SetLastError(result < 0 ? errno : 0);
    return result;
}

std::int64_t __wio_getsize(int fd)
{
    // This moves the descriptor's file position to the end. pread and pwrite ignore that position,
    // so the reads and writes here are unaffected.
    return wio_seek(fd, 0, SEEK_END);
}

void __wio_close(int fd)
{
    errno = 0;
    // Linux releases the descriptor even when close reports EINTR: never retry.
    const int result = ::close(fd);
    SetLastError(result < 0 ? errno : 0);
}

int wio_datasync(int fd)
{
    const RawIoHooks h = current_hooks();
    // Unlike the other calls, this neither retries EINTR nor copies errno into the last error.
    return h.fdatasync ? h.fdatasync(fd) : ::fdatasync(fd);
}

void wio_advise_sequential(int fd)
{
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}
