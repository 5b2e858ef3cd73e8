#include "engine/formats/format_mts.h"

#include "engine/formats/byte_source.h"
#include "engine/formats/format_bytes.h"

namespace {
// The sync byte after the time code, whatever follows it.
constexpr start_pair starts[] = {{4, 0x47, -1}};
} // namespace

bool is_mts_header(const unsigned char* data, std::int64_t length)
{
    return length >= 219 && data[4] == 0x47 && text_at(data, length, 215, "HDMV");
}

bool is_transport_packet(const unsigned char* packet)
{
    return packet[4] == 0x47;
}

std::int64_t walk_mts_size(byte_source& file, std::int64_t limit)
{
    std::int64_t pos = 0;
    unsigned char packet[TRANSPORT_PACKET_SIZE];
    while (pos <= limit - TRANSPORT_PACKET_SIZE && file.read_all(pos, packet, sizeof packet) && is_transport_packet(packet))
        pos += TRANSPORT_PACKET_SIZE;
    return pos;
}

constinit const file_format mts_format = {
    .type = "MTS",
    .kind = format_kind::movie,
    .header = is_mts_header,
    .walk_size = walk_mts_size,
    .max_size = USER_SIZE_LIMIT,
    .walk = container_walk::transport_packets,
    .starts = starts,
};
