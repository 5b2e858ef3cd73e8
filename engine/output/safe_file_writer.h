#pragma once
// Writing recovered data into the user's folder without ever harming what is
// there: the bytes go to a new temporary file in the target folder, created
// exclusively and never through a link, with the permissions of an ordinary
// new file (0666 less the umask); only when it is complete and closed does it
// take its name, in one rename. A failure removes the temporary, so nothing
// partial ever appears under the real name.

#include <cstdint>

// Copies a recovered file (as read_file reads it) into `folder` as `name`, a
// single path component. With `replace` the rename may replace an existing
// entry (the caller's own reservation, see reserve_file_name); without it an
// existing name fails with EEXIST. False with the error number stored
// (SetLastError); failures other than an existing name are said once as
// "File %s: write error %d".
// `unreadable` (may be null) receives the file's sectors that could not be
// read: they are written as zeros, and the copy is not a clean one.
bool copy_file_into(std::int64_t size, std::int64_t first, int fat_copy, std::int64_t shift, const char* folder,
                    const char* name, bool replace, std::int64_t* unreadable = nullptr);
// The same for bytes in memory.
bool write_file_into(const char* folder, const char* name, const unsigned char* data, std::int64_t length,
                     bool replace);
// Creates the empty file `name` in `folder` exclusively, without following a
// link: 0, or the error number (EEXIST when the name is taken).
int reserve_file_name(const char* folder, const char* name);
