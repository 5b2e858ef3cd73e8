#include "engine/formats/format_quicktime.h"

#include <cctype>
#include <cstring>

namespace {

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

const char* quicktime_brand_type(const unsigned char raw[4], const char* type)
{
    char brand[5] = {0};
    for (int i = 0; i < 4; ++i)
        brand[i] = static_cast<char>(std::tolower(raw[i]));
    if (std::strncmp(brand, "3gp", 3) == 0)
        return "3GP";
    if (std::strncmp(brand, "3g2", 3) == 0 || std::strcmp(brand, "kddi") == 0)
        return "3G2";
    if (std::strcmp(brand, "avc1") == 0 || std::strncmp(brand, "mp4", 3) == 0)
        return "MP4";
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

constinit const file_format quicktime_format = {
    .type = "MOV",
    .kind = format_kind::movie,
    .header = is_quicktime_header,
    .max_size = USER_SIZE_LIMIT,
    .content_check = is_quicktime_content,
    .walk = container_walk::quicktime_atoms,
    .starts = starts,
};

constinit const file_format quicktime_brand_formats[7] = {
    {.type = "3GP", .kind = format_kind::movie, .max_size = USER_SIZE_LIMIT},
    {.type = "3G2", .kind = format_kind::movie, .max_size = USER_SIZE_LIMIT},
    {.type = "MP4", .kind = format_kind::movie, .max_size = USER_SIZE_LIMIT},
    {.type = "M4A", .kind = format_kind::sound, .max_size = USER_SIZE_LIMIT},
    {.type = "M4B", .kind = format_kind::sound, .max_size = USER_SIZE_LIMIT},
    {.type = "M4P", .kind = format_kind::sound, .max_size = USER_SIZE_LIMIT},
    // Not counted among the movie extensions.
    {.type = "M4V", .kind = format_kind::other, .max_size = USER_SIZE_LIMIT},
};
