#pragma once
// Getting written data onto the medium itself, and out of the system's page
// cache, so that what is read back comes from the card and not from memory.

#include <cstdint>

// Waits until the bytes written to `fd` are on the medium. False with the
// engine's last error set when the medium refused them.
bool flush_drive_writes(int fd);
// Flushes the range and drops it from the page cache, so the next read of it
// goes to the medium. False with the last error set when the flush failed.
bool flush_and_forget(int fd, std::int64_t offset, std::int64_t length);
