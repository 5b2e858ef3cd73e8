/*
 * Recognises ASF by its header object's identifier and sizes it by walking the top-level objects:
 * each 24-byte head gives an identifier and a 64-bit size. The walk jumps over each object that is
 * whole on the source, and it counts as whole only if it ends where the bytes end or where unknown
 * data begins.
 */
#include "engine/formats/format_asf.h"

#include "engine/formats/byte_source.h"
#include "engine/formats/format_bytes.h"

#include <cstring>

namespace {

constexpr unsigned char header_object[16] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                             0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr unsigned char data_object[16] = {0x36, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                           0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
constexpr unsigned char index_object[16] = {0x90, 0x08, 0x00, 0x33, 0xB1, 0xE5, 0xCF, 0x11,
                                            0x89, 0xF4, 0x00, 0xA0, 0xC9, 0x03, 0x49, 0xCB};

// The scan's quick test looks for the first two bytes of the header identifier.
constexpr start_pair starts[] = {{0, 0x30, 0x26}};

} // namespace

bool is_asf_header(const unsigned char* data, std::int64_t length)
{
    return bytes_at(data, length, 0, header_object, 16);
}

bool is_asf_object(const unsigned char id[16])
{
    return std::memcmp(id, header_object, 16) == 0 || std::memcmp(id, data_object, 16) == 0 ||
           std::memcmp(id, index_object, 16) == 0;
}

asf_walk_t walk_asf_objects(byte_source& file, std::int64_t limit)
{
    asf_walk_t walk;
    std::int64_t pos = 0;
    for (;;) {
        unsigned char head[24];
        // Fewer than 24 bytes left means the bytes end right after a whole object, so end is the
        // file's end.
        if (!file.read_all(pos, head, 24)) {
            walk.whole = true;
            break;
        }
        // The size is a little-endian 64-bit value at bytes 16 to 23, read as two 32-bit halves.
        const std::uint64_t size = static_cast<std::uint64_t>(le::get32(head + 20)) << 32 | le::get32(head + 16);
        // A foreign identifier, or a size smaller than the head itself, marks the end of the
        // objects.
        if (!is_asf_object(head) || size < 24) {
            walk.whole = true;
            break;
        }
        walk.last_object = pos;
        // An object that passes limit, or whose last byte cannot be read, stops the walk without
        // whole; end stays after the previous object. With limit 1000, pos 900 and size 200, 200
        // exceeds 100 and the walk stops.
        if (size > static_cast<std::uint64_t>(limit - pos) || !file.reaches(pos + static_cast<std::int64_t>(size)))
            break;
        pos += static_cast<std::int64_t>(size);
        walk.end = pos;
    }
    return walk;
}

std::int64_t walk_asf_size(byte_source& file, std::int64_t limit)
{
    const asf_walk_t walk = walk_asf_objects(file, limit);
    return walk.whole ? walk.end : 0;
}

constinit const file_format asf_format = {
    .type = "ASF",
    .kind = format_kind::movie,
    .header = is_asf_header,
    .walk_size = walk_asf_size,
    .max_size = USER_SIZE_LIMIT,
    .walk = container_walk::asf_objects,
    .starts = starts,
};
