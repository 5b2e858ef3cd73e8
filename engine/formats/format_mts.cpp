#include "engine/formats/format_mts.h"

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

constinit const file_format mts_format = {
    .type = "MTS",
    .kind = format_kind::movie,
    .header = is_mts_header,
    .max_size = USER_SIZE_LIMIT,
    .walk = container_walk::transport_packets,
    .starts = starts,
};
