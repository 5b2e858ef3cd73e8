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

dev_t device_number(const MediaInfo& m)
{
    return makedev(static_cast<unsigned int>(m.major), static_cast<unsigned int>(m.minor));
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
    return holds(device, 0);
}

bool CardSource::holds_path(const QString& path) const
{
    return holds_any(storage.storage_of_path(path));
}

bool CardSource::holds_descriptor(int fd) const
{
    return holds_any(storage.storage_of_descriptor(fd));
}

bool CardSource::holds_any(const QList<dev_t>& devices) const
{
    for (dev_t device : devices)
        if (holds(device, 0))
            return true;
    return false;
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
    for (dev_t device : devices) {
        const MediaInfo* m = storage.medium(device);
        if (!m || disks.contains(m->disk) || container_disks.contains(m->disk))
            continue;
        const MediaInfo* whole = find(m->disk);
        if (!whole)
            continue;
        if (const std::optional<LoopBacking> backing = loop_backing(whole->name, whole->major, whole->minor)) {
            container_disks.append(m->disk);
            if (backing->rdev != 0) {
                add_storage({backing->rdev}, depth + 1);
            } else {
                containers.push_back({backing->device, backing->inode});
                add_storage(storage.storage_of_file(backing->device, backing->inode, backing->path), depth + 1);
            }
            continue;
        }
        // Device mapper and RAID devices store their blocks on their slaves.
        QStringList below = m->slaves;
        if (whole != m)
            below += whole->slaves;
        QList<dev_t> slaves;
        for (const QString& name : below)
            if (const MediaInfo* slave = find(name))
                slaves.append(device_number(*slave));
        add_storage(slaves, depth + 1);
    }
}

bool CardSource::holds(dev_t device, int depth) const
{
    if (depth >= max_depth)
        return false;
    const MediaInfo* m = storage.medium(device);
    if (!m) {
        // Anonymous numbers (btrfs, overlayfs): what their mounts are stored on.
        for (dev_t below : storage.storage_of_device(device))
            if (below != device && holds(below, depth + 1))
                return true;
        return false;
    }
    if (disks.contains(m->disk) || container_disks.contains(m->disk))
        return true;
    const MediaInfo* whole = find(m->disk);
    if (whole) {
        // A loop device (or a partition of one) stores its blocks in its
        // backing file: on the card when that file is the image, stores it,
        // or lies on it.
        if (const std::optional<LoopBacking> backing = loop_backing(whole->name, whole->major, whole->minor)) {
            if (backing->rdev != 0) {
                if (holds(backing->rdev, depth + 1))
                    return true;
            } else {
                if (is_file(backing->device, backing->inode) || is_container(backing->device, backing->inode))
                    return true;
                for (dev_t below : storage.storage_of_file(backing->device, backing->inode, backing->path))
                    if (holds(below, depth + 1))
                        return true;
            }
        }
    }
    // Device mapper and RAID devices store their blocks on their slaves.
    QStringList below = m->slaves;
    if (whole && whole != m)
        below += whole->slaves;
    for (const QString& name : below)
        if (const MediaInfo* slave = find(name); slave && holds(device_number(*slave), depth + 1))
            return true;
    return false;
}
