#pragma once
// Disk image containers: files that hold a disk's sectors in a format of
// their own (virtual machines' disks, forensic evidence files, Apple disk
// images). Read as raw card images they would give wrong bytes under right
// names: they are refused with how to make a raw image of them. A fixed
// VHD is raw sectors followed by a 512-byte footer, read without it.

#include <cstdint>

enum class container_kind { none, fixed_vhd, dynamic_vhd, differencing_vhd, vmdk, qcow, ewf, vdi, dmg };

// The kind of a file whose first bytes are `head` (`head_len` of them) and
// whose last 512 bytes are `tail` (`tail_len` of them, fewer for a shorter
// file).
container_kind container_of(const unsigned char* head, std::int64_t head_len, const unsigned char* tail, std::int64_t tail_len);
// The same, read raw from the regular file open as `fd`, of `file_size` bytes.
container_kind container_of_file(int fd, std::int64_t file_size);
// Why a file of that kind is refused and how to make a raw image of it (a
// text of the engine's translation context); null for a raw image or a
// fixed VHD, which are read.
const char* container_refusal(container_kind kind);
// The card's bytes in a file of `file_size` bytes of that kind: a fixed
// VHD's footer left out.
std::int64_t container_card_size(container_kind kind, std::int64_t file_size);
