#pragma once
// One stretch of free clusters of the card scan, read and typed on a helper
// thread: the file headers at every sector, the uniform clusters, the
// clusters that may hold directory entries and the places where a JPEG marker
// may stand. Nothing shared is touched but the card, so several stretches
// are typed at once while the scan records them in order; the card itself
// is read one stretch after the other, in order, as a card reader serves it
// best.

#include <cstddef>
#include <cstdint>
#include <vector>

// A read buffer on whole 2 MB pages where the system gives them: every first
// touch of a fresh page costs a fault, and the scan's buffers are large.
class page_buffer {
public:
    page_buffer() = default;
    ~page_buffer();
    page_buffer(const page_buffer&) = delete;
    page_buffer& operator=(const page_buffer&) = delete;
    // At least `n` bytes; false when they cannot be had.
    bool reserve(std::size_t n);
    unsigned char* data() { return bytes_; }
    const unsigned char* data() const { return bytes_; }

private:
    unsigned char* bytes_ = nullptr;
    std::size_t size_ = 0;
};

// A header found: the cluster's index in its stretch and the sector in it.
struct typed_header_t {
    std::uint32_t index;
    std::uint32_t sector;
    const char* type;
};

struct scan_stretch_t {
    std::int64_t first = 0; // cluster
    std::uint32_t count = 0;
    bool read_error = false; // a sector of the card failed while it was read
    bool hand_over = false;  // read for the device cache, not handed to it yet
    bool typed = false;      // kept by the helper threads, under their lock
    page_buffer data;
    std::vector<std::uint32_t> uniform;     // cluster indexes
    std::vector<typed_header_t> headers;    // by cluster index, then sector
    std::vector<std::uint32_t> directories; // cluster indexes that may hold entries
    // Byte offsets p where data[p] is FF and data[p + 1] neither 00 nor FF:
    // the only places a JPEG marker can stand.
    std::vector<std::uint32_t> jpeg_marks;
    std::vector<std::uint32_t> pdf_pairs; // byte offsets of "%P" and "%!"

    std::uint32_t length() const;
};

// Reads the stretch's clusters (data already reserved) in one request;
// bytes for the device cache are left to type_stretch to hand over.
void read_stretch(scan_stretch_t& stretch);
// Hands the stretch to the device cache when it was read for it, then types
// it, a piece at a time while the piece is in the core's own cache.
void type_stretch(scan_stretch_t& stretch, bool table_types, bool directories);
// Both, one after the other.
void read_and_type(scan_stretch_t& stretch, bool table_types, bool directories);

// Whether a sector may start a file of a format in the table (PDF, whose
// text may lie anywhere in the first 1,024 bytes, aside): a cheap test by the
// formats' first bytes that lets the scan skip the full typing of most
// sectors. Never false for a sector that get_file_type would type, PDF
// excepted.
bool may_start_file(const unsigned char* sector, std::int64_t length);
