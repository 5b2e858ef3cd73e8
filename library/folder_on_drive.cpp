#include "library/folder_on_drive.h"

#include "engine/io/drive.h"
#include "platform/media_registry.h"
#include "platform/mount_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The folder itself, or the nearest one above it that exists.
QString nearest_existing(const QString& folder)
{
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    while (!QFileInfo::exists(path) && path != QLatin1String("/"))
        path = QFileInfo(path).path();
    return path;
}

bool inside(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    if (folder == QLatin1String("/"))
        return true;
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

bool folder_on_drive(const QString& folder, const VDrive& drive)
{
    if (drive.kind != VDrive::LogicalDrive && drive.kind != VDrive::PhysicalDrive)
        return false;
    const QString existing = nearest_existing(folder);
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    const QString path = canonical.isEmpty() ? existing : canonical;

    const QList<MediaInfo> media = list_media();
    const QString bare = drive.name.startsWith(QLatin1String("/dev/")) ? drive.name.mid(5) : drive.name;
    QString disk;
    for (const MediaInfo& m : media)
        if (m.name == bare)
            disk = m.disk;
    if (disk.isEmpty())
        disk = bare;

    struct stat info;
    if (stat(QFile::encodeName(path).constData(), &info) == 0) {
        const int folder_major = static_cast<int>(major(info.st_dev));
        const int folder_minor = static_cast<int>(minor(info.st_dev));
        for (const MediaInfo& m : media)
            if (m.major == folder_major && m.minor == folder_minor && m.disk == disk)
                return true;
    }
    // Where stat cannot tell (a file system reached through FUSE, say): the
    // mount points of the disk's partitions, and the one the drive reports.
    for (const MountEntry& entry : read_mount_table()) {
        for (const MediaInfo& m : media) {
            if (m.disk == disk && m.major == entry.major && m.minor == entry.minor
                && entry.mount_point != QLatin1String("/") && inside(path, entry.mount_point))
                return true;
        }
    }
    return drive.mount_point != QLatin1String("/") && inside(path, QDir::cleanPath(drive.mount_point));
}
