#pragma once
// Reading the TIFF structures that recovered pictures carry: TIFF files, camera
// raw files built on TIFF and the EXIF block of JPEG files. Every read is
// checked against the end of the buffer first; data that would lead a read
// past it makes the operation fail instead. Offsets and sizes taken from the
// data are computed in 64 bits, so no count or offset can wrap around.
//
// Directories are walked without recursion: a set of visited directory
// offsets cuts loops (also along next-directory chains), and a budget of
// directories and entries bounds the work a hostile file can cause.

#include "engine/formats/file_format.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

// Header magics: TIFF, and three raw variants built on it.
enum : std::uint16_t {
    TIFF_MAGIC = 42,
    TIFF_MAGIC_RW2 = 0x55,
    TIFF_MAGIC_ORF = 0x4F52,
    TIFF_MAGIC_ORF_S = 0x5352,
};

// Field types of a directory entry.
enum tiff_type_t : std::uint16_t {
    TIFF_BYTE = 1,
    TIFF_ASCII = 2,
    TIFF_SHORT = 3,
    TIFF_LONG = 4,
    TIFF_RATIONAL = 5,
    TIFF_SBYTE = 6,
    TIFF_UNDEFINED = 7,
    TIFF_SSHORT = 8,
    TIFF_SLONG = 9,
    TIFF_SRATIONAL = 10,
    TIFF_FLOAT = 11,
    TIFF_DOUBLE = 12,
    TIFF_IFD = 13, // an offset to a directory, read like LONG
};

// Tags the reader itself knows.
enum : std::uint16_t {
    TIFF_TAG_IMAGE_WIDTH = 256,
    TIFF_TAG_IMAGE_LENGTH = 257,
    TIFF_TAG_MAKE = 271,
    TIFF_TAG_MODEL = 272,
    TIFF_TAG_DATE_TIME = 306,
    TIFF_TAG_SUB_IFDS = 330,
    TIFF_TAG_EXIF_IFD = 0x8769,
    TIFF_TAG_GPS_IFD = 0x8825,
    TIFF_TAG_DATE_TIME_ORIGINAL = 0x9003,
    TIFF_TAG_DATE_TIME_DIGITIZED = 0x9004,
    TIFF_TAG_INTEROPERABILITY_IFD = 0xA005,
    TIFF_TAG_HASSELBLAD_FFF = 0xB4C3,
    TIFF_TAG_DNG_VERSION = 0xC612,
};

// The 8-byte header in host order once loaded.
struct tiff_header_t {
    unsigned char byte_order[2]; // "II" or "MM"
    std::uint16_t magic;
    std::uint32_t first_ifd;
};
static_assert(sizeof(tiff_header_t) == 8);

enum tiff_byte_order_t : int {
    TIFF_NO_HEADER = -1, // fewer than 8 bytes, or neither "II" nor "MM"
    TIFF_LITTLE_ENDIAN = 0,
    TIFF_BIG_ENDIAN = 1,
};

// One 12-byte directory entry, fields in host order.
struct tiff_entry_t {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    // The value, or the offset of the value from the start of the TIFF data.
    std::uint32_t value = 0;
    // The entry's own 4 value bytes as stored (inline values are read from
    // here in their element size).
    const unsigned char* value_field = nullptr;
};

// One wanted tag. Numeric values are stored as 32-bit host-order words while
// 4 bytes of room remain (then 2 or 1 byte, which ends the entry); text is
// copied and NUL-terminated within `size`.
struct tiff_tag_request {
    std::int32_t tag = 0;
    void* buffer = nullptr;
    std::int32_t size = 0;
    // Bytes of numeric values stored; text does not raise it.
    std::int32_t found = 0;
};

// Directories plus entries one walk may read before it gives up: far beyond
// any real picture, small enough that no file makes the reader hang.
constexpr std::int64_t TIFF_WALK_BUDGET = std::int64_t(1) << 18;

// Bytes of one element of a field type (type 13 like LONG; unknown types 1).
int tiff_type_size(int type);

// Whether the `len` bytes at `data` begin with a TIFF header: "II" or "MM",
// an accepted magic and a first-directory offset above 7. With
// `ifd_within_data` the first directory must also start below `len`; without
// it (only the first sector of a file is at hand) it may lie further on.
// Fewer than 8 bytes are never a header.
bool is_tiff_file(const void* data, std::size_t len, bool ifd_within_data = true);
// Copies the header from the `len` bytes at `data` into `out` in host order.
// TIFF_NO_HEADER (and `out` untouched) when there are fewer than 8 bytes or no
// byte-order mark.
tiff_byte_order_t load_tiff_header(const void* data, std::size_t len, tiff_header_t* out);
// Byte-swaps the header's magic and first-directory offset.
void swap_tiff_entry(tiff_header_t* header);
// Reads the entry at `*cursor` and advances past it. Each field must lie
// wholly before `end`; otherwise false, with the cursor where it stopped.
bool read_tiff_entry(const unsigned char** cursor, const unsigned char* end, tiff_entry_t* out, bool big_endian);

// Fills the requests from the TIFF data at `tiff` (`len` bytes): every
// request's buffer and count are zeroed first; the walk ends once `wanted`
// distinct requests were met. `follow` 0 walks the first directory only; 1
// also follows its next-directory chain and the Exif, GPS and
// Interoperability directories it points to (depth first, lowest offset
// first; their own chains are not followed); 2 follows those pointers but no
// chain. False when any read would leave the data or the data is not TIFF.
bool read_tiff_tags(const unsigned char* tiff, std::int64_t len, tiff_tag_request* items, int count, int wanted,
                    int follow);

// The state of one walk over TIFF data.
struct tiff_walk_t {
    const unsigned char* data = nullptr;
    std::int64_t len = 0;
    bool big_endian = false;
    std::set<std::uint32_t> visited;
    std::int64_t budget = TIFF_WALK_BUDGET;
};

// Reads the one directory at `offset` into the requests (marking it visited).
// With `sub_ifds` given, the directory pointers met are added to it (unless
// visited or the directory itself). With `next_ifd` given and requests still
// wanted afterwards, it receives the next-directory offset, which must lie
// within the data. False when a read would leave the data or the budget is spent.
bool read_tiff_ifd(tiff_walk_t& walk, std::uint32_t offset, tiff_tag_request* items, int count, int* wanted,
                   std::set<std::uint32_t>* sub_ifds, std::uint32_t* next_ifd);

// Room for the text of get_exif_date and of the make and model.
constexpr int TIFF_TEXT_SIZE = 1024;

// The shooting date as stored: the first of DateTime, DateTimeOriginal and
// DateTimeDigitized met. `out` holds TIFF_TEXT_SIZE bytes. False when the
// read failed or no date was found.
bool get_exif_date(const unsigned char* tiff, std::int64_t len, char* out);

// The raw type ("NEF", "CR2" ...) that the camera make and model of the first
// directory name, or null. `is_raw` (when given) tells whether the file is a
// raw file even when no type is known; `dimensions` (when given) receives the
// width and height found (0 when missing).
const char* get_raw_type_from_exif(const unsigned char* tiff, std::int64_t len, bool* is_raw,
                                   unsigned* dimensions);

// Bytes a TIFF file that is contiguous from `first_cluster` needs: the
// buffer starts as a copy of the first cluster (`first_cluster_data`,
// cluster_size bytes) and grows by reading the following clusters until the
// main directory chain and all out-of-line values it names fit. `out`
// receives the buffer (a whole number of clusters) and the result is its
// size; on failure (cluster size unknown, the file would reach the TIF cap or
// run past the last cluster, a read fails) `out` is empty and the result 0.
// The cap is file typing's largest size of a TIF file.
std::int64_t calc_tiff_minsize(const unsigned char* first_cluster_data, std::int64_t first_cluster,
                               std::vector<unsigned char>& out);
// Grows `buffer` (the data from `first_cluster` on) to hold `wanted` bytes,
// rounded up to whole clusters, reading the missing clusters behind the
// present ones. True when it holds them; on failure the buffer is released.
bool grow_tiff_buffer(std::vector<unsigned char>& buffer, std::int64_t first_cluster, std::int64_t wanted);

// A file starts with a TIFF header whose first directory lies within the
// largest TIFF kept: many writers put it at the end of the file, far past
// the sector at hand.
bool is_tiff_header(const unsigned char* data, std::int64_t length);
// A first cluster that holds TIFF data, wherever its first directory lies.
bool is_tiff_content(const unsigned char* data, std::int64_t length);

// TIFF and the raw pictures built on it, which register_found_file names by
// their camera make.
extern const file_format tiff_format;
// The raw kinds get_raw_type_from_exif names: 3FR, ARW, CR2, DCR, DNG, FFF,
// KDC, NEF, ORF, PEF, RW2, SR2, SRF.
extern const file_format tiff_raw_formats[13];
