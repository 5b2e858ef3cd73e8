#include "engine/formats/format_mp3.h"

#include "engine/formats/format_bytes.h"

bool is_mp3_header(const unsigned char* data, std::int64_t length)
{
    return text_at(data, length, 0, "ID3") && length >= 5 && (data[3] == 3 || data[3] == 4) && data[4] == 0;
}

namespace {
constexpr start_pair starts[] = {{0, 'I', 'D'}};
} // namespace

constinit const file_format mp3_format = {
    .type = "MP3",
    .kind = format_kind::sound,
    .header = is_mp3_header,
    .starts = starts,
};
