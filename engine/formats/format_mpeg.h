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

// A most-significant-bit-first reader over a memory buffer. Reads past the end
// give 0 bits while the position still advances, so a walk that runs off the
// data fails on the next start code instead of reading outside. Positions are
// in bits, 64-bit, so streams of any size can be walked.
class mpeg_stream_reader_t {
public:
    mpeg_stream_reader_t(const unsigned char* data, std::size_t length);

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

    const unsigned char* data;
    std::int64_t pos = 0;
    std::int64_t bit_length;
};

// calc_file_size's rule for program streams.
std::int64_t calc_mpeg_size(const unsigned char* data, std::size_t length);

extern const file_format mpeg_format;
