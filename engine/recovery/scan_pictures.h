#pragma once
// Pictures the card scan measures while it reads them: their bytes, still in
// the scan's hands, go to the thumbnails at once, so that no thumbnail reads
// the card again while the scan runs and the thumbnails are made while the
// card streams past. The bytes held so (in the scan and in the thumbnailing
// queue) are bounded: a picture beyond the bound, or one whose thumbnail
// failed, is thumbnailed when its file is registered, as any other file.

#include <cstdint>
#include <memory>
#include <vector>

class dir_t;

// Bytes of pictures the scan may hold for the thumbnails at once.
constexpr std::int64_t SCAN_PICTURE_BOUND = 64 * 1024 * 1024;

// The bytes of one picture as the scan reads them, from its first byte on.
class scan_picture_t {
public:
    scan_picture_t() = default;
    ~scan_picture_t();
    scan_picture_t(scan_picture_t&& other) noexcept;
    scan_picture_t& operator=(scan_picture_t&& other) noexcept;
    scan_picture_t(const scan_picture_t&) = delete;
    scan_picture_t& operator=(const scan_picture_t&) = delete;

    // Collects the picture whose header is the first byte at `cluster`.
    void start(std::int32_t cluster);
    // The next bytes of the card; past the bound the picture is let go.
    void add(const unsigned char* bytes, std::size_t length);
    // The picture ended `size` bytes after its start: its bytes go to the
    // thumbnails (when all of them were collected).
    void hand_over(std::int64_t size);
    bool collecting() const { return on; }

private:
    void drop();

    std::vector<unsigned char> bytes;
    std::int32_t cluster = 0;
    bool on = false;
};

// Whether the scan's pictures are taken (thumbnails are on and a receiver is
// installed).
bool scan_pictures_wanted();
// Told by the thumbnails: the thumbnail of this scanned picture was made
// (kept, or an embedded one ignored).
void note_scanned_thumbnail(const dir_t& node);
// Whether the registered file is a scanned picture whose thumbnail is made.
bool scanned_thumbnail_made(const dir_t& node);
// scanned_thumbnail_made, and forgets it for that file: true once.
bool claim_scanned_thumbnail(const dir_t& node);
// Forgets the thumbnails made (a new recovery, or its tree thrown away).
void forget_scanned_thumbnails();
// Bytes held for the thumbnails now.
std::int64_t scan_picture_bytes_held();
