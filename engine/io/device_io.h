#pragma once
// The engine's road to raw storage: opening a device node or card image,
// measuring it, and the buffered reads (through the device cache and the
// read-ahead window) over the sector level of sector_reader.h.
//
// The read-ahead window, the device cache and the set of unreadable sectors
// belong to one open descriptor: they are cleared when that descriptor is
// closed, or as soon as another descriptor is read, so nothing of one card is
// ever served for another.

#include "engine/io/sector_reader.h"

#include <cstdint>
#include <string>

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

// Buffered read through the cache and the read-ahead window: `len` on
// success, 0 when `offset` is at or past input_size, else the failing result.
std::int64_t wio_read(int fd, std::int64_t offset, void* buf, std::uint32_t len);
// Reads the engine input like wio_read, but a whole-sector stretch with no
// known bad sector and fast reads allowed is read outside the device
// section, so readers running side by side do not wait for each other; with
// a device cache only a stretch the cache holds none of is read so, and its
// bytes are handed to the cache: at once, or, when `hand_over` is given, by
// the caller with wio_hand_to_cache (it is then set), so that its next read
// need not wait for that. Anything else, or a read that comes up short,
// takes wio_read.
std::int64_t wio_read_side_by_side(std::int64_t offset, void* buf, std::uint32_t len, bool* hand_over = nullptr);
// Hands bytes of the engine input that wio_read_side_by_side read to the
// device cache.
void wio_hand_to_cache(std::int64_t offset, const void* buf, std::uint32_t len);

// Closes a descriptor other than -1, forgets what was read from it, sets it to -1.
void wio_close(int& fd);
void wio_init();
void wio_term();
