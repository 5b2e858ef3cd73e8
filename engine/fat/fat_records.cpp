/*
 * Implements the accessors and checks of the on-disk FAT records. Directory entries yield their
 * first cluster from the low and high words according to the volume's fattype, their 8.3 name,
 * their long-name checksum and, read as long-name pieces, their UTF-16 text. The MBR, partition
 * boot record and FAT-start checks tell whether a sector holds such a structure; the partition
 * entry check also compares sizes against input_size.
 */
#include "engine/fat/fat_records.h"

#include "engine/fat/fat_type.h"
#include "engine/io/sector_reader.h"

int direntry_t::fat() const
{
    return first_cluster(fattype == FAT32);
}

int direntry_t::first_cluster(bool fat32) const
{
    // FAT32 cluster numbers use 28 bits: high 0x1000 and low 0x0002 give 0x10000002, masked to 2.
    if (fat32)
        return static_cast<int>(((static_cast<std::uint32_t>(fat_hi()) << 16) | fat_lo()) & 0x0FFFFFFF);
    return fat_lo();
}

void direntry_t::set_fat(int cluster)
{
    le::put16(fat_lo_, static_cast<std::uint16_t>(cluster & 0xFFFF));
    // On FAT12/16 the high word is left as it is.
    if (fattype == FAT32)
        le::put16(fat_hi_, static_cast<std::uint16_t>((static_cast<std::uint32_t>(cluster) >> 16) & 0xFFFF));
}

std::string direntry_t::get_name() const
{
    std::string out;
    int base_len = 8;
    while (base_len > 0 && name[base_len - 1] == ' ')
        --base_len;
    out.assign(reinterpret_cast<const char*>(name), static_cast<size_t>(base_len));
    // Only the byte that was written is changed, so an all-blank base still gives an empty name.
    if (!out.empty() && name[0] == KANJI_E5_MARK)
        out[0] = static_cast<char>(DELETED_MARK);
    // An extension is added only when its first byte is not blank.
    if (ext[0] != ' ') {
        out += '.';
        for (int i = 0; i < 3 && ext[i] != ' '; ++i)
            out += static_cast<char>(ext[i]);
    }
    return out;
}

std::uint8_t direntry_t::lfn_checksum() const
{
    std::uint8_t sum = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(this); // name and extension
    for (int i = 0; i < 11; ++i) {
        const unsigned char byte = bytes[i];
        // Rotates the sum right by one bit and adds the byte, modulo 256.
        sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + byte);
    }
    return sum;
}

std::u16string direntry_t::get_lfn_chunk(int* sequence, int* checksum) const
{
    // The byte offsets of the 13 UTF-16 units in a long-name piece, skipping the attribute, type,
    // checksum and cluster fields.
    static const int offsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
    const auto* bytes = reinterpret_cast<const unsigned char*>(this);
    std::u16string out;
    for (int offset : offsets) {
        const char16_t unit = static_cast<char16_t>(le::get16(bytes + offset));
        if (unit == 0)
            break;
        out += unit;
    }
    if (sequence)
        *sequence = bytes[0];
    if (checksum)
        *checksum = bytes[13];
    return out;
}

bool chs_t::operator>(const chs_t& other) const
{
    // Compared by cylinder first, then head, then sector.
    if (cylinder() != other.cylinder())
        return cylinder() > other.cylinder();
    if (head != other.head)
        return head > other.head;
    return sector() > other.sector();
}

bool mbr_entry_t::is_valid() const
{
    if (status != 0x00 && status != 0x80)
        return false;
    // The sector counts are multiplied in 64 bits so that 32-bit values times 512 cannot overflow.
    const std::int64_t count_bytes = static_cast<std::int64_t>(sector_count()) * 512;
    const std::int64_t first_bytes = static_cast<std::int64_t>(first_sector()) * 512;
    if (count_bytes > input_size || first_bytes > input_size)
        return false;
    return !(first > last);
}

bool mbr_t::is_valid() const
{
    if (first_word() != 0x33FA && first_word() != 0)
        return false;
    if (signature() != 0xAA55)
        return false;
    bool any_span = false;
    for (const mbr_entry_t& entry : entries) {
        if (!entry.is_valid())
            return false;
        // Every entry must pass, and at least one must span more than one CHS address, so an
        // all-zero table is rejected.
        if (!(entry.first == entry.last))
            any_span = true;
    }
    return any_span;
}

bool pbr_t::is_valid() const
{
    // Only 512-byte sectors are accepted.
    return (jump[0] == 0xE9 || jump[0] == 0xEB) && signature() == 0xAA55 && bpb.fat_count != 0 &&
           bpb.bytes_per_sector() == 512 && bpb.sectors_per_cluster != 0;
}

bool pbr_t::seems_fat32() const
{
    const auto* type16 = reinterpret_cast<const char*>(info.fat16.fs_type);
    // A FAT16 or FAT12 type string decides against FAT32; without one, a FAT32 string, zero root
    // entries or zero 16-bit FAT sectors count as FAT32.
    if (std::memcmp(type16, "FAT16", 5) == 0 || std::memcmp(type16, "FAT12", 5) == 0)
        return false;
    return std::memcmp(info.fat32.fs_type, "FAT32", 5) == 0 || bpb.root_entries() == 0 || bpb.sectors_per_fat16() == 0;
}

bool is_valid_fat(const unsigned char* fat, int len)
{
    // At least three bytes are needed for the media byte and the two 0xFF bytes.
    return fat && len >= 3 && (fat[0] == 0xF8 || fat[0] == 0xF0) && fat[1] == 0xFF && fat[2] == 0xFF;
}
