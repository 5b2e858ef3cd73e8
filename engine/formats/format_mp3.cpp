#include "engine/formats/format_mp3.h"

#include "engine/formats/byte_source.h"
#include "engine/formats/format_bytes.h"

#include <algorithm>

bool is_mp3_header(const unsigned char* data, std::int64_t length)
{
    return text_at(data, length, 0, "ID3") && length >= 5 && (data[3] == 3 || data[3] == 4) && data[4] == 0;
}

namespace {

// Bit rates in kbit/s by bit-rate index: MPEG-1 layers I, II, III, then
// MPEG-2 and 2.5 layer I, and their layers II and III.
constexpr int bit_rates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
// Sampling rates by version (2.5, reserved, 2, 1) and index.
constexpr int sampling_rates[4][3] = {{11025, 12000, 8000}, {0, 0, 0}, {22050, 24000, 16000}, {44100, 48000, 32000}};

// What every frame of a stream shares: version, layer, sampling rate.
unsigned stream_kind(const unsigned char header[4])
{
    return (header[1] & 0x1E) << 8 | (header[2] & 0x0C);
}

// The ID3v2 tag's length with its header and footer.
std::int64_t id3_tag_length(const unsigned char head[10])
{
    const std::int64_t body = (head[6] & 0x7F) << 21 | (head[7] & 0x7F) << 14 | (head[8] & 0x7F) << 7 | (head[9] & 0x7F);
    return 10 + body + ((head[5] & 0x10) ? 10 : 0);
}

// Where the first frame lies from `pos`: there, or past the zeros that pad
// some tags beyond their stated length. -1 when none.
std::int64_t first_frame(byte_source& file, std::int64_t pos)
{
    constexpr std::size_t window = 4096;
    unsigned char bytes[window];
    for (std::int64_t searched = 0; searched < 64 * 1024; searched += window) {
        const std::size_t n = file.read(pos, bytes, window);
        std::size_t i = 0;
        while (i < n && bytes[i] == 0)
            ++i;
        if (i < n) {
            unsigned char header[4];
            return file.read_all(pos + static_cast<std::int64_t>(i), header, 4) && mpeg_audio_frame_length(header) > 0
                       ? pos + static_cast<std::int64_t>(i)
                       : -1;
        }
        if (n < window)
            return -1;
        pos += window;
    }
    return -1;
}

} // namespace

std::int64_t mpeg_audio_frame_length(const unsigned char header[4])
{
    if (header[0] != 0xFF || (header[1] & 0xE0) != 0xE0)
        return 0;
    const unsigned version = (header[1] >> 3) & 3; // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const unsigned layer = (header[1] >> 1) & 3;   // 1: III, 2: II, 3: I
    const unsigned rate_index = header[2] >> 4;
    const unsigned sampling_index = (header[2] >> 2) & 3;
    if (version == 1 || layer == 0 || rate_index == 0 || rate_index == 15 || sampling_index == 3)
        return 0;
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? static_cast<int>(3 - layer) : (layer == 3 ? 3 : 4);
    const std::int64_t bit_rate = static_cast<std::int64_t>(bit_rates[table][rate_index]) * 1000;
    const std::int64_t sampling = sampling_rates[version][sampling_index];
    const std::int64_t padding = (header[2] >> 1) & 1;
    if (layer == 3)
        return (12 * bit_rate / sampling + padding) * 4;
    if (layer == 1 && !mpeg1)
        return 72 * bit_rate / sampling + padding;
    return 144 * bit_rate / sampling + padding;
}

std::int64_t walk_mp3_size(byte_source& file, std::int64_t limit)
{
    unsigned char head[10];
    if (!file.read_all(0, head, 10) || !is_mp3_header(head, 10))
        return 0;
    std::int64_t pos = first_frame(file, id3_tag_length(head));
    if (pos < 0)
        return 0;
    unsigned char header[4];
    file.read_all(pos, header, 4);
    const unsigned kind = stream_kind(header);
    std::int64_t end = 0; // after the last whole frame
    while (file.read_all(pos, header, 4)) {
        const std::int64_t length = mpeg_audio_frame_length(header);
        if (length < 4 || stream_kind(header) != kind || !file.reaches(pos + length))
            break;
        pos += length;
        end = pos;
    }
    if (end == 0)
        return 0;
    pos = end;
    // An ID3v1 tag closes many files.
    unsigned char tag[3];
    if (file.read_all(pos, tag, 3) && std::memcmp(tag, "TAG", 3) == 0 && file.reaches(pos + 128))
        pos += 128;
    return pos <= limit ? pos : 0;
}

namespace {
constexpr start_pair starts[] = {{0, 'I', 'D'}};
} // namespace

constinit const file_format mp3_format = {
    .type = "MP3",
    .kind = format_kind::sound,
    .header = is_mp3_header,
    .walk_size = walk_mp3_size,
    .starts = starts,
};
