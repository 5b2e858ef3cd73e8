/*
 * Recognises card image headers on open descriptors, keeps them per descriptor, and measures the
 * image bytes a card image file holds. Openers pass the first bytes to cib_remember, or defer that
 * read with cib_remember_later; settle() then does the read on the first query. cib_header,
 * cib_shift and cib_image_size answer from the kept header, and cib_forget drops it. Both maps are
 * shared between threads under one mutex, and it is released around each read.
 */
#include "engine/io/card_image.h"

#include "engine/core/engine_messages.h"
#include "engine/core/engine_utils.h"
#include "engine/io/raw_io.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>

const std::uint8_t cib_magic[7] = {0x3C, 0x43, 0x49, 0x42, 0x3E, 0xC1, 0xB0};

namespace {
// Guards cib_files and unread_files; no descriptor read happens while it is held.
QMutex cib_mutex;
struct kept_header {
    cib_t header;
    // Read as a card image although its second magic or version is wrong.
    bool damaged;
};
// The header of every open descriptor that is a card image.
std::map<int, kept_header> cib_files;
// Descriptors whose first bytes are not read yet, with their file's length.
std::map<int, std::int64_t> unread_files;

// A header whose first magic is right and whose image size fits the file's
// length (with or without the trailer): a card image with a damaged header,
// not a plain image shifted by a header's length.
bool is_damaged_header(const cib_t& header, std::int64_t file_length)
{
    // With an unknown length (-1) this test fails, so a damaged header is only accepted when the
    // file's length is known.
    if (std::memcmp(header.magic, cib_magic, sizeof header.magic) != 0 || file_length < CIB_HEADER_SIZE)
        return false;
    const std::int64_t size = header.image_size;
    // Example: for a 1190-byte file, an image_size of 1007 (no trailer) or 1000 (with the 7-byte
    // trailer) counts; a negative size never does.
    return size >= 0 && (size == file_length - CIB_HEADER_SIZE || size == file_length - CIB_HEADER_SIZE - CIB_TRAILER_SIZE);
}
} // namespace

cib_t::cib_t()
{
    std::memset(this, 0, sizeof *this);
}

cib_t::cib_t(const char* source_name, long long size)
{
    // Zeroed first so reserved, md5 and the rest of source are zero on disk; copying at most
    // sizeof source - 1 keeps the last byte as the terminator.
    std::memset(this, 0, sizeof *this);
    std::memcpy(magic, cib_magic, sizeof magic);
    std::memcpy(magic2, cib_magic, sizeof magic2);
    version = 1;
    flags = CIB_FLAG_TRAILER;
    creation_time = static_cast<std::uint32_t>(std::time(nullptr));
    image_size = size;
    if (source_name)
        std::strncpy(source, source_name, sizeof source - 1);
}

bool cib_t::is_valid() const
{
    return std::memcmp(magic, cib_magic, sizeof magic) == 0 && std::memcmp(magic2, cib_magic, sizeof magic2) == 0
        && version == 1;
}

bool cib_t::write(QFile* file) const
{
    // Cleared so the message shows this write's error; a null file reports 0.
    errno = 0;
    bool ok = file && file->seek(0)
        && file->write(reinterpret_cast<const char*>(this), CIB_HEADER_SIZE) == CIB_HEADER_SIZE;
    if (ok)
        ok = file->flush();
    if (!ok)
        msgbox("Backup image header write error %d", errno);
    return ok;
}

bool cib_t::write(int fd) const
{
    const bool ok = wio_write(fd, 0, this, CIB_HEADER_SIZE) == CIB_HEADER_SIZE;
    if (!ok) {
        // Saved before msgbox and restored after it, so the caller still sees the write's own
        // error.
        const int error = GetLastError();
        msgbox("Backup image header write error %d", error);
        SetLastError(error);
    }
    return ok;
}

namespace {

void remember_locked(int fd, const void* first_bytes, std::int64_t length, std::int64_t file_length)
{
    // A reused descriptor number loses its old entry, so a file with no header is never answered
    // from an earlier one.
    cib_files.erase(fd);
    unread_files.erase(fd);
    if (length < CIB_HEADER_SIZE)
        return;
    cib_t header;
    std::memcpy(&header, first_bytes, CIB_HEADER_SIZE);
    if (header.is_valid())
        cib_files[fd] = {header, false};
    else if (is_damaged_header(header, file_length))
        cib_files[fd] = {header, true};
}

// Reads the first bytes of a descriptor remembered for later, outside the
// lock: on a slow card that read takes as long as any other.
void settle(int fd)
{
    std::int64_t file_length = -1;
    {
        QMutexLocker lock(&cib_mutex);
        const auto found = unread_files.find(fd);
        if (found == unread_files.end())
            return;
        file_length = found->second;
    }
    const int error = GetLastError();
    unsigned char first[512];
    const std::int64_t got = __wio_read(fd, 0, first, sizeof first);
    SetLastError(error);
    QMutexLocker lock(&cib_mutex);
    // Checked again after relocking: if cib_forget or cib_remember ran during the read, their
    // result stands.
    if (unread_files.count(fd))
        remember_locked(fd, first, got, file_length);
}

} // namespace

void cib_remember(int fd, const void* first_bytes, std::int64_t length, std::int64_t file_length)
{
    QMutexLocker lock(&cib_mutex);
    remember_locked(fd, first_bytes, length, file_length);
}

void cib_remember_later(int fd, std::int64_t file_length)
{
    QMutexLocker lock(&cib_mutex);
    // Any old header is dropped now, so the first query reads the descriptor afresh.
    cib_files.erase(fd);
    unread_files[fd] = file_length;
}

void cib_forget(int fd)
{
    QMutexLocker lock(&cib_mutex);
    cib_files.erase(fd);
    unread_files.erase(fd);
}

bool cib_header(int fd, cib_t* header)
{
    // Performs any deferred read before looking, so a descriptor from cib_remember_later is
    // answered on its first query.
    settle(fd);
    QMutexLocker lock(&cib_mutex);
    const auto found = cib_files.find(fd);
    if (found == cib_files.end())
        return false;
    if (header)
        *header = found->second.header;
    return true;
}

namespace {
bool cib_damaged(int fd)
{
    settle(fd);
    QMutexLocker lock(&cib_mutex);
    const auto found = cib_files.find(fd);
    return found != cib_files.end() && found->second.damaged;
}
} // namespace

std::int64_t cib_shift(int fd)
{
    // Example: card offset 0 of a card image is file offset 183; a plain image is read unchanged.
    return cib_header(fd, nullptr) ? CIB_HEADER_SIZE : 0;
}

std::int64_t cib_image_size(int fd, std::int64_t file_size)
{
    cib_t header;
    if (!cib_header(fd, &header))
        return file_size;
    if (cib_damaged(fd))
        report_warning(
            QT_TRANSLATE_NOOP("LibTidewhistle", "The card image header is damaged, reading it as a card image anyway..."));
    if (file_size <= CIB_HEADER_SIZE)
        return file_size;
    std::int64_t size = file_size - CIB_HEADER_SIZE;
    if (header.flags & CIB_FLAG_TRAILER) {
        std::uint8_t trailer[CIB_TRAILER_SIZE];
        // The trailer is only sought when header and trailer both fit; a shorter file counts as
        // incomplete.
        const std::int64_t got = file_size >= CIB_HEADER_SIZE + CIB_TRAILER_SIZE
            ? __wio_read(fd, file_size - CIB_TRAILER_SIZE, trailer, CIB_TRAILER_SIZE)
            : -1;
        // Example: with file_size 1190 and a matching trailer the result is 1190 - 183 - 7 = 1000;
        // without one it is 1007, with a warning.
        if (got == CIB_TRAILER_SIZE && std::memcmp(trailer, cib_magic, sizeof trailer) == 0)
            size -= CIB_TRAILER_SIZE;
        else
            report_warning(QT_TRANSLATE_NOOP("LibTidewhistle", "The card image file is incomplete, continuing anyway..."));
    }
    // The header's size is only logged; the bytes the file actually holds decide the result.
    if (header.image_size != size)
        qWarning("Card image header gives %lld image bytes, the file holds %lld; reading what the file holds",
                 static_cast<long long>(header.image_size), static_cast<long long>(size));
    return size;
}

CardImageDigest::CardImageDigest()
{
    MD5Init(&context);
}

void CardImageDigest::update(const void* bytes, std::size_t length)
{
    MD5Update(&context, static_cast<const std::uint8_t*>(bytes), length);
}

void CardImageDigest::finish(std::uint8_t digest[16])
{
    MD5Final(digest, &context);
}

bool cib_write_trailer(QFile* file, std::int64_t image_size)
{
    // Example: with image_size 1000 the trailer fills file bytes 1183 to 1189. That is where
    // cib_image_size looks for it, at file_size - 7.
    return file && image_size >= 0 && file->seek(CIB_HEADER_SIZE + image_size)
        && file->write(reinterpret_cast<const char*>(cib_magic), CIB_TRAILER_SIZE) == CIB_TRAILER_SIZE
        && file->flush();
}
