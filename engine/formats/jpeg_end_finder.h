#pragma once
// The end of a JPEG file found while its bytes stream past, piece by piece,
// with the same answer calc_jpeg_size gives on the whole file: the card scan
// learns each picture's exact size on its one read of the card, so the
// contiguous passes need not read the pictures again.

#include <cstddef>
#include <cstdint>

class jpeg_end_finder {
public:
    enum class status { more, end, unknown };

    // `cap`: the largest JPEG file kept (get_max_file_size("JPG")).
    explicit jpeg_end_finder(std::int64_t cap);

    // Takes bytes [begin, end) of `data` as the next bytes of the file. With
    // `marks` (ascending offsets into `data`: every p in [begin, end - 1)
    // where data[p] is FF and data[p + 1] is neither 00 nor FF) the scan data
    // is jumped over instead of searched. Returns `end` when the file ends
    // (size() tells where), `unknown` when calc_jpeg_size would not give a
    // size above 0, `more` while it needs more bytes.
    status feed(const unsigned char* data, std::size_t begin, std::size_t end, const std::uint32_t* marks = nullptr,
                const std::uint32_t* marks_end = nullptr);

    // The file's size once feed() returned `end`.
    std::int64_t size() const { return size_; }
    // Once feed() returned `unknown`, with `fed` bytes fed in all: whether
    // they are no JPEG that ends within the largest size kept (no marker
    // where one must be, or a segment, marker or scan data past that size),
    // rather than a marker that cannot be walked. A segment that would end
    // past the largest size refutes the file only when the bytes reach its end.
    bool refuted(std::int64_t fed) const { return refuted_ && fed >= refuted_from_; }
    // While feed() returns `more`: whether the bytes fed end in scan data
    // (between markers) rather than inside a marker or a segment.
    bool in_scan_data() const { return step_ == step::scan || step_ == step::scan_ff; }

private:
    enum class step { first_ff, code, length_high, length_low, skip, scan, scan_ff };

    // The marker whose code byte is `m`, its FF at stream offset marker_at_.
    void on_code(unsigned m);
    // No size is told: with `no_jpeg`, because the bytes are no JPEG we keep.
    void give_up(bool no_jpeg, std::int64_t from = 0);

    std::int64_t cap_;
    std::int64_t at_ = 0; // stream offset of the next byte fed
    std::int64_t marker_at_ = 0;
    std::int64_t next_ = 0; // the end of the segment being skipped
    std::int64_t size_ = 0;
    unsigned marker_ = 0;
    unsigned length_high_ = 0;
    int previous_ = -1;
    step step_ = step::first_ff;
    status result_ = status::more;
    bool refuted_ = false;
    std::int64_t refuted_from_ = 0;
};
