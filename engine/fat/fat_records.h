#pragma once
// The on-disk records of a FAT12/16/32 card: directory entries, long-name
// pieces, the master boot record and the partition boot record with its
// parameter block. Every record is a plain byte array of its on-disk size with
// little-endian accessors, so it can be read straight from a sector buffer
// without alignment or byte-order assumptions.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace le {
inline std::uint16_t get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t get32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void put16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void put32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
} // namespace le

// Directory entry attribute bits.
enum : std::uint8_t {
    ATTR_READ_ONLY = 0x01,
    ATTR_HIDDEN = 0x02,
    ATTR_SYSTEM = 0x04,
    ATTR_VOLUME = 0x08,
    ATTR_DIRECTORY = 0x10,
    ATTR_ARCHIVE = 0x20,
    ATTR_LONG_NAME = 0x0F,
};

constexpr unsigned char DELETED_MARK = 0xE5;
// A live entry's first byte 0x05 stands for a name beginning with 0xE5.
constexpr unsigned char KANJI_E5_MARK = 0x05;

// The 32-byte short directory entry.
struct direntry_t {
    unsigned char name[8];     // blank-padded; 0xE5 deleted, 0x00 end of directory
    unsigned char ext[3];      // blank-padded
    unsigned char attr;
    unsigned char reserved;
    unsigned char ctime_tenths;
    unsigned char ctime_[2];
    unsigned char cdate_[2];
    unsigned char adate_[2];
    unsigned char fat_hi_[2];  // FAT32 only
    unsigned char mtime_[2];
    unsigned char mdate_[2];
    unsigned char fat_lo_[2];
    unsigned char size_[4];

    std::uint16_t ctime() const { return le::get16(ctime_); }
    std::uint16_t cdate() const { return le::get16(cdate_); }
    std::uint16_t adate() const { return le::get16(adate_); }
    std::uint16_t mtime() const { return le::get16(mtime_); }
    std::uint16_t mdate() const { return le::get16(mdate_); }
    std::uint16_t fat_hi() const { return le::get16(fat_hi_); }
    std::uint16_t fat_lo() const { return le::get16(fat_lo_); }
    std::uint32_t size() const { return le::get32(size_); }
    void set_size(std::uint32_t size) { le::put32(size_, size); }

    bool is_deleted() const { return name[0] == DELETED_MARK; }
    bool is_end() const { return name[0] == 0; }
    bool is_long_name_piece() const { return attr == ATTR_LONG_NAME; }
    bool is_directory() const { return (attr & ATTR_DIRECTORY) != 0; }

    // First cluster: the high word counts on FAT32 only (the volume held).
    int fat() const;
    // The first cluster as a volume of that type reads it.
    int first_cluster(bool fat32) const;
    void set_fat(int cluster);
    // The 8.3 name as its bytes ("README", "A.TX"; a first byte 0x05 gives
    // 0xE5); an all-blank base gives "".
    std::string get_name() const;
    // The long-name checksum of the 11 name bytes.
    std::uint8_t lfn_checksum() const;
    // Read as a long-name piece: its up to 13 UTF-16 units (ending at the
    // first 0x0000 unit), its sequence byte and its checksum byte.
    std::u16string get_lfn_chunk(int* sequence, int* checksum) const;
};
static_assert(sizeof(direntry_t) == 32);

// Cylinder, head, sector address of a partition table entry.
struct chs_t {
    unsigned char head;
    unsigned char sector_; // bits 0-5 sector, bits 6-7 cylinder bits 8-9
    unsigned char cylinder_low;

    int sector() const { return sector_ & 0x3F; }
    int cylinder() const { return ((sector_ & 0xC0) << 2) | cylinder_low; }
    bool operator>(const chs_t& other) const;
    bool operator==(const chs_t& other) const
    {
        return head == other.head && sector_ == other.sector_ && cylinder_low == other.cylinder_low;
    }
};
static_assert(sizeof(chs_t) == 3);

struct mbr_entry_t {
    unsigned char status;      // 0x00, or 0x80 active
    chs_t first;
    unsigned char type;
    chs_t last;
    unsigned char first_sector_[4];
    unsigned char sector_count_[4];

    std::uint32_t first_sector() const { return le::get32(first_sector_); }
    std::uint32_t sector_count() const { return le::get32(sector_count_); }
    bool is_valid() const;
};
static_assert(sizeof(mbr_entry_t) == 16);

struct mbr_t {
    unsigned char code[446];
    mbr_entry_t entries[4];
    unsigned char signature_[2];

    std::uint16_t first_word() const { return le::get16(code); }
    std::uint16_t signature() const { return le::get16(signature_); }
    bool is_valid() const;
};
static_assert(sizeof(mbr_t) == 512);

// The BIOS parameter block (offsets relative to byte 11 of the boot record).
struct bpb_t {
    unsigned char bytes_per_sector_[2];
    unsigned char sectors_per_cluster;
    unsigned char reserved_sectors_[2];
    unsigned char fat_count;
    unsigned char root_entries_[2];
    unsigned char total_sectors16_[2];
    unsigned char media;
    unsigned char sectors_per_fat16_[2];
    unsigned char sectors_per_track_[2];
    unsigned char heads_[2];
    unsigned char hidden_sectors_[4];
    unsigned char total_sectors32_[4];

    std::uint16_t bytes_per_sector() const { return le::get16(bytes_per_sector_); }
    std::uint16_t reserved_sectors() const { return le::get16(reserved_sectors_); }
    std::uint16_t root_entries() const { return le::get16(root_entries_); }
    std::uint16_t total_sectors16() const { return le::get16(total_sectors16_); }
    std::uint16_t sectors_per_fat16() const { return le::get16(sectors_per_fat16_); }
    std::uint16_t sectors_per_track() const { return le::get16(sectors_per_track_); }
    std::uint16_t heads() const { return le::get16(heads_); }
    std::uint32_t hidden_sectors() const { return le::get32(hidden_sectors_); }
    std::uint32_t total_sectors32() const { return le::get32(total_sectors32_); }
};
static_assert(sizeof(bpb_t) == 25);

// The FAT partition boot record.
struct pbr_t {
    struct fat16_part_t {
        unsigned char drive_number;
        unsigned char reserved;
        unsigned char boot_signature;
        unsigned char serial_[4];
        unsigned char label[11];
        unsigned char fs_type[8];
    };
    static_assert(sizeof(fat16_part_t) == 26);

    struct fat32_part_t {
        unsigned char sectors_per_fat32_[4];
        unsigned char ext_flags_[2];
        unsigned char fs_version_[2];
        unsigned char root_cluster_[4];
        unsigned char fs_info_sector_[2];
        unsigned char backup_boot_sector_[2];
        unsigned char reserved[12];
        unsigned char drive_number;
        unsigned char reserved2;
        unsigned char boot_signature;
        unsigned char serial_[4];
        unsigned char label[11];
        unsigned char fs_type[8];

        std::uint32_t sectors_per_fat32() const { return le::get32(sectors_per_fat32_); }
        std::uint32_t root_cluster() const { return le::get32(root_cluster_); }
        std::uint16_t backup_boot_sector() const { return le::get16(backup_boot_sector_); }
    };
    static_assert(sizeof(fat32_part_t) == 54);

    union fat_info_t {
        fat16_part_t fat16;
        fat32_part_t fat32;
    };

    unsigned char jump[3];
    unsigned char oem[8];
    bpb_t bpb;
    fat_info_t info;
    unsigned char boot_code[512 - 36 - sizeof(fat_info_t) - 2];
    unsigned char signature_[2];

    std::uint16_t signature() const { return le::get16(signature_); }
    bool is_valid() const;
    bool seems_fat32() const;
};
static_assert(sizeof(pbr_t) == 512);
static_assert(offsetof(pbr_t, info) == 36);

// One run of a FAT chain, for the chain printer.
struct fatchunk_t {
    std::uint8_t used = 0;
    std::int32_t first[2] = {0, 0};
    std::int32_t last[2] = {0, 0};
};

// A FAT starts with the media byte 0xF8 or 0xF0 followed by 0xFF 0xFF.
bool is_valid_fat(const unsigned char* fat, int len);
