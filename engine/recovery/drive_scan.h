#pragma once
// The diagnostic signature scan of a whole drive: every sector that a row of
// the signatures table matches is reported, hits can be explained away by the
// text patterns of "tidewhistle.str", and the data behind unexplained hits can
// be dumped into numbered files. Nothing in the interface starts it.
//
// The files are read from, and dumps written to, the working folder.

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <iosfwd>

class VDrive;

constexpr const char* STRINGS_FILE_NAME = "tidewhistle.str";
// Bytes from a hit searched for the strings.
constexpr std::int64_t SCAN_BLOCK_SIZE = 2048000;
// Bytes from a hit written to a dump file.
constexpr std::int64_t SCAN_DUMP_SIZE = 92160000;

// The patterns of the strings file: each line simplified (blanks at both ends
// dropped, inner runs made one blank); lines starting with ';' are comments,
// every other line, an empty one too, is a pattern.
QList<QByteArray> read_scan_strings(const char* path = STRINGS_FILE_NAME);

// The file name of dump `number` for the signature `name`: eight digits, a
// dot and the name with every character that could lead out of the folder
// (a slash, a backslash, a control character) replaced by '_'.
QByteArray scan_dump_name(int number, const char* name);

// Scans `drive` (opened read-only as the engine input for the scan's
// duration; the previous input and its sizes are restored and the drive
// closed on every way out), writing its report to `out`. False when the
// signatures file did not load, the drive did not open or a dump file could
// not be created.
bool scan_drive(const VDrive& drive, bool dump, std::ostream& out);
