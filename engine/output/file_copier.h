#pragma once
// Copying a recovered file out of the card into a new file. Copies stream in
// blocks of whole clusters (8 MB or a little more), so memory stays bounded
// whatever the file's size; every byte of the card is read once.

#include <cstdint>

// Copies the file to `path`. `through_memory` reads the whole file first (for
// small files the caller already holds in mind). True when every byte was
// written; otherwise "File %s: write error %d" has been said once.
// `unreadable` (may be null) receives the file's sectors that could not be
// read (written as zeros).
bool copy_file(std::int64_t size, std::int64_t first, int fat_copy, std::int64_t shift, const char* path,
               bool through_memory, std::int64_t* unreadable = nullptr);
bool copy_file_through_memory(std::int64_t size, std::int64_t first, int fat_copy, std::int64_t shift,
                              const char* path, bool unused = false);
// Writes `length` bytes to a new file at `path`.
bool write_file(const char* path, const unsigned char* buffer, std::int64_t length);

// Writes all of `length` bytes to `fd` (looping on short writes and EINTR):
// 0, or the errno of the failing call.
int write_all(int fd, const unsigned char* data, std::int64_t length);

// Writes the file's `size` bytes into `fd` in blocks of whole clusters: 0, or
// the error that stopped it. `written` (may be null) receives the bytes
// written; a chain that ends early still gives its bytes before EIO.
// `unreadable` (may be null) receives the file's sectors known to be
// unreadable once read: their bytes were written as zeros.
int stream_file_data(int fd, std::int64_t size, std::int64_t first, int fat_copy, std::int64_t shift,
                     std::int64_t* written = nullptr, std::int64_t* unreadable = nullptr);

// The sectors of a file's bytes [skip, skip + length) known to be unreadable.
std::int64_t unreadable_sectors_of(std::int64_t length, std::int64_t first, int fat_copy, std::int64_t shift,
                                   std::int64_t skip);

// Bytes per block of a streamed copy: 8 MB rounded up to whole clusters.
std::int64_t copy_block_size();
