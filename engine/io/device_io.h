#pragma once
// The engine's road to raw storage: opening a device node or card image,
// measuring it, and reading it in 512-byte sectors while remembering the
// sectors that cannot be read.
//
// Results of reads: the bytes done, 0 at the end of the data, -1 on failure
// (the system error in GetLastError()), -2 for a read past the measured end of
// the input (zero-filled).
//
// The read-ahead window, the device cache and the set of unreadable sectors
// belong to one open descriptor: they are cleared when that descriptor is
// closed, or as soon as another descriptor is read, so nothing of one card is
// ever served for another.

#include "engine/io/raw_io.h"
#include "engine/io/sector_ranges.h"

#include <cstdint>
#include <string>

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

// The part of the input the analysis may read.
struct wio_read_range_t {
    std::int64_t start = -1;
    std::int64_t end = -1;
    std::int32_t first_cluster = 2;

    bool in_force() const { return start != -1 && end != -1; }
    // The same over the geometry of the volume under analysis.
    void set_range(std::int64_t start, std::int64_t end);
    void progress(std::int64_t cluster) const;
    // Stores both ends; the first cluster follows from the data area's start
    // and the cluster size.
    void set_range(std::int64_t start, std::int64_t end, std::int64_t cluster2, std::uint32_t cluster_size);
    // False only when `use` is set, a range is in force and the bytes are not
    // wholly inside it.
    bool can_read_bytes(bool use, std::int64_t offset, std::uint32_t len) const;
    // Reports the percentage of the range's clusters reached.
    void progress(std::int64_t cluster, std::int64_t cluster2, std::uint32_t cluster_size, std::int64_t max_cluster) const;
};
extern wio_read_range_t wio_read_range;

// Opens a device node or image file. A node under /dev that the user may not
// open is opened with administrator rights. `opened_name` (may be null)
// receives the path opened, or is emptied on failure. A path longer than the
// system allows fails with ENAMETOOLONG; it is never shortened.
int wio_open_file(const char* path, bool write, std::string* opened_name = nullptr);

// Opens the input of a recovery, a backup or a drive visit: only a regular
// file (a card image) or a block device (a card) is accepted. A folder fails
// with EISDIR, a pipe, socket or character device with ENOTBLK, before
// anything is opened that could block or be measured as endless.
int wio_open_input(const char* path, bool write, std::string* opened_name = nullptr);

// Size in bytes: regular files by their length, block devices from the
// kernel; card images count their image bytes only. When neither tells
// (0), a search by reads runs when `hint` asks for one (-1: whole range;
// positive: near the hint). A cancelled search gives -1 with ECANCELED.
std::int64_t wio_getsize(int fd, bool exact, std::int64_t hint);
std::int64_t _wio_getsize_binsearch(int fd, bool exact, std::int64_t hint);

// A raw read of card offsets: shifted past a card image's header, clipped at
// the measured device end (the last partial sector of the data included).
std::int64_t wio_read_image(int fd, std::int64_t offset, void* buf, std::uint32_t len);
// Sector-level read: `len` a multiple of 512. Every sector is tried at least
// once; unreadable sectors are remembered, reported (code -1 with the sector
// number), counted in nerrors and read as zeros. Returns the bytes read, 0 at
// a clean end, -2 past the device end.
std::int64_t _wio_read(int fd, std::int64_t offset, void* buf, std::uint32_t len);
// Buffered read through the cache and the read-ahead window: `len` on
// success, 0 when `offset` is at or past input_size, else the failing result.
std::int64_t wio_read(int fd, std::int64_t offset, void* buf, std::uint32_t len);
// Reads the engine input. A null `buf` asks whether the bytes may be read.
std::int64_t wio_read_display(std::int64_t offset, void* buf, std::uint32_t len, bool use_range);
// wio_read_display for readers running side by side: a whole-sector stretch
// with no known bad sector, no cache in use and fast reads allowed is read
// outside the device section; anything else, or a read that comes up short,
// takes the ordinary path.
std::int64_t wio_read_concurrent(std::int64_t offset, void* buf, std::uint32_t len, bool use_range);

// Closes a descriptor other than -1, forgets what was read from it, sets it to -1.
void wio_close(int& fd);
bool wio_was_read_error(std::int64_t offset);
// Sectors of the bytes [offset, offset + length) known to be unreadable.
std::int64_t wio_unreadable_sectors_in(std::int64_t offset, std::int64_t length);
// Unreadable sectors known in all.
std::int64_t wio_unreadable_sector_count();

void wio_init();
void wio_term();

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
// _wio_read that also tells how many bytes from the buffer's start are
// settled (read, or known unreadable and zero): fewer than `len` only when
// the data ended or the request was stopped.
std::int64_t sector_read(int fd, std::int64_t offset, void* buf, std::uint32_t len, std::uint32_t* covered);
