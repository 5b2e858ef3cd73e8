#include "engine/recovery/camera_names.h"

#include <cstring>

char camera_name_style(const dir_t& dir, const direntry_t& entry)
{
    const unsigned char* n = entry.name; // name and extension are contiguous
    if (n[1] == 'M' && n[2] == 'G' && n[3] == '_')
        return 'I';
    if (n[1] == 'S' && n[2] == 'C' && (n[3] == '_' || n[3] == '0' || n[3] == 'N'))
        return 'D';
    if (n[1] == 'V' && n[2] == 'I' && n[3] == '_')
        return 'A';
    if (n[1] == 'R' && n[2] == 'W' && n[3] == '_')
        return 'C';
    if (std::memcmp(n + 1, "CIM", 3) == 0 && std::memcmp(n + 4, "   ", 3) == 0 &&
        std::memcmp(entry.ext, "   ", 3) == 0 && entry.is_directory())
        return 'D';
    bool digits = true;
    for (int i = 1; i < 8 && digits; ++i)
        digits = n[i] >= '0' && n[i] <= '9';
    if (digits)
        return 'P';
    if (const dir_t* first = dir.child(0))
        return static_cast<char>(first->name[0]);
    return '0';
}
