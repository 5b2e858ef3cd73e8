#include "engine/formats/format_mpeg.h"

namespace {

constexpr std::uint32_t pack_start_code = 0x000001BA;
constexpr std::uint32_t system_header_start_code = 0x000001BB;
constexpr std::uint32_t end_code = 0x000001B9;
constexpr unsigned private_stream_2 = 0xBF;

// The system header at `at`: its start code, a length of 6 bytes and whole
// 3-byte stream entries, its marker and reserved bits, and each stream
// entry's identifier and marker bits, as far as the buffer holds them.
bool is_system_header_at(const unsigned char* data, std::int64_t length, std::int64_t at)
{
    if (at + 12 > length || data[at] != 0 || data[at + 1] != 0 || data[at + 2] != 1 || data[at + 3] != 0xBB)
        return false;
    const std::uint32_t size = std::uint32_t(data[at + 4]) << 8 | data[at + 5];
    if (size < 6 || (size - 6) % 3 != 0)
        return false;
    const unsigned char* h = data + at + 6;
    // Markers around the rate bound and before the video bound; the last byte
    // is all ones (MPEG-1) or a flag and seven ones (MPEG-2).
    if (!(h[0] & 0x80) || !(h[2] & 0x01) || !(h[4] & 0x20) || (h[5] & 0x7F) != 0x7F)
        return false;
    for (std::int64_t e = at + 12; e + 1 < at + 6 + size && e + 1 < length; e += 3)
        if (data[e] < 0xB8 || (data[e + 1] & 0xC0) != 0xC0)
            return false;
    return true;
}

} // namespace

bool is_mpeg_ps_header(const unsigned char* data, std::int64_t length)
{
    if (!data || length < 24 || data[0] != 0 || data[1] != 0 || data[2] != 1 || data[3] != 0xBA)
        return false;
    // MPEG-1: '0010' and the clock's marker bits, the mux rate between two
    // markers, 12 bytes in all.
    if ((data[4] & 0xF1) == 0x21 && (data[6] & 0x01) && (data[8] & 0x01) && (data[9] & 0x80) && (data[11] & 0x01))
        return is_system_header_at(data, length, 12);
    // MPEG-2: '01', the clock and its extension with their markers, the mux
    // rate and two markers, 14 bytes and up to 7 stuffing bytes.
    if ((data[4] & 0xC4) == 0x44 && (data[6] & 0x04) && (data[8] & 0x04) && (data[9] & 0x01) &&
        (data[12] & 0x03) == 0x03)
        return is_system_header_at(data, length, 14 + (data[13] & 0x07));
    return false;
}

namespace {
constexpr std::size_t window_bytes = 64 * 1024;
} // namespace

mpeg_stream_reader_t::mpeg_stream_reader_t(const unsigned char* data, std::size_t length)
    : memory(std::make_unique<memory_source>(data, length)), file(*memory)
{
}

mpeg_stream_reader_t::mpeg_stream_reader_t(byte_source& file) : file(file) {}

unsigned mpeg_stream_reader_t::byte(std::int64_t at) const
{
    if (at < window_at || at - window_at >= static_cast<std::int64_t>(window_length)) {
        if (!window)
            window = std::make_unique<unsigned char[]>(window_bytes);
        window_at = at;
        window_length = file.read(at, window.get(), window_bytes);
        if (window_length == 0)
            return 0;
    }
    return window[static_cast<std::size_t>(at - window_at)];
}

bool mpeg_stream_reader_t::holds(std::int64_t bit) const
{
    return bit <= 0 || file.reaches((bit + 7) >> 3);
}

unsigned mpeg_stream_reader_t::nextbit(int i) const
{
    const std::int64_t at = pos + i;
    if (at < 0)
        return 0;
    return (byte(at >> 3) >> (7 - (at & 7))) & 1u;
}

std::uint32_t mpeg_stream_reader_t::nextbits(int n) const
{
    std::uint32_t value = 0;
    if (byte_aligned() && (n & 7) == 0) {
        for (std::int64_t at = pos >> 3, stop = (pos + n) >> 3; at < stop; ++at)
            value = (value << 8) | byte(at);
        return value;
    }
    for (int i = 0; i < n; ++i)
        value = (value << 1) | nextbit(i);
    return value;
}

unsigned mpeg_stream_reader_t::getbit()
{
    const unsigned bit = nextbit(0);
    ++pos;
    return bit;
}

std::uint32_t mpeg_stream_reader_t::getbits(int n)
{
    const std::uint32_t value = nextbits(n);
    pos += n;
    return value;
}

bool mpeg_stream_reader_t::get33(long long* value)
{
    long long v = static_cast<long long>(getbits(3)) << 30;
    bool markers = getbit() == 1;
    v |= static_cast<long long>(getbits(15)) << 15;
    markers = getbit() == 1 && markers;
    v |= getbits(15);
    markers = getbit() == 1 && markers;
    *value = markers ? v : 0;
    return markers;
}

bool mpeg_stream_reader_t::next_start_code()
{
    while (!byte_aligned())
        if (getbit() != 0)
            return false;
    if (nextbits(24) == 0)
        pos += 8;
    return true;
}

bool mpeg_stream_reader_t::pack()
{
    if (getbits(32) != pack_start_code)
        return false;
    if (nextbits(2) == 0x1) {
        // MPEG-2: the clock's three parts and its 9-bit extension, each
        // followed by a marker; the mux rate and two markers; stuffing.
        getbits(2);
        getbits(3);
        bool markers = getbit() == 1;
        getbits(15);
        markers = getbit() == 1 && markers;
        getbits(15);
        markers = getbit() == 1 && markers;
        getbits(9);
        markers = getbit() == 1 && markers;
        const std::uint32_t mux_rate = getbits(22);
        if (!markers || mux_rate == 0 || getbits(2) != 0x3)
            return false;
        getbits(5); // reserved
        for (std::uint32_t stuffing = getbits(3); stuffing > 0; --stuffing)
            if (getbits(8) != 0xFF)
                return false;
    } else {
        long long clock;
        if (getbits(4) != 0x2 || !get33(&clock) || getbit() != 1)
            return false;
        const std::uint32_t mux_rate = getbits(22);
        if (mux_rate == 0 || getbit() != 1)
            return false;
    }
    if (nextbits(32) == system_header_start_code && !system_header())
        return false;
    // Packets: a start code prefix with a stream identifier from 0xBC on.
    while (nextbits(24) == 0x000001 && (nextbits(32) & 0xFF) >= 0xBC)
        if (!packet())
            return false;
    return true;
}

bool mpeg_stream_reader_t::system_header()
{
    if (getbits(32) != system_header_start_code)
        return false;
    getbits(16); // header length
    bool markers = getbit() == 1;
    getbits(22); // rate bound
    markers = getbit() == 1 && markers;
    getbits(6); // audio bound
    getbits(4); // fixed, CSPS, audio lock, video lock
    markers = getbit() == 1 && markers;
    getbits(5); // video bound
    // Reserved: all ones, or (MPEG-2) a flag and seven ones.
    if ((getbits(8) & 0x7F) != 0x7F || !markers)
        return false;
    while (nextbit(0) == 1) {
        if (getbits(8) < 0xB8 || getbits(2) != 0x3)
            return false;
        getbit();    // buffer bound scale
        getbits(13); // buffer size bound
    }
    return true;
}

bool mpeg_stream_reader_t::packet()
{
    if (getbits(24) != 0x000001)
        return false;
    const unsigned stream_id = getbits(8);
    const std::int64_t packet_length = getbits(16);
    const std::int64_t body = pos;
    // MPEG-2 packets ('10' first) carry their own header length inside the
    // packet length: the walk goes by that length alone.
    if (stream_id != private_stream_2 && nextbits(2) != 0x2) {
        while (nextbits(8) == 0xFF)
            getbits(8); // stuffing
        // '01' opens the 16-bit buffer field: 1 bit of scale, 13 of size.
        if (nextbits(2) == 0x1) {
            getbits(2);
            getbits(14);
        }
        long long stamp;
        if (nextbits(4) == 0x2) {
            getbits(4);
            if (!get33(&stamp))
                return false;
        } else if (nextbits(4) == 0x3) {
            getbits(4);
            if (!get33(&stamp) || getbits(4) != 0x1 || !get33(&stamp))
                return false;
        } else if (getbits(8) != 0x0F) {
            return false;
        }
    }
    const std::int64_t used = (pos - body) / 8;
    if (used < packet_length)
        pos += (packet_length - used) * 8;
    // The whole packet must be in the data.
    return holds(pos);
}

std::int64_t mpeg_stream_reader_t::iso11172_stream()
{
    do {
        if (!pack() || !next_start_code())
            return 0;
    } while (nextbits(32) == pack_start_code);
    if (getbits(32) != end_code || !holds(pos))
        return 0;
    return pos / 8;
}

std::int64_t calc_mpeg_size(const unsigned char* data, std::size_t length)
{
    if (!is_mpeg_ps_header(data, static_cast<std::int64_t>(length)))
        return -1;
    mpeg_stream_reader_t reader(data, length);
    return reader.iso11172_stream();
}

std::int64_t walk_mpeg_size(byte_source& file, std::int64_t limit)
{
    unsigned char head[64];
    const std::size_t n = file.read(0, head, sizeof head);
    if (!is_mpeg_ps_header(head, static_cast<std::int64_t>(n)))
        return 0;
    mpeg_stream_reader_t reader(file);
    const std::int64_t size = reader.iso11172_stream();
    return size <= limit ? size : 0;
}

namespace {
constexpr start_pair starts[] = {{0, 0x00, 0x00}};
} // namespace

constinit const file_format mpeg_format = {
    .type = "MPG",
    .kind = format_kind::movie,
    .header = is_mpeg_ps_header,
    .exact_size = calc_mpeg_size,
    .walk_size = walk_mpeg_size,
    .max_size = USER_SIZE_LIMIT,
    .starts = starts,
};
