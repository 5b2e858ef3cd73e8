#include "library/backup_destination.h"

#include "engine/core/engine_utils.h"
#include "engine/io/card_image.h"
#include "engine/io/drive.h"
#include "library/card_source.h"
#include "library/folder_on_drive.h"
#include "platform/disk_space.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool is_card_image_name(const QString& path)
{
    return path.endsWith(QLatin1String(".cib"), Qt::CaseSensitive);
}

namespace {

std::function<void(const QString&)> open_seam;

QString written_on_card(const VDrive& drive)
{
    return drive.kind == VDrive::ImageDrive
        ? QCoreApplication::translate("LibTidewhistle", "A backup cannot be written inside the card image it copies.")
        : QCoreApplication::translate("LibTidewhistle", "A backup cannot be written onto the card it copies.");
}

// The refusal for a file that exists (as stat sees it, links followed);
// `on_card` tells whether what it is stored on stores the card.
QString refusal_of_file(const struct stat& info, bool on_card, const VDrive& drive, const CardSource& card)
{
    if (S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode))
        return QCoreApplication::translate("LibTidewhistle", "A backup cannot be written to a device.");
    if (S_ISDIR(info.st_mode))
        return QCoreApplication::translate("LibTidewhistle", "A backup cannot replace a folder.");
    if (!S_ISREG(info.st_mode))
        return QCoreApplication::translate("LibTidewhistle",
                                           "A backup can only replace an ordinary file, not a pipe or a socket.");
    if (card.is_source_file(info) && drive.kind == VDrive::ImageDrive)
        return QCoreApplication::translate("LibTidewhistle", "A backup cannot replace the card image it copies.");
    if (card.is_container_file(info))
        return drive.kind == VDrive::ImageDrive
            ? QCoreApplication::translate("LibTidewhistle",
                                          "A backup cannot replace the file that holds the card image it copies.")
            : QCoreApplication::translate("LibTidewhistle",
                                          "A backup cannot replace the file that holds the card it copies.");
    if (card.is_source_file(info) || on_card)
        return written_on_card(drive);
    return {};
}

} // namespace

QString backup_refusal(const QString& path, const VDrive& drive)
{
    return backup_refusal(path, drive, CardSource(drive));
}

QString backup_refusal(const QString& path, const VDrive& drive, const CardSource& card)
{
    const QFileInfo target(path);
    const QByteArray native = QFile::encodeName(target.absoluteFilePath());
    struct stat link;
    if (lstat(native.constData(), &link) == 0) {
        struct stat info;
        // Writing through a link to nothing would make a file wherever it leads.
        if (stat(native.constData(), &info) != 0)
            return QCoreApplication::translate("LibTidewhistle",
                                               "A backup cannot be written through a link that leads nowhere.");
        const QString refusal = refusal_of_file(info, card.holds_path(target.absoluteFilePath()), drive, card);
        if (!refusal.isEmpty())
            return refusal;
    }
    if (folder_on_drive(target.absolutePath(), drive, card))
        return written_on_card(drive);
    return {};
}

QString backup_error_text(int error)
{
    return get_error_desc(error).qstring() + QLatin1Char('.');
}

void set_backup_open_seam(std::function<void(const QString& path)> seam)
{
    open_seam = std::move(seam);
}

int open_backup_file(const QString& path, const VDrive& drive, const CardSource& card, QString* why)
{
    *why = backup_refusal(path, drive, card);
    if (!why->isEmpty())
        return -1;
    if (open_seam)
        open_seam(path);
    const QFileInfo target(path);
    const QByteArray name = QFile::encodeName(target.fileName());
    // The folder first, judged as it was really opened: the file is then
    // made in that very folder, whatever its name has come to mean.
    const int folder = ::open(QFile::encodeName(target.absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (folder < 0) {
        *why = backup_error_text(errno);
        return -1;
    }
    const auto fail = [&](const QString& text, int fd) {
        *why = text;
        if (fd >= 0)
            ::close(fd);
        ::close(folder);
        return -1;
    };
    if (card.holds_descriptor(folder))
        return fail(written_on_card(drive), -1);
    struct stat link;
    const bool exists = fstatat(folder, name.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0;
    // No truncation yet: the file may still turn out to be the card. A pipe
    // put there meanwhile fails at once instead of waiting for a reader.
    int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (!exists)
        flags |= O_CREAT | O_EXCL;
    const int fd = ::openat(folder, name.constData(), flags, 0666);
    if (fd < 0)
        return fail(backup_error_text(errno), -1);
    // Judge what was opened, not what the name meant a moment ago.
    struct stat opened;
    if (fstat(fd, &opened) != 0)
        return fail(backup_error_text(errno), fd);
    const QString refusal = refusal_of_file(opened, card.holds_descriptor(fd), drive, card);
    if (!refusal.isEmpty()) {
        // A file made here a moment ago goes again; only that very file.
        struct stat made;
        if (!exists && fstatat(folder, name.constData(), &made, AT_SYMLINK_NOFOLLOW) == 0
            && made.st_dev == opened.st_dev && made.st_ino == opened.st_ino)
            unlinkat(folder, name.constData(), 0);
        return fail(refusal, fd);
    }
    if (ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        return fail(backup_error_text(errno), fd);
    ::close(folder);
    return fd;
}

namespace {

// Tried, so that a folder where the system refuses files (read-only, no
// right) is told before the backup starts, in the system's words.
int creation_error(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat there;
    if (::lstat(name.constData(), &there) == 0) {
        if (!S_ISREG(there.st_mode))
            return 0; // refused for what it is, elsewhere
        const int fd = ::open(name.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return errno;
        ::close(fd);
        return 0;
    }
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno == EEXIST ? 0 : errno;
    ::close(fd);
    ::unlink(name.constData());
    return 0;
}

} // namespace

BackupRoom examine_backup_room(const QString& path)
{
    BackupRoom room;
    room.absolute = QDir::isAbsolutePath(path);
    if (!room.absolute)
        return room;
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    room.folder_exists = QFileInfo(folder).isDir();
    if (!room.folder_exists)
        return room;
    const QByteArray native = QFile::encodeName(folder);
    room.free = free_disk_space(native.constData());
    room.fat = on_fat_volume(native.constData());
    room.stores_files = volume_stores_files(native.constData());
    if (target.isFile())
        room.existing = target.size();
    if (room.stores_files)
        room.create_error = creation_error(path);
    return room;
}

qint64 backup_file_size(const QString& path, qint64 drive_size)
{
    return drive_size + (is_card_image_name(path) ? CIB_HEADER_SIZE + CIB_TRAILER_SIZE : 0);
}

BackupSpace judge_backup_space(const BackupRoom& room, qint64 file_size)
{
    if (!room.absolute)
        return BackupSpace::NotAbsolute;
    if (!room.folder_exists)
        return BackupSpace::NoFolder;
    if (!room.stores_files || room.create_error != 0)
        return BackupSpace::CannotCreate;
    if (room.fat && file_size > fat_file_limit)
        return BackupSpace::TooLargeForFat;
    if (room.free < 0)
        return BackupSpace::Unknown;
    // Sizes of big cards and disks: no sum here may overflow.
    const qint64 available = room.free + qMax<qint64>(room.existing, 0);
    return available >= file_size + backup_space_margin ? BackupSpace::Enough : BackupSpace::TooLittle;
}
