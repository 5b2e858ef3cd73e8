#pragma once
// Volumes of a file system this program does not read: exFAT (every card of
// 64 GB and more comes so formatted) and NTFS. Their names and folders stay
// unread; their files are found by their contents, on the volume's own
// cluster boundaries, which its boot record gives.

#include <cstdint>

enum class foreign_kind { none, exfat, ntfs };

struct foreign_volume {
    foreign_kind kind = foreign_kind::none;
    // Byte offset of its boot record.
    std::int64_t start = -1;
    // Byte offset of its first cluster: exFAT's cluster heap, NTFS's volume start.
    std::int64_t data_offset = -1;
    // Bytes per cluster as the record states them (exFAT's may exceed 64 KB).
    std::uint32_t cluster_size = 0;
    // Byte offset past its last sector as the record states it.
    std::int64_t end = -1;

    explicit operator bool() const { return kind != foreign_kind::none; }
};

// Judges the 512 bytes of a boot record read at byte `offset`: an exFAT or
// NTFS record whose geometry holds together, or none.
foreign_volume foreign_file_system(const unsigned char* sector, std::int64_t offset);

// The exFAT or NTFS volume whose boot record lies at byte `offset`, or none.
foreign_volume foreign_record_at(std::int64_t offset);

// The card's first volume when it is exFAT or NTFS: the first sector's
// record, else the partition table's entry that starts first on the card.
// None when the first volume is anything else (a FAT volume before a
// foreign one is analysed as usual).
foreign_volume find_foreign_volume();

// The kind of foreign volume the last recovery found on its card (none for
// a FAT card): the results say why their files have no names.
void note_foreign_kind(foreign_kind kind);
foreign_kind last_foreign_kind();

// The plain words that tell the user what such a card holds (a text for
// the engine's translation context).
const char* foreign_volume_text(foreign_kind kind);
