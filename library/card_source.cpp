#include "library/card_source.h"

#include "engine/io/drive.h"
#include "platform/loop_backing.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {
// Loop devices over files on loop devices...: deep enough for any real
// stack, and an end to a loop of them.
constexpr int max_depth = 8;

MountStorage machine_for(const VDrive& drive)
{
    if (drive.kind == VDrive::NoDrive)
        return MountStorage(QList<MediaInfo>(), QList<MountEntry>());
    return MountStorage();
}
} // namespace

CardSource::CardSource(const VDrive& drive) : storage(machine_for(drive))
{
    if (drive.kind == VDrive::NoDrive)
        return;
    if (drive.kind == VDrive::ImageDrive) {
        struct stat info;
        if (stat(QFile::encodeName(drive.name).constData(), &info) == 0) {
            if (S_ISREG(info.st_mode)) {
                files.push_back({info.st_dev, info.st_ino});
                add_storage_of_file(info.st_dev, info.st_ino, drive.name, 0);
            } else if (S_ISBLK(info.st_mode)) {
                add_device(info.st_rdev, 0);
            }
        }
        return;
    }
    const QString bare = drive.name.startsWith(QLatin1String("/dev/")) ? drive.name.mid(5) : drive.name;
    const MediaInfo* known = find(bare);
    const QString disk = known ? known->disk : bare;
    disks.append(disk);
    if (const MediaInfo* whole = find(disk))
        add_loop_backing(*whole, 0);
}

void CardSource::add_descriptor(int fd)
{
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0)
        return;
    if (S_ISREG(info.st_mode)) {
        if (!is_source_file(info))
            files.push_back({info.st_dev, info.st_ino});
        add_storage(storage.storage_of_descriptor(fd), 0);
    } else if (S_ISBLK(info.st_mode)) {
        add_device(info.st_rdev, 0);
    }
}

bool CardSource::is_source_file(const struct stat& info) const
{
    return is_file(info.st_dev, info.st_ino);
}

bool CardSource::is_container_file(const struct stat& info) const
{
    return is_container(info.st_dev, info.st_ino);
}

bool CardSource::is_file(dev_t device, ino_t inode) const
{
    for (const FileKey& key : files)
        if (key.device == device && key.inode == inode)
            return true;
    return false;
}

bool CardSource::is_container(dev_t device, ino_t inode) const
{
    for (const FileKey& key : containers)
        if (key.device == device && key.inode == inode)
            return true;
    return false;
}

bool CardSource::holds_device(dev_t device) const
{
    return holds({device}, true);
}

bool CardSource::holds_path(const QString& path) const
{
    return holds(storage.storage_of_path(path), false);
}

bool CardSource::holds_descriptor(int fd) const
{
    return holds(storage.storage_of_descriptor(fd), false);
}

const MediaInfo* CardSource::find(const QString& name) const
{
    for (const MediaInfo& m : storage.media())
        if (m.name == name)
            return &m;
    return nullptr;
}

void CardSource::add_device(dev_t device, int depth)
{
    const MediaInfo* m = storage.medium(device);
    if (!m || disks.contains(m->disk))
        return;
    disks.append(m->disk);
    if (const MediaInfo* whole = find(m->disk))
        add_loop_backing(*whole, depth);
}

// A loop device read as the card reads its backing file: that file (or
// device) is the card too.
void CardSource::add_loop_backing(const MediaInfo& disk, int depth)
{
    if (depth >= max_depth)
        return;
    const std::optional<LoopBacking> backing = loop_backing(disk.name, disk.major, disk.minor);
    if (!backing)
        return;
    if (backing->rdev != 0) {
        add_device(backing->rdev, depth + 1);
    } else {
        files.push_back({backing->device, backing->inode});
        add_storage_of_file(backing->device, backing->inode, backing->path, depth + 1);
    }
}

void CardSource::add_storage_of_file(dev_t device, ino_t inode, const QString& name, int depth)
{
    add_storage(storage.storage_of_file(device, inode, name), depth);
}

// What stores a file of the card: where that is a loop device (or a
// partition of one), its backing file holds the card's file system by file
// system, and so on down. An ordinary disk ends the walk: the card is a file
// among others there.
void CardSource::add_storage(const QList<dev_t>& devices, int depth)
{
    if (depth >= max_depth)
        return;
    storage.walk_down(devices, [this](const MediaInfo& m, const LoopBacking* backing) {
        if (disks.contains(m.disk) || container_disks.contains(m.disk))
            return MountStorage::Walk::NotBelow;
        if (backing) {
            container_disks.append(m.disk);
            if (backing->rdev == 0)
                containers.push_back({backing->device, backing->inode});
        }
        return MountStorage::Walk::Below;
    });
}

// Whether what is stored on these devices is stored on the card: they are,
// or are built on, the card's disk, or a loop device over the card's file.
// A file system that merely stores the card's file (in a file of its own,
// mounted through a loop device) is not: a new file there takes other
// blocks. Its device (`raw`) is: writing it whole overwrites the card.
bool CardSource::holds(const QList<dev_t>& devices, bool raw) const
{
    return storage.walk_down(devices, [this, raw](const MediaInfo& m, const LoopBacking* backing) {
        if (disks.contains(m.disk) || (raw && container_disks.contains(m.disk)))
            return MountStorage::Walk::Stop;
        if (backing && backing->rdev == 0
            && (is_file(backing->device, backing->inode) || (raw && is_container(backing->device, backing->inode))))
            return MountStorage::Walk::Stop;
        return MountStorage::Walk::Below;
    });
}
