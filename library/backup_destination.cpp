#include "library/backup_destination.h"

#include "engine/io/card_image.h"
#include "engine/io/drive.h"
#include "library/folder_on_drive.h"
#include "platform/disk_space.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

bool is_card_image_name(const QString& path)
{
    return path.endsWith(QLatin1String(".cib"), Qt::CaseSensitive);
}

QString backup_refusal(const QString& path, const VDrive& drive)
{
    const QFileInfo target(path);
    struct stat info;
    const QByteArray native = QFile::encodeName(target.absoluteFilePath());
    if (stat(native.constData(), &info) == 0 && (S_ISBLK(info.st_mode) || S_ISCHR(info.st_mode)))
        return QCoreApplication::translate("LibTidewhistle", "A backup cannot be written to a device");
    if (drive.kind == VDrive::ImageDrive) {
        if (target.exists() && QFileInfo(drive.name).canonicalFilePath() == target.canonicalFilePath())
            return QCoreApplication::translate("LibTidewhistle", "A backup cannot replace the card image it copies");
        return {};
    }
    if (folder_on_drive(target.absolutePath(), drive))
        return QCoreApplication::translate("LibTidewhistle", "A backup cannot be written onto the card it copies");
    return {};
}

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
    if (target.isFile())
        room.existing = target.size();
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
    if (room.fat && file_size > fat_file_limit)
        return BackupSpace::TooLargeForFat;
    if (room.free < 0)
        return BackupSpace::Unknown;
    // Sizes of big cards and disks: no sum here may overflow.
    const qint64 available = room.free + qMax<qint64>(room.existing, 0);
    return available >= file_size + backup_space_margin ? BackupSpace::Enough : BackupSpace::TooLittle;
}
