#pragma once
// The sector level of device reads, under the device cache and the buffered
// reads: raw reads of card offsets, the read that gets through unreadable
// sectors, and the read state of the one input being read (its unreadable
// sectors, the read-ahead window's bytes and the descriptor they belong to).
//
// Results of reads: the bytes done, 0 at the end of the data, -1 on failure
// (the system error in GetLastError()), -2 for a read past the measured end of
// the input (zero-filled).

#include "engine/io/raw_io.h"
#include "engine/io/sector_ranges.h"

#include <QString>

#include <cstdint>
#include <vector>

constexpr std::uint32_t SECTOR_SIZE = 512;
constexpr std::uint32_t READ_AHEAD_SIZE = 65536;
// Failed sectors in a row tried one by one in a bad area before the reading
// jumps ahead of it (in doubling steps); the sectors jumped over are tried
// once each after the rest of the request is in.
constexpr int MAX_PROBED_FAILURES = 17;

// The engine input (drive or card image); -1 when none.
extern int input;
// Bytes of the input under analysis; bounds the read-ahead window.
extern std::int64_t input_size;
// Size measured when the input was opened; reads at or past it give zeros
// and -2. 0 or negative: unknown, nothing is clipped.
extern std::int64_t original_device_size;
// Sectors (byte offset / 512) whose read failed; never read again.
extern sector_ranges read_error_sectors;
// Failed sector reads reported since the read state was last cleared.
extern int nerrors;
// Try a whole request in one read before going sector by sector.
extern bool fast_read;

// The read-ahead window of the buffered reads: bytes of the input from
// read_ahead_offset on (-1: none), read_ahead_length of them (0: empty).
extern unsigned char read_ahead_buffer[READ_AHEAD_SIZE];
extern std::int64_t read_ahead_offset;
extern std::uint32_t read_ahead_length;

// A raw read of card offsets: shifted past a card image's header, clipped at
// the measured device end (the last partial sector of the data included).
std::int64_t wio_read_image(int fd, std::int64_t offset, void* buf, std::uint32_t len);
// Sector-level read: `len` a multiple of 512. Every sector is tried at least
// once; unreadable sectors are remembered, reported (code -1 with the sector
// number), counted in nerrors and read as zeros. Returns the bytes read, 0 at
// a clean end, -2 past the device end.
std::int64_t _wio_read(int fd, std::int64_t offset, void* buf, std::uint32_t len);
// _wio_read that also tells how many bytes from the buffer's start are
// settled (read, or known unreadable and zero): fewer than `len` only when
// the data ended or the request was stopped.
std::int64_t sector_read(int fd, std::int64_t offset, void* buf, std::uint32_t len, std::uint32_t* covered);

bool wio_was_read_error(std::int64_t offset);
// Sectors of the bytes [offset, offset + length) known to be unreadable.
std::int64_t wio_unreadable_sectors_in(std::int64_t offset, std::int64_t length);
// Unreadable sectors known in all.
std::int64_t wio_unreadable_sector_count();

// Forgets the read-ahead window, the unreadable sectors and their count (the
// cache is left alone). The caller holds cache_section or knows no reader runs.
void reset_read_state();
// Empties the read-ahead window only.
void reset_read_ahead();
// The descriptor the read state belongs to (-1 when none).
int read_state_descriptor();
// Makes `fd` the owner of the read state; another owner's window, cache and
// unreadable sectors are forgotten first.
void claim_read_state(int fd);
// Forgets everything read from `fd` when it owns the read state.
void release_read_state(int fd);
// Told when a descriptor gives up the read state (another one claims it, or
// it is released), before its window and unreadable sectors are forgotten:
// what a layer above keeps of that descriptor (the device cache) goes too.
using ReadStateListener = void (*)(int fd);
void set_read_state_listener(ReadStateListener listener);

// Unreadable sectors met on this thread while the reports are collected are
// reported by send(), not at once: a report may wait for the user's answer,
// so it is sent after the device-read section is left, and the other readers
// do not wait with it.
class deferred_read_errors {
public:
    // Collects from now on, until stop().
    deferred_read_errors();
    ~deferred_read_errors();
    deferred_read_errors(const deferred_read_errors&) = delete;
    deferred_read_errors& operator=(const deferred_read_errors&) = delete;
    void stop();
    // Reports what was collected to the error dispatcher.
    void send();

    struct report {
        QString message;
        qlonglong sector;
    };

private:
    std::vector<report> reports;
    bool collecting = false;
};
