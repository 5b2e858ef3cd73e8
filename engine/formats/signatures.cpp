/*
 * Loads a signature table from a text file and matches a buffer's leading bytes against it.
 * parse_line turns each piece read into a row, read_signatures_from_file gathers rows locally and
 * publishes them to the global table only when every line parsed, and get_file_signature walks
 * that global in file order.
 */
#include "engine/formats/signatures.h"

#include "engine/core/engine_messages.h"

#include <cstdio>
#include <cstring>
#include <memory>

std::vector<signature_t> signatures;

namespace {

// Value of one hexadecimal digit in either case, -1 for any other character, including the NUL
// that ends a line early.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

enum class ParseResult { Row, Skip, NoColon, BadByte, NoPattern };

// Parses one piece of a line into `row`.
ParseResult parse_line(char* line, signature_t& row)
{
    if (char* comment = std::strchr(line, ';'))
        *comment = 0;
    if (line[0] == 0 || line[0] == '\n')
        return ParseResult::Skip;
    char* colon = std::strchr(line, ':');
    if (!colon)
        return ParseResult::NoColon;
    // The name is everything before the first colon, blanks included; a later colon falls in the
    // pattern and fails there as a bad byte.
    row.name.assign(line, colon);
    for (const char* p = colon + 1; *p && *p != '\n';) {
        if (*p == ' ') {
            ++p;
        } else if (*p == '?') {
            // A wildcard still pushes a byte so bytes and mask stay the same length and share
            // indexes.
            row.bytes.push_back(0);
            row.mask.push_back(false);
            ++p;
        } else {
            const int high = hex_digit(p[0]);
            const int low = high < 0 ? -1 : hex_digit(p[1]);
            // Exactly two digits: a third one right behind is an error too.
            if (low < 0 || hex_digit(p[2]) >= 0)
                return ParseResult::BadByte;
            row.bytes.push_back(static_cast<unsigned char>(high * 16 + low));
            row.mask.push_back(true);
            p += 2;
        }
    }
    // A name with no pattern items is an error, not a skipped line.
    return row.bytes.empty() ? ParseResult::NoPattern : ParseResult::Row;
}

} // namespace

bool read_signatures_from_file(const char* path)
{
    signatures.clear();
    if (!path)
        return false;
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "r"), &std::fclose);
    if (!file)
        return false;
    std::vector<signature_t> table;
    char line[SIGNATURE_LINE_PIECE + 1];
    // number counts pieces read by fgets, so after a line longer than one piece the reported
    // numbers run ahead of the file's lines.
    for (int number = 1; std::fgets(line, sizeof line, file.get()); ++number) {
        signature_t row;
        switch (parse_line(line, row)) {
        case ParseResult::Skip:
            continue;
        case ParseResult::Row:
            table.push_back(std::move(row));
            continue;
        case ParseResult::NoColon:
            msgbox(INTS("Can't read signature from signatures file at line %d"), number);
            return false;
        case ParseResult::BadByte:
            msgbox(INTS("Can't read hexadecimal char for pattern from signatures file"), number);
            return false;
        case ParseResult::NoPattern:
            msgbox(INTS("Can't read pattern from signatures file at line %d"), number);
            return false;
        }
    }
    signatures = std::move(table);
    return true;
}

const char* get_file_signature(const unsigned char* data, int length)
{
    if (!data)
        return nullptr;
    for (const signature_t& row : signatures) {
        // A row longer than the data is passed over, not counted as a mismatch.
        if (row.length() > length)
            continue;
        bool match = true;
        for (int i = 0; i < row.length() && match; ++i)
            match = !row.mask[static_cast<std::size_t>(i)] || data[i] == row.bytes[static_cast<std::size_t>(i)];
        if (match)
            return row.name.c_str();
    }
    return nullptr;
}
