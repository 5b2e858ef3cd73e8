#pragma once
// The table of byte signatures that file typing consults before its built-in
// tests. It is read from the text file "tidewhistle.sig" in the working
// folder, and only by the diagnostic drive scan; in normal use it stays empty.
//
// File format: everything from the first ';' of a line is a comment; empty
// lines are skipped; a row is a name, a colon and a pattern of items
// separated by blanks or not: '?' is any byte, anything else exactly two
// hexadecimal digits. Lines are read in pieces of at most 1,024 characters; a
// longer line goes on as the next line and is refused there.
//
// The table has no lock: it is loaded only while no recovery runs.

#include <string>
#include <vector>

constexpr const char* SIGNATURES_FILE_NAME = "tidewhistle.sig";
// Characters of one piece of a line of the signatures file.
constexpr int SIGNATURE_LINE_PIECE = 1024;

struct signature_t {
    std::string name;                // the type given on a match
    std::vector<unsigned char> bytes; // the values to compare
    std::vector<bool> mask;          // true: the byte must equal; false: any byte

    int length() const { return static_cast<int>(bytes.size()); }
};

// The rows in file order.
extern std::vector<signature_t> signatures;

// Loads the table from `path`. On the first bad line its error is shown
// (msgbox), reading stops and the table is left empty; a file that cannot be
// opened empties the table too. True when the whole file was read.
bool read_signatures_from_file(const char* path = SIGNATURES_FILE_NAME);
// The name of the first row (in file order) no longer than `length` whose
// fixed bytes all equal `data`; null when none matches. Valid until the table
// is loaded again.
const char* get_file_signature(const unsigned char* data, int length);
