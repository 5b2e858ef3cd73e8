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
} // namespace

CardSource::CardSource(const VDrive& drive)
{
    if (drive.kind == VDrive::NoDrive)
        return;
    media = list_media();
    if (drive.kind == VDrive::ImageDrive) {
        struct stat info;
        if (stat(QFile::encodeName(drive.name).constData(), &info) == 0) {
            if (S_ISREG(info.st_mode))
                files.push_back({info.st_dev, info.st_ino});
            else if (S_ISBLK(info.st_mode))
                add_device(info.st_rdev, 0);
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
    } else if (S_ISBLK(info.st_mode)) {
        add_device(info.st_rdev, 0);
    }
}

bool CardSource::is_source_file(const struct stat& info) const
{
    return is_file(info.st_dev, info.st_ino);
}

bool CardSource::is_file(dev_t device, ino_t inode) const
{
    for (const FileKey& key : files)
        if (key.device == device && key.inode == inode)
            return true;
    return false;
}

bool CardSource::holds_device(dev_t device) const
{
    return holds(device, 0);
}

const MediaInfo* CardSource::find(int major_number, int minor_number) const
{
    for (const MediaInfo& m : media)
        if (m.major == major_number && m.minor == minor_number)
            return &m;
    return nullptr;
}

const MediaInfo* CardSource::find(const QString& name) const
{
    for (const MediaInfo& m : media)
        if (m.name == name)
            return &m;
    return nullptr;
}

void CardSource::add_device(dev_t device, int depth)
{
    const MediaInfo* m = find(static_cast<int>(major(device)), static_cast<int>(minor(device)));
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
    if (backing->rdev != 0)
        add_device(backing->rdev, depth + 1);
    else
        files.push_back({backing->device, backing->inode});
}

bool CardSource::holds(dev_t device, int depth) const
{
    if (depth >= max_depth)
        return false;
    const MediaInfo* m = find(static_cast<int>(major(device)), static_cast<int>(minor(device)));
    if (!m)
        return false;
    if (disks.contains(m->disk))
        return true;
    const MediaInfo* whole = find(m->disk);
    if (whole) {
        // A loop device (or a partition of one) stores its blocks in its
        // backing file: on the card when that file is the image or lies on it.
        if (const std::optional<LoopBacking> backing = loop_backing(whole->name, whole->major, whole->minor)) {
            if (backing->rdev != 0) {
                if (holds(backing->rdev, depth + 1))
                    return true;
            } else {
                if (is_file(backing->device, backing->inode) || holds(backing->device, depth + 1))
                    return true;
            }
        }
    }
    // Device mapper and RAID devices store their blocks on their slaves.
    QStringList below = m->slaves;
    if (whole && whole != m)
        below += whole->slaves;
    for (const QString& name : below)
        if (const MediaInfo* slave = find(name); slave && holds(makedev(slave->major, slave->minor), depth + 1))
            return true;
    return false;
}
