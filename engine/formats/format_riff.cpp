#include "engine/formats/format_riff.h"

#include "engine/formats/byte_source.h"
#include "engine/formats/format_bytes.h"

#include <algorithm>
#include <cstring>
#include <memory>

bool is_avi_header(const unsigned char* data, std::int64_t length)
{
    return text_at(data, length, 0, "RIFF") && text_at(data, length, 8, "AVI LIST");
}

bool is_wav_header(const unsigned char* data, std::int64_t length)
{
    return text_at(data, length, 0, "RIFF") && text_at(data, length, 8, "WAVE");
}

namespace {

// The chunk headers of a RIFF list, read a large piece at a time: a list of
// many small chunks costs few reads of the card.
class chunk_window {
public:
    explicit chunk_window(byte_source& file) : file_(file) {}

    // The 8 bytes at `at`, false when the file does not hold them.
    bool header(std::int64_t at, unsigned char out[8])
    {
        if (at < from_ || at + 8 > from_ + static_cast<std::int64_t>(held_)) {
            from_ = at;
            held_ = file_.read(at, bytes_, sizeof bytes_);
        }
        if (at + 8 > from_ + static_cast<std::int64_t>(held_))
            return false;
        std::memcpy(out, bytes_ + (at - from_), 8);
        return true;
    }
    // Whether the bytes [from, end) are all zeros, a writer's padding up to
    // the list's end of at most a window.
    bool zeros_up_to(std::int64_t from, std::int64_t end)
    {
        if (end - from > static_cast<std::int64_t>(sizeof bytes_))
            return false;
        from_ = from;
        held_ = file_.read(from, bytes_, static_cast<std::size_t>(end - from));
        return static_cast<std::int64_t>(held_) == end - from &&
               std::all_of(bytes_, bytes_ + held_, [](unsigned char b) { return b == 0; });
    }
    // Whether the file holds bytes up to `end`.
    bool reaches(std::int64_t end)
    {
        if (end > from_ && end <= from_ + static_cast<std::int64_t>(held_))
            return true;
        return file_.reaches(end);
    }

private:
    byte_source& file_;
    unsigned char bytes_[64 * 1024];
    std::int64_t from_ = 0;
    std::size_t held_ = 0;
};

// A chunk's identifier is four printable characters ("fmt ", "LIST",
// "00dc"); anything else is no chunk (zeros a card was erased to, another
// file's bytes).
bool is_chunk_id(const unsigned char* id)
{
    for (int i = 0; i < 4; ++i)
        if (id[i] < 0x20 || id[i] > 0x7E)
            return false;
    return true;
}

// The end of the RIFF list whose header is at `at`, its chunks walked: 0 when
// its size or a chunk runs past the file's bytes or past `limit`, or a chunk
// before its end is no chunk (the size is then a claim the data does not
// bear out).
std::int64_t riff_list_end(byte_source& file, std::int64_t at, std::int64_t limit)
{
    unsigned char head[8];
    if (!file.read_all(at, head, 8) || std::memcmp(head, "RIFF", 4) != 0)
        return 0;
    const std::int64_t end = at + 8 + static_cast<std::int64_t>(le::get32(head + 4));
    if (end <= at + 8 || end > limit || !file.reaches(end))
        return 0;
    auto window = std::make_unique<chunk_window>(file);
    std::int64_t pos = at + 12;
    while (pos < end) {
        unsigned char chunk[8];
        if (!window->header(pos, chunk))
            return 0;
        if (!is_chunk_id(chunk))
            return window->zeros_up_to(pos, end) ? end : 0;
        const std::int64_t size = le::get32(chunk + 4);
        const std::int64_t chunk_end = pos + 8 + size;
        if (size > 0 && !window->reaches(chunk_end))
            return 0;
        // The pad byte of an odd chunk may be left out at the very end.
        pos = chunk_end + (size & 1);
    }
    // Chunks that run over the RIFF end do not make the file longer than its
    // own size says.
    return end;
}

} // namespace

std::int64_t walk_riff_size(byte_source& file, std::int64_t limit)
{
    std::int64_t end = riff_list_end(file, 0, limit);
    if (end == 0)
        return 0;
    // An AVI past 1 GB goes on in "AVIX" lists, each a RIFF of its own.
    for (;;) {
        unsigned char next[12];
        if (!file.read_all(end, next, 12) || std::memcmp(next, "RIFF", 4) != 0 || std::memcmp(next + 8, "AVIX", 4) != 0)
            return end;
        const std::int64_t more = riff_list_end(file, end, limit);
        if (more == 0)
            return end;
        end = more;
    }
}

std::int64_t calc_riff_size(const unsigned char* data, std::size_t length)
{
    if (!text_at(data, static_cast<std::int64_t>(length), 0, "RIFF"))
        return -1;
    memory_source file(data, length);
    return walk_riff_size(file, LARGEST_FAT_FILE);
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
    .walk_size = walk_riff_size,
    .max_size = USER_SIZE_LIMIT,
    .starts = starts,
};

constinit const file_format wav_format = {
    .type = "WAV",
    .kind = format_kind::sound,
    .header = is_wav_header,
    .exact_size = calc_riff_size,
    .sized_when = is_riff_container,
    .walk_size = walk_riff_size,
    .starts = starts,
};
