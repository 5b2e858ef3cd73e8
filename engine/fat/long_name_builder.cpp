/*
 * Collects the long-name pieces that come before a short entry in reverse order, putting each
 * chunk in front so the name reads forward. A piece opens a name (bit 0x40 or the deleted mark) or
 * continues one (same checksum, sequence one lower or deleted); any other piece drops the partial
 * name. take_for hands the name over and resets.
 */
#include "engine/fat/long_name_builder.h"

#include <QString>

void long_name_builder::start_with(const std::u16string& chunk, int sequence, int checksum)
{
    expected_checksum = checksum;
    // 0xBF clears bit 0x40, so a first piece of 0x43 stores 3 and the next is expected to be 2.
    last_sequence = sequence & 0xBF;
    name = chunk;
    pieces = 1;
}

void long_name_builder::add_piece(const direntry_t& piece)
{
    int sequence = 0;
    int checksum = 0;
    const std::u16string chunk = piece.get_lfn_chunk(&sequence, &checksum);
    const bool opens = expected_checksum == -1 && (sequence == DELETED_MARK || (sequence & 0x40) != 0);
    const bool continues = expected_checksum != -1 && checksum == expected_checksum &&
                           (sequence == DELETED_MARK || sequence == last_sequence - 1);
    if ((opens || continues) && pieces < MAX_LONG_NAME_PIECES) {
        expected_checksum = checksum;
        last_sequence = sequence & 0xBF;
        name = chunk + name;
        ++pieces;
        return;
    }
    name.clear();
    pieces = 0;
    if ((sequence & 0x40) != 0 && continues == false)
        start_with(chunk, sequence, checksum);
    else
        expected_checksum = -1;
}

std::string long_name_builder::take_for(const direntry_t& entry)
{
    std::u16string text;
    text.swap(name);
    // Deleted entries keep their name whatever the checksum.
    if (expected_checksum != -1 && !entry.is_deleted() && entry.lfn_checksum() != expected_checksum)
        text.clear();
    expected_checksum = -1;
    pieces = 0;
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

void long_name_builder::clear()
{
    name.clear();
    expected_checksum = -1;
    last_sequence = 0;
    pieces = 0;
}
