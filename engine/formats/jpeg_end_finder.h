#pragma once
// The end of a JPEG file found while its bytes stream past, piece by piece,
// with the same answer calc_jpeg_size gives on the whole file: the card scan
// learns each picture's exact size on its one read of the card, so the
// contiguous passes need not read the pictures again.
//
// A file with a multi-picture index (an APP2 "MPF" segment, as cameras store
// a large preview after the main picture) ends with the last picture the
// index gives, once each of them is found starting and ending where the index
// says, the pictures following one another as a camera writes them and none
// reaching past a wall the caller told of (another file's header); otherwise
// at the main picture's end.

#include <cstddef>
#include <cstdint>
#include <vector>

class jpeg_end_finder {
public:
    enum class status { more, end, unknown };

    // `cap`: the largest JPEG file kept (LARGEST_FAT_FILE).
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
    // Bytes fed so far.
    std::int64_t fed() const { return at_; }
    // Tells, before the bytes there are fed, that the byte at stream offset
    // `at` belongs to no picture of this file unless the index names a
    // picture starting right there (another file's header, a uniform
    // cluster): no picture of the index reaches past `bound` (the start of
    // that cluster) then. Offsets below what was fed are ignored.
    void wall_at(std::int64_t at, std::int64_t bound);
    // Once the bytes ran out before feed() returned `end`: the main
    // picture's end when only the pictures of the index were still awaited
    // (they are not all on the card), else 0.
    std::int64_t size_without_missing_pictures() const { return step_ == step::pictures ? main_end_ : 0; }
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
    enum class step { first_ff, code, length_high, length_low, skip, scan, scan_ff, pictures };

    // A byte the index makes the file hold at `at`: a picture's start or end.
    struct mark_t {
        std::int64_t at;
        unsigned char byte;
    };

    // The marker whose code byte is `m`, its FF at stream offset marker_at_.
    void on_code(unsigned m);
    // No size is told: with `no_jpeg`, because the bytes are no JPEG we keep.
    void give_up(bool no_jpeg, std::int64_t from = 0);
    // Keeps the pictures of the multi-picture index in the segment body
    // `mpf_` holds (from "MPF"), which starts at stream offset `body_at`.
    void read_index(std::int64_t body_at);
    // The main picture ends at `main_end`: the file too, or the pictures the
    // index gives are checked first.
    void main_picture_ends(std::int64_t main_end);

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
    // The APP2 segment being skipped, while it may be the index.
    std::vector<unsigned char> mpf_;
    std::int64_t mpf_body_at_ = -1;
    bool indexed_ = false;
    // The further pictures of the index, as [start, end) pairs.
    std::vector<std::int64_t> pictures_;
    std::vector<mark_t> marks_; // the bytes still to check, by offset
    std::size_t next_mark_ = 0;
    std::int64_t main_end_ = 0;
    struct wall_t {
        std::int64_t at;
        std::int64_t bound;
    };
    // Walls told of ahead of the bytes fed.
    std::vector<wall_t> walls_;
    // Whether a wall at `wall` cuts off the index's pictures.
    bool cuts_pictures(const wall_t& wall) const;
};
