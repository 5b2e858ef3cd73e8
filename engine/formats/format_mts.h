#pragma once
// AVCHD movies (MTS): 192-byte transport packets, each a 4-byte time code and
// a packet starting with the sync byte 0x47; the contiguous passes walk the
// packets on the card to find the file's end.

#include "engine/formats/file_format.h"

#include <cstdint>

constexpr int TRANSPORT_PACKET_SIZE = 192;

// A first packet with "HDMV" in the programme's registration descriptor.
bool is_mts_header(const unsigned char* data, std::int64_t length);
// Whether the TRANSPORT_PACKET_SIZE bytes at `packet` hold a packet.
bool is_transport_packet(const unsigned char* packet);

// Whether a cluster of a file whose entry names a transport stream holds its
// packets, whichever come first.
bool is_transport_stream_content(const unsigned char* data, std::int64_t length);

class byte_source;

// The bytes of the whole packets from the start of `file` (at most `limit`
// bytes); 0 when the first is no packet.
std::int64_t walk_mts_size(byte_source& file, std::int64_t limit);

extern const file_format mts_format;
