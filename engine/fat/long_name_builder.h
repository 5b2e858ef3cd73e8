#pragma once
// Assembling long file names from the pieces that precede a short entry in a
// directory, live or deleted.

#include "engine/fat/fat_records.h"

#include <string>

// Longest long name: 20 pieces of 13 characters hold the 255 a name may have.
constexpr int MAX_LONG_NAME_PIECES = 20;

class long_name_builder {
public:
    // A long-name piece (attribute 0x0F).
    void add_piece(const direntry_t& piece);
    // The long name (UTF-8) for the short entry that follows the pieces;
    // empty when none, or when a live entry's checksum does not match.
    // Starts the next name.
    std::string take_for(const direntry_t& entry);
    void clear();

private:
    void start_with(const std::u16string& chunk, int sequence, int checksum);

    std::u16string name;
    int expected_checksum = -1;
    int last_sequence = 0;
    int pieces = 0;
};
