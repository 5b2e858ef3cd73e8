#pragma once
// Writing recovered data into the user's folder without ever harming what is
// there: the bytes go to a new temporary file in the target folder, created
// exclusively and never through a link, with the permissions of an ordinary
// new file (0666 less the umask); only when it is complete and closed does it
// take its name, in one rename. A failure removes the temporary, so nothing
// partial ever appears under the real name.

#include <cstdint>
#include <functional>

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

// Gives a finished copy the single path component `name`, never replacing
// anything: 0, EEXIST when the name is taken, or another error number.
using take_name_fn = std::function<int(const char* name)>;
// Chooses the name of a finished copy by calling `take_name` with the names
// it wants in turn: 0 once one was taken, else the error number to give up
// with.
using choose_name_fn = std::function<int(const take_name_fn& take_name)>;
// Like copy_file_into and write_file_into, but the finished copy takes the
// name `choose` finds free, each try one rename that never replaces: nothing
// stands under any name while the bytes are written, and a name is never
// taken for a copy that fails. `wanted` names the file in the message.
bool copy_file_to_free_name(std::int64_t size, std::int64_t first, int fat_copy, std::int64_t shift,
                            const char* folder, const char* wanted, const choose_name_fn& choose,
                            std::int64_t* unreadable = nullptr);
bool write_file_to_free_name(const char* folder, const char* wanted, const choose_name_fn& choose,
                             const unsigned char* data, std::int64_t length);

// Creates the empty file `name` in `folder` exclusively, without following a
// link: 0, or the error number (EEXIST when the name is taken).
int reserve_file_name(const char* folder, const char* name);
