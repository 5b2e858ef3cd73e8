#include "engine/recovery/camera_names.h"

#include <cstring>

namespace {

// A first name byte that is a name's own: not the deleted mark, a blank or
// a control character.
bool names_a_file(unsigned char c)
{
    return c > ' ' && c != DELETED_MARK;
}

// Whether the name goes on for at least three characters after the first:
// enough to tell one camera's names from another's.
bool long_enough(const direntry_t& entry)
{
    for (int i = 1; i < 4; ++i)
        if (entry.name[i] == ' ')
            return false;
    return true;
}

// The first letter of the folder's name of another extension whose other
// seven base characters are the entry's: the sidecar a camera writes beside
// each clip or picture (GX010001.THM beside GX010001.MP4, DJI_0012.SRT beside
// DJI_0012.MP4).
char from_sidecar(const dir_t& dir, const direntry_t& entry)
{
    if (!long_enough(entry))
        return 0;
    for (const dir_t* child : dir.children())
        if (names_a_file(child->name[0]) && std::memcmp(child->name + 1, entry.name + 1, 7) == 0 &&
            std::memcmp(child->ext, entry.ext, 3) != 0)
            return static_cast<char>(child->name[0]);
    return 0;
}

// The first letter all the folder's names share that go on as the entry's
// name does for three characters: a folder of one camera's files. None when
// they disagree or the entry's prefix is too short to tell.
char from_shared_prefix(const dir_t& dir, const direntry_t& entry)
{
    if (!long_enough(entry))
        return 0;
    char shared = 0;
    for (const dir_t* child : dir.children()) {
        if (!names_a_file(child->name[0]) || std::memcmp(child->name + 1, entry.name + 1, 3) != 0)
            continue;
        if (shared && shared != static_cast<char>(child->name[0]))
            return 0;
        shared = static_cast<char>(child->name[0]);
    }
    return shared;
}

} // namespace

char camera_name_style(const dir_t& dir, const direntry_t& entry)
{
    if (const char sidecar = from_sidecar(dir, entry))
        return sidecar;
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
    if (const char prefix = from_shared_prefix(dir, entry))
        return prefix;
    // No sound guess: the mark other recovery tools leave, never a letter
    // that makes another real-looking name.
    return '_';
}
