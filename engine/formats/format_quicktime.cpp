/*
 * Recognises QuickTime-family files by the first atom's name and finds their end by walking the
 * atoms. The header and content tests read the four name bytes after the first size, and the
 * content list accepts more names. walk_quicktime_atoms reads each atom's size and name through
 * byte_source, records what it met, and renames the type from an "ftyp" brand; walk_quicktime_size
 * turns a whole walk that met "mdat" into a size. The brand formats list the types
 * quicktime_brand_type returns.
 */
#include "engine/formats/format_quicktime.h"

#include "engine/formats/byte_source.h"
#include "engine/formats/format_bytes.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Compares exactly four bytes, so names are case-sensitive.
bool atom_in(const unsigned char* name, std::span<const char* const> atoms)
{
    for (const char* atom : atoms)
        if (std::memcmp(name, atom, 4) == 0)
            return true;
    return false;
}

constexpr const char* header_atoms[] = {"ftyp", "mdat", "moov", "pnot", "skip"};
constexpr const char* content_atoms[] = {"ftyp", "mdat", "moov", "pnot", "skip", "wide", "free", "uuid", "junk", "PICT"};
constexpr const char* walk_atoms[] = {"free", "ftyp", "junk", "mdat", "mfra", "moof",
                                      "moov", "PICT", "pnot", "skip", "uuid", "wide"};

constexpr start_pair starts[] = {{4, 'f', 't'}, {4, 'm', 'd'}, {4, 'm', 'o'}, {4, 'p', 'n'}, {4, 's', 'k'}};

} // namespace

bool is_quicktime_header(const unsigned char* data, std::int64_t length)
{
    return length >= 8 && atom_in(data + 4, header_atoms);
}

bool is_quicktime_content(const unsigned char* data, std::int64_t length)
{
    return length >= 8 && atom_in(data + 4, content_atoms);
}

bool is_quicktime_atom(const unsigned char name[4])
{
    return atom_in(name, walk_atoms);
}

// Lowercased first, so "MP42" and "mp42" both give "MP4", and "M4A " gives "M4A"; the tests run in
// order and the first match wins. An unknown brand returns `type` unchanged.
const char* quicktime_brand_type(const unsigned char raw[4], const char* type)
{
    char brand[5] = {0};
    for (int i = 0; i < 4; ++i)
        brand[i] = static_cast<char>(std::tolower(raw[i]));
    if (std::strncmp(brand, "3gp", 3) == 0)
        return "3GP";
    if (std::strncmp(brand, "3g2", 3) == 0 || std::strcmp(brand, "kddi") == 0)
        return "3G2";
    // ISO base media files of cameras and phones: MPEG-4 movies.
    if (std::strcmp(brand, "avc1") == 0 || std::strncmp(brand, "mp4", 3) == 0 || std::strcmp(brand, "isom") == 0 ||
        std::strncmp(brand, "iso", 3) == 0 || std::strcmp(brand, "xavc") == 0)
        return "MP4";
    // Canon's raw pictures in the same container.
    if (std::strcmp(brand, "crx ") == 0)
        return "CR3";
    if (std::strncmp(brand, "m4a", 3) == 0)
        return "M4A";
    if (std::strncmp(brand, "m4b", 3) == 0)
        return "M4B";
    if (std::strncmp(brand, "m4p", 3) == 0)
        return "M4P";
    if (std::strncmp(brand, "m4v", 3) == 0)
        return "M4V";
    return type;
}

quicktime_walk_t walk_quicktime_atoms(byte_source& file, const char* type, std::int64_t limit)
{
    quicktime_walk_t walk;
    walk.type = type;
    std::int64_t pos = 0;
    for (;;) {
        unsigned char head[16];
        if (!file.read_all(pos, head, 8)) {
            walk.whole = true;
            break;
        }
        std::int64_t size = be::get32(head);
        std::int64_t header = 8;
        // A size of 1 means a 64-bit size follows the name, so the header takes 16 bytes.
        if (size == 1) {
            if (!file.read_all(pos + 8, head + 8, 8))
                break;
            size = static_cast<std::int64_t>(static_cast<std::uint64_t>(be::get32(head + 8)) << 32 | be::get32(head + 12));
            header = 16;
        }
        // Bytes that are no atom end the walk: the file ended before them.
        if (!is_quicktime_atom(head + 4) || (size != 0 && size < header) || size < 0) {
            walk.whole = true;
            break;
        }
        walk.last_atom = pos;
        // Clamped to 2^40 bytes past the atom's start.
        walk.last_atom_end = size != 0 ? pos + std::min<std::int64_t>(size, std::int64_t(1) << 40) : 0;
        const bool mdat = std::memcmp(head + 4, "mdat", 4) == 0;
        walk.has_mdat = walk.has_mdat || mdat;
        walk.has_index = walk.has_index || std::memcmp(head + 4, "moov", 4) == 0 || std::memcmp(head + 4, "moof", 4) == 0;
        // The other flags accumulate; this one reflects only the latest atom.
        walk.mdat_last = mdat;
        // An atom of size 0 runs to the end of the file, which it does not give.
        if (size == 0)
            break;
        if (std::memcmp(head + 4, "ftyp", 4) == 0) {
            unsigned char brand[4];
            // The major brand follows the header directly; a later "ftyp" atom replaces the type
            // again.
            if (!file.read_all(pos + header, brand, 4))
                break;
            walk.type = quicktime_brand_type(brand, walk.type);
        }
        // Written as a subtraction so pos + size cannot overflow: with limit 4 GB, pos 3 GB and
        // size 2 GB the walk stops, `end` stays at 3 GB and `whole` stays false.
        if (size > limit - pos || !file.reaches(pos + size))
            break;
        pos += size;
        walk.end = pos;
    }
    return walk;
}

std::int64_t walk_quicktime_size(byte_source& file, std::int64_t limit)
{
    const quicktime_walk_t walk = walk_quicktime_atoms(file, quicktime_format.type, limit);
    // A whole walk of only "ftyp" and "moov" atoms still gives 0.
    return walk.whole && walk.has_mdat ? walk.end : 0;
}

constinit const file_format quicktime_format = {
    .type = "MOV",
    .kind = format_kind::movie,
    .header = is_quicktime_header,
    .walk_size = walk_quicktime_size,
    .max_size = USER_SIZE_LIMIT,
    .content_check = is_quicktime_content,
    .walk = container_walk::quicktime_atoms,
    .starts = starts,
};

constinit const file_format quicktime_brand_formats[8] = {
    {.type = "3GP", .kind = format_kind::movie, .max_size = USER_SIZE_LIMIT},
    {.type = "3G2", .kind = format_kind::movie, .max_size = USER_SIZE_LIMIT},
    {.type = "MP4", .kind = format_kind::movie, .max_size = USER_SIZE_LIMIT},
    {.type = "M4A", .kind = format_kind::sound, .max_size = USER_SIZE_LIMIT},
    {.type = "M4B", .kind = format_kind::sound, .max_size = USER_SIZE_LIMIT},
    {.type = "M4P", .kind = format_kind::sound, .max_size = USER_SIZE_LIMIT},
    // Not counted among the movie extensions.
    {.type = "M4V", .kind = format_kind::other, .max_size = USER_SIZE_LIMIT},
    {.type = "CR3", .kind = format_kind::raw_picture, .max_size = 102400000},
};
