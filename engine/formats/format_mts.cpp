#include "engine/formats/format_mts.h"

#include "engine/formats/byte_source.h"
#include "engine/formats/format_bytes.h"

#include <vector>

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
    // Read a few hundred packets at once: a stream of gigabytes walked a
    // packet a read would cost millions of reads.
    constexpr std::size_t per_read = 341 * TRANSPORT_PACKET_SIZE;
    std::vector<unsigned char> piece(per_read);
    std::int64_t pos = 0;
    for (;;) {
        const std::size_t n = file.read(pos, piece.data(), per_read);
        for (std::size_t at = 0; at + TRANSPORT_PACKET_SIZE <= n; at += TRANSPORT_PACKET_SIZE) {
            if (pos > limit - TRANSPORT_PACKET_SIZE || !is_transport_packet(piece.data() + at))
                return pos;
            pos += TRANSPORT_PACKET_SIZE;
        }
        if (n < per_read)
            return pos;
    }
}

bool is_transport_stream_content(const unsigned char* data, std::int64_t length)
{
    // Whatever packets come first (a camera's PAT, or the SDT a muxer
    // writes before it): the packets' sync bytes, every one the cluster
    // holds, at least two.
    const std::int64_t packets = length / TRANSPORT_PACKET_SIZE;
    if (packets < 2)
        return false;
    for (std::int64_t k = 0; k < packets; ++k)
        if (!is_transport_packet(data + k * TRANSPORT_PACKET_SIZE))
            return false;
    return true;
}

namespace {
// A stream a muxer names by its packets (M2TS of 8.3 names, as "M2T").
constexpr const char* other_names[] = {"M2T", "M2TS"};
} // namespace

constinit const file_format mts_format = {
    .type = "MTS",
    .other_names = other_names,
    .kind = format_kind::movie,
    .header = is_mts_header,
    .walk_size = walk_mts_size,
    .max_size = USER_SIZE_LIMIT,
    .content_check = is_transport_stream_content,
    .walk = container_walk::transport_packets,
    .starts = starts,
};
