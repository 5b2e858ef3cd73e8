/*
 * Decides whether a folder would be stored on the card being read. The folder is first reduced to
 * the nearest existing folder and, where it resolves, to its canonical path. The CardSource then
 * judges that path against what it knows of the card. For a device that is not a card image, the
 * check falls back to mount points: any mount other than "/" whose devices belong to the drive's
 * disk, then the mount point the drive itself reports.
 */
#include "library/folder_on_drive.h"

#include "engine/io/drive.h"
#include "library/card_source.h"
#include "platform/mount_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The folder itself, or the nearest one above it that exists.
QString nearest_existing(const QString& folder)
{
    // Made absolute and cleaned first, so the climb through parents ends at "/" at the latest,
    // since the parent of "/" is "/".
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
    // The separator keeps "/media/card" from matching "/media/card2".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

} // namespace

bool folder_on_drive(const QString& folder, const VDrive& drive)
{
    if (drive.kind == VDrive::NoDrive)
        return false;
    return folder_on_drive(folder, drive, CardSource(drive));
}

bool folder_on_drive(const QString& folder, const VDrive& drive, const CardSource& card)
{
    if (drive.kind == VDrive::NoDrive)
        return false;
    const QString existing = nearest_existing(folder);
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    // canonicalFilePath() is empty when the path cannot be resolved; the cleaned path is used
    // then.
    const QString path = canonical.isEmpty() ? existing : canonical;

    if (card.holds_path(path))
        return true;
    // A card image is judged only by the card source: mount points of a disk do not apply to it.
    if (drive.kind == VDrive::ImageDrive)
        return false;
    // Where the numbers cannot tell (a file system reached through FUSE, say):
    // the mount points of the disk's partitions, and the one the drive reports.
    const MountStorage machine;
    // A partition's medium names the whole disk it belongs to, so every partition of that disk
    // matches; a name no medium has is taken as its own disk.
    const QString bare = drive.name.startsWith(QLatin1String("/dev/")) ? drive.name.mid(5) : drive.name;
    QString disk;
    for (const MediaInfo& m : machine.media())
        if (m.name == bare)
            disk = m.disk;
    if (disk.isEmpty())
        disk = bare;
    for (const MountEntry& entry : machine.mounts()) {
        // "/" is skipped because inside() counts every path as inside "/".
        if (entry.mount_point == QLatin1String("/") || !inside(path, entry.mount_point))
            continue;
        for (dev_t device : machine.devices_of(entry))
            if (const MediaInfo* m = machine.medium(device); m && m->disk == disk)
                return true;
    }
    return drive.mount_point != QLatin1String("/") && inside(path, QDir::cleanPath(drive.mount_point));
}
