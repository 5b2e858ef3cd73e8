/*
 * Writes an 8.3 name: the letter, the number in seven digits padded with leading zeros (12 gives
 * 0000012), then up to three letters of the type.
 */
#include "engine/recovery/generated_names.h"

#include <cstring>

void set_generated_name(direntry_t& entry, char letter, std::int64_t number, const char* type)
{
    unsigned char* name = entry.name; // the 8 name bytes, then the 3 of the extension
    std::memset(name, ' ', 11);
    name[0] = static_cast<unsigned char>(letter);
    if (number < 0)
        number = 0;
    // Seven decimal digits reach 9999999; from 10000000 on, seven base-36 digits are written.
    const int base = number < 10000000 ? 10 : 36;
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::int64_t rest = number;
    for (int i = 7; i >= 1; --i) {
        name[i] = static_cast<unsigned char>(digits[rest % base]);
        rest /= base;
    }
    // Copying stops at the type's end, so a null or short type leaves spaces in the extension.
    for (int i = 0; i < 3 && type && type[i]; ++i)
        entry.ext[i] = static_cast<unsigned char>(type[i]);
}
