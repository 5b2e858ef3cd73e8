#pragma once
// The bottom layer of device access: one system call each (looping on EINTR
// and short transfers), errno copied into the engine's last-error value so
// callers can tell the end of the data (0 or short, last error 0) from a
// failure (last error non-zero). Offsets and sizes are 64-bit.
//
// Tests replace the system calls through RawIoHooks to fail chosen sectors,
// return short transfers or EINTR, refuse an open, or hold a flush.

#include <cstdint>
#include <functional>
#include <sys/types.h>

struct RawIoHooks {
    // Same contract as open(2), pread(2), pwrite(2): -1 with errno on failure.
    std::function<int(const char* path, int flags)> open;
    std::function<ssize_t(int fd, void* buf, size_t len, std::int64_t offset)> pread;
    std::function<ssize_t(int fd, const void* buf, size_t len, std::int64_t offset)> pwrite;
    // Same contract as fdatasync(2).
    std::function<int(int fd)> fdatasync;
};

// Installs hooks; members left empty use the system call. An empty RawIoHooks
// restores the system calls.
void set_raw_io_hooks(RawIoHooks hooks);

// While on, every read not yet begun fails at once (ECANCELED, no system
// call): the program is ending and its workers are to stop after the read
// in progress rather than after the reads queued behind it.
void wio_abandon_reads(bool on);
bool wio_reads_abandoned();

// open(2) read-write or read-only, close-on-exec. -1 on failure.
int __wio_open_file(const char* path, bool write);
// Reads up to `len` bytes at `offset`. Returns the bytes read (fewer only at
// the end of the data or after an error that struck mid-way), 0 at the end,
// -1 on error. Bytes the read did not deliver are 0xFF.
std::int64_t __wio_read(int fd, std::int64_t offset, void* buf, std::uint32_t len);
// Told after every write that wrote something, so the layers above forget
// what they kept of those bytes.
using WriteListener = void (*)(int fd, std::int64_t offset, std::uint32_t length);
void set_write_listener(WriteListener listener);

// Writes `len` bytes at `offset`: the bytes written, or -1 when nothing was.
std::int64_t wio_write(int fd, std::int64_t offset, const void* buf, std::uint32_t len);
// lseek(2).
std::int64_t wio_seek(int fd, std::int64_t offset, int whence);
// The end of the descriptor as lseek reports it (0 for most device nodes).
std::int64_t __wio_getsize(int fd);
void __wio_close(int fd);
// fdatasync(2): 0 once the bytes written to `fd` are on the medium, else -1
// with errno set.
int wio_datasync(int fd);
// Tells the system a whole-card pass reads the descriptor front to back.
void wio_advise_sequential(int fd);
