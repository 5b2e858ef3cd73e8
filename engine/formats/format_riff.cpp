#include "engine/formats/format_riff.h"

#include "engine/formats/format_bytes.h"

bool is_avi_header(const unsigned char* data, std::int64_t length)
{
    return text_at(data, length, 0, "RIFF") && text_at(data, length, 8, "AVI LIST");
}

bool is_wav_header(const unsigned char* data, std::int64_t length)
{
    return text_at(data, length, 0, "RIFF") && text_at(data, length, 8, "WAVE");
}

std::int64_t calc_riff_size(const unsigned char* data, std::size_t length)
{
    const std::int64_t len = static_cast<std::int64_t>(length);
    if (!text_at(data, len, 0, "RIFF"))
        return -1;
    if (len < 8)
        return 0;
    const std::int64_t riff_end = 8 + static_cast<std::int64_t>(le::get32(data + 4));
    if (riff_end <= 8 || riff_end > len)
        return 0;
    std::int64_t pos = 12;
    while (pos < riff_end) {
        if (pos + 8 > len)
            return 0;
        const std::int64_t size = le::get32(data + pos + 4);
        const std::int64_t end = pos + 8 + size;
        if (end > len)
            return 0;
        // The pad byte of an odd chunk may be left out at the very end.
        pos = end + (size & 1);
    }
    // Chunks that run over the RIFF end do not make the file longer than its
    // own size says.
    return riff_end;
}

bool is_riff_container(const unsigned char* data, std::int64_t length)
{
    return text_at(data, length, 0, "RIFF");
}

namespace {
constexpr start_pair starts[] = {{0, 'R', 'I'}};
} // namespace

constinit const file_format avi_format = {
    .type = "AVI",
    .kind = format_kind::movie,
    .header = is_avi_header,
    .exact_size = calc_riff_size,
    .sized_when = is_riff_container,
    .max_size = USER_SIZE_LIMIT,
    .starts = starts,
};

constinit const file_format wav_format = {
    .type = "WAV",
    .kind = format_kind::sound,
    .header = is_wav_header,
    .exact_size = calc_riff_size,
    .sized_when = is_riff_container,
    .starts = starts,
};
