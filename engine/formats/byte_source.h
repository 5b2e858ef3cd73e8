#pragma once
// A file's bytes as the structure walks read them: from memory, or from the
// card (its free clusters from a header on, or a FAT chain) a few at a time,
// so that walking a movie of gigabytes holds only the pieces looked at.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

class byte_source {
public:
    virtual ~byte_source() = default;

    // Copies up to `n` bytes from offset `at` of the file into `out`: the
    // number copied, fewer only where the file's bytes end (its clusters run
    // out, the card cannot be read there, the recovery is stopped).
    virtual std::size_t read(std::int64_t at, unsigned char* out, std::size_t n) = 0;

    bool read_all(std::int64_t at, unsigned char* out, std::size_t n) { return read(at, out, n) == n; }
    // Whether the file holds bytes up to `end` (exclusive).
    bool reaches(std::int64_t end)
    {
        unsigned char last;
        return end > 0 && read_all(end - 1, &last, 1);
    }
};

// The bytes of a buffer.
class memory_source : public byte_source {
public:
    memory_source(const unsigned char* data, std::size_t length) : data_(data), length_(length) {}

    std::size_t read(std::int64_t at, unsigned char* out, std::size_t n) override
    {
        if (!data_ || at < 0 || static_cast<std::uint64_t>(at) >= length_)
            return 0;
        const std::size_t from = static_cast<std::size_t>(at);
        const std::size_t count = std::min(n, length_ - from);
        std::memcpy(out, data_ + from, count);
        return count;
    }

private:
    const unsigned char* data_;
    std::size_t length_;
};
