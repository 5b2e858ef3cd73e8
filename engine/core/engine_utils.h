#pragma once
// Small services that the engine's parts share.

#include "engine/core/tstring.h"
#include "platform/crash_guard.h"

#include <QMutex>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

// "%lld %s": the size with a unit in steps of 1000 (bytes, KB, MB, GB; the
// number truncated). 0 gives "0 " with no unit. English, for the logs.
char* short_size(std::int64_t size, char* buffer, int buffer_size);
// The size text the user reads: short_size's number and steps, with the unit
// in the interface's language ("1 byte", "12 KB"; French "12 Ko").
QString size_text(std::int64_t size);
// size_text with one decimal, in the locale's form, where the number is below
// 10 ("1.7 GB" for 1.66 GB; German "1,7 GB"), for a file's own size.
QString file_size_text(std::int64_t size);
// An exact count of bytes, grouped as the user's locale groups digits:
// "1,234,567 bytes".
QString exact_bytes_text(std::int64_t bytes);
// Decimal digits with commas between groups of three; `buffer_size` bounds the
// text written.
const char* print64(std::uint64_t value, char* buffer, unsigned long buffer_size);
std::uint64_t swap64(std::uint64_t value);
char* strupr(char* text);

// Free bytes for the user on the volume of `path`; -1 when unknown.
std::int64_t getdiskspace(const char* path);
// The log folder and the executable's name and "."; log files append their
// ending ("qt.log", "dev.log", "log").
QString debug_path_base();

// Creates a new empty file (mode 0600) named <prefix><8 digits>.<suffix> in our
// private temporary folder and returns its path; empty on failure. The name is
// reserved by the creation itself, so nobody can slip in between.
QString qtmpnam(const char* prefix, const char* suffix);

// The device layer's last error number (errno after its last system call),
// kept per thread.
int GetLastError();
int SetLastError(int error);
// The system's text for an error number; "Error code %d" when it has none.
tstring get_error_desc(int error);

// The engine's shared sections. A thread inside one is never paused.
void enter_critical_section(QMutex* section);
void leave_critical_section(QMutex* section);

// The user's preferred languages, lower-case, most preferred first.
QStringList init_internationalization();

// Opens a local folder or file (a path beginning with "/") or a web address
// with the desktop. An address without a scheme gets "http://"; only http and
// https addresses are opened. Returns 0 when the desktop accepted it.
int open_url(const std::string& url);
// Shows the folder that holds `path`. Returns 0 when the desktop accepted it.
int finder_reveal_file(const char* path);
