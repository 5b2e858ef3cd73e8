/*
 * Tells disk image containers apart from raw card images by their magic bytes. These are sought at
 * the file's start or in its last 512 bytes. container_of_file reads the head and tail raw and
 * hands them to container_of. The kind it returns decides whether container_refusal refuses the
 * file and how many card bytes container_card_size counts. Start-of-file signatures are tried
 * first; the footer checks run only on a full 512-byte tail.
 */
#include "engine/io/container_image.h"

#include "engine/io/raw_io.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

namespace {

// Also the length of the head and tail buffers read from a file.
constexpr std::int64_t FOOTER_SIZE = 512;

bool starts_with(const unsigned char* bytes, std::int64_t len, const char* magic, std::size_t magic_len)
{
    // A null buffer, or one shorter than the magic, never matches, so failed or short reads simply
    // find nothing.
    return bytes && len >= static_cast<std::int64_t>(magic_len) && std::memcmp(bytes, magic, magic_len) == 0;
}

std::uint32_t big32(const unsigned char* p)
{
    // The field is big-endian on disk, so it is assembled byte by byte whatever the host's order.
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

// A VHD footer ("conectix", its disk type at byte 60), or its copy at the
// start of a dynamic one.
container_kind vhd_kind(const unsigned char* footer, std::int64_t len)
{
    // The disk type sits at bytes 60 to 63, so at least 64 bytes are needed.
    if (!starts_with(footer, len, "conectix", 8) || len < 64)
        return container_kind::none;
    switch (big32(footer + 60)) {
    case 2:
        return container_kind::fixed_vhd;
    case 3:
        return container_kind::dynamic_vhd;
    case 4:
        return container_kind::differencing_vhd;
    default:
        return container_kind::none;
    }
}

} // namespace

container_kind container_of(const unsigned char* head, std::int64_t head_len, const unsigned char* tail, std::int64_t tail_len)
{
    if (starts_with(head, head_len, "KDMV", 4) || starts_with(head, head_len, "# Disk DescriptorFile", 21))
        return container_kind::vmdk;
    if (starts_with(head, head_len, "QFI\xfb", 4))
        return container_kind::qcow;
    if (starts_with(head, head_len, "EVF\x09\x0d\x0a\xff\x00", 8) || starts_with(head, head_len, "EVF2\x0d\x0a\x81\x00", 8))
        return container_kind::ewf;
    // The VDI check needs 0x44 bytes: text at the start, plus four fixed bytes at offset 0x40.
    if (starts_with(head, head_len, "<<< ", 4) && head_len >= 0x44 && head[0x40] == 0x7f && head[0x41] == 0x10 &&
        head[0x42] == 0xda && head[0x43] == 0xbe)
        return container_kind::vdi;
    // A fixed type found at the start falls through to the tail check. A fixed VHD is therefore
    // reported only when its footer is at the end, where container_card_size drops it.
    const container_kind at_start = vhd_kind(head, head_len);
    if (at_start == container_kind::dynamic_vhd || at_start == container_kind::differencing_vhd)
        return at_start;
    // container_of_file passes a tail length of 0 for files shorter than 512 bytes, so these are
    // judged by their head alone.
    if (tail_len == FOOTER_SIZE) {
        if (const container_kind at_end = vhd_kind(tail, tail_len); at_end != container_kind::none)
            return at_end;
        if (starts_with(tail, tail_len, "koly", 4))
            return container_kind::dmg;
    }
    return container_kind::none;
}

container_kind container_of_file(int fd, std::int64_t file_size)
{
    if (fd < 0 || file_size <= 0)
        return container_kind::none;
    // Zero-filled so bytes past a short read match no magic.
    unsigned char head[FOOTER_SIZE] = {};
    unsigned char tail[FOOTER_SIZE] = {};
    // A failed read (negative) becomes 0, which matches nothing.
    const std::int64_t head_len = std::max<std::int64_t>(__wio_read(fd, 0, head, FOOTER_SIZE), 0);
    // Example: a 4096-byte file has its tail read from offset 3584.
    const std::int64_t tail_len = file_size >= FOOTER_SIZE
                                      ? std::max<std::int64_t>(__wio_read(fd, file_size - FOOTER_SIZE, tail, FOOTER_SIZE), 0)
                                      : 0;
    return container_of(head, head_len, tail, tail_len);
}

const char* container_refusal(container_kind kind)
{
    switch (kind) {
    case container_kind::dynamic_vhd:
        return QT_TRANSLATE_NOOP("LibTidewhistle", "This file is a dynamic VHD disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.");
    case container_kind::differencing_vhd:
        return QT_TRANSLATE_NOOP("LibTidewhistle", "This file is a differencing VHD disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.");
    case container_kind::vmdk:
        return QT_TRANSLATE_NOOP("LibTidewhistle", "This file is a VMDK disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.");
    case container_kind::qcow:
        return QT_TRANSLATE_NOOP("LibTidewhistle", "This file is a QCOW disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.");
    case container_kind::ewf:
        return QT_TRANSLATE_NOOP("LibTidewhistle", "This file is an EWF (E01) evidence file, not a raw card image. Convert it to a raw image first, for example with ewfexport -f raw.");
    case container_kind::vdi:
        return QT_TRANSLATE_NOOP("LibTidewhistle", "This file is a VirtualBox VDI disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.");
    case container_kind::dmg:
        return QT_TRANSLATE_NOOP("LibTidewhistle", "This file is an Apple DMG disk image, not a raw card image. Convert it to a raw image first, for example with qemu-img convert -O raw.");
    case container_kind::none:
    case container_kind::fixed_vhd:
        break;
    }
    return nullptr;
}

std::int64_t container_card_size(container_kind kind, std::int64_t file_size)
{
    // Example: a 1049088-byte fixed VHD gives 1048576 card bytes. Other kinds, and files no longer
    // than the footer, keep file_size.
    return kind == container_kind::fixed_vhd && file_size > FOOTER_SIZE ? file_size - FOOTER_SIZE : file_size;
}
