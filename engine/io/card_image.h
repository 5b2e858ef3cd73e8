#pragma once
// Card image files (".cib"): a 183-byte header, the card's bytes, and a 7-byte
// trailer that repeats the magic. Read as a drive, card offset x is file
// offset x + 183. A file without a valid header is a plain image, read
// unchanged from byte 0, unless its first magic and image size still fit.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <md5.h>

class QFile;

static_assert(std::endian::native == std::endian::little, "the header is stored little-endian as laid out in memory");

constexpr std::int64_t CIB_HEADER_SIZE = 183;
constexpr std::int64_t CIB_TRAILER_SIZE = 7;
constexpr std::uint8_t CIB_FLAG_TRAILER = 0x01;
// The backup was cancelled or failed before every byte was copied.
constexpr std::uint8_t CIB_FLAG_INCOMPLETE = 0x02;
extern const std::uint8_t cib_magic[7];

#pragma pack(push, 1)
struct cib_t {
    std::uint8_t magic[7];
    std::uint8_t version;
    std::uint32_t creation_time; // seconds since 1970 UTC
    std::int64_t image_size;
    std::int32_t read_errors;
    char source[128]; // zero-terminated
    std::uint8_t md5[16]; // all zero when not computed
    std::uint8_t flags;
    std::uint8_t reserved[7];
    std::uint8_t magic2[7];

    // All zero: not a valid header.
    cib_t();
    // A fresh header: version 1, a trailer announced, now, `size` image bytes,
    // up to 127 characters of `source`.
    cib_t(const char* source, long long size);

    // Both magics match and the version is 1.
    bool is_valid() const;
    // Writes the header at offset 0 of `file`; on failure tells the user and
    // returns false.
    bool write(QFile* file) const;
    // The same through a descriptor, written whole (wio_write): false with
    // the engine's last error set to the system's error of the write.
    bool write(int fd) const;
};
#pragma pack(pop)
static_assert(sizeof(cib_t) == CIB_HEADER_SIZE, "the header is 183 bytes on disk");

// Looks at the first bytes read raw from a freshly opened descriptor and
// keeps the header when they start with a valid one, or with one whose first
// magic is right and whose image size fits `file_length` (-1: unknown): a
// damaged header, warned about when the image is measured.
void cib_remember(int fd, const void* first_bytes, std::int64_t length, std::int64_t file_length = -1);
// The same, the first bytes read from `fd` when the header is first
// asked for (by the worker that reads the card, not by the one that opens it).
void cib_remember_later(int fd, std::int64_t file_length = -1);
void cib_forget(int fd);
// Copies the header kept for `fd`; false when the descriptor is no card image.
bool cib_header(int fd, cib_t* header);
// Bytes to add to a card offset to get the file offset: 183 for a card image.
std::int64_t cib_shift(int fd);
// The image bytes of a card image whose file holds `file_size` bytes: header
// and (when present) trailer removed. Warns when the trailer is missing and
// logs when the header's own size disagrees. Other descriptors: `file_size`.
std::int64_t cib_image_size(int fd, std::int64_t file_size);

// The MD5 digest (RFC 1321) of the image bytes, fed in order while the card
// is read forwards.
class CardImageDigest {
public:
    CardImageDigest();
    void update(const void* bytes, std::size_t length);
    // The digest; the object is spent afterwards.
    void finish(std::uint8_t digest[16]);

private:
    MD5_CTX context;
};

// Appends the trailer after `image_size` image bytes; true when all 7 bytes
// were written.
bool cib_write_trailer(QFile* file, std::int64_t image_size);
