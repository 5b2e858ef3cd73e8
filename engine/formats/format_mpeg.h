#pragma once
// MPEG program streams: the pack header test, and the length of an MPEG-1
// system stream (ISO/IEC 11172-1) or an MPEG-2 program stream walked pack by
// pack up to its end code.

#include "engine/formats/file_format.h"

#include <cstddef>
#include <cstdint>

// A pack header (MPEG-1 or MPEG-2, its marker bits checked) followed by a
// system header of any valid length.
bool is_mpeg_ps_header(const unsigned char* data, std::int64_t length);

#include "engine/formats/byte_source.h"

#include <memory>

// A most-significant-bit-first reader over a memory buffer or a file read a
// window at a time. Reads past the end give 0 bits while the position still
// advances, so a walk that runs off the data fails on the next start code
// instead of reading outside. Positions are in bits, 64-bit, so streams of
// any size can be walked.
class mpeg_stream_reader_t {
public:
    mpeg_stream_reader_t(const unsigned char* data, std::size_t length);
    explicit mpeg_stream_reader_t(byte_source& file);
    mpeg_stream_reader_t(const mpeg_stream_reader_t&) = delete;
    mpeg_stream_reader_t& operator=(const mpeg_stream_reader_t&) = delete;

    // Peeks: the bit `i` places ahead, and the next `n` bits (n <= 32).
    unsigned nextbit(int i) const;
    std::uint32_t nextbits(int n) const;
    // Reads.
    unsigned getbit();
    std::uint32_t getbits(int n);
    // A 33-bit clock as 3 + 15 + 15 bits, each followed by a marker bit; false
    // (and 0) unless all three markers are 1.
    bool get33(long long* value);

    bool next_start_code();
    bool pack();
    bool system_header();
    bool packet();
    // The stream's length in bytes (through its end code), 0 when it is not a
    // complete stream within the data.
    std::int64_t iso11172_stream();

    std::int64_t position() const { return pos; }

private:
    bool byte_aligned() const { return (pos & 7) == 0; }
    // The byte at `at`, 0 past the file's end.
    unsigned byte(std::int64_t at) const;
    // Whether the file holds the bytes before bit position `bit`.
    bool holds(std::int64_t bit) const;

    std::unique_ptr<memory_source> memory;
    byte_source& file;
    std::int64_t pos = 0;
    // The window of the file last read.
    mutable std::unique_ptr<unsigned char[]> window;
    mutable std::int64_t window_at = 0;
    mutable std::size_t window_length = 0;
};

// calc_file_size's rule for program streams.
std::int64_t calc_mpeg_size(const unsigned char* data, std::size_t length);
// The stream's length, walked a window at a time; 0 when it tells none
// within `limit`.
std::int64_t walk_mpeg_size(byte_source& file, std::int64_t limit);

extern const file_format mpeg_format;
