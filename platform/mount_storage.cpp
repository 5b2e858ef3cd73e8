#include "platform/mount_storage.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Overlays of overlays of btrfs...: deep enough for any real stack, and an
// end to a loop of them.
constexpr int max_depth = 8;

void add_unique(QList<dev_t>& list, const QList<dev_t>& more)
{
    for (dev_t device : more)
        if (!list.contains(device))
            list.append(device);
}

// How overlayfs reads a folder named in its options: a '\' takes the
// character after it as it is. The mount table shows the option as it was
// given: "co\,mma" (escaped once more as "co\134\054mma") for "co,mma".
QString unescape_layer(const QString& value)
{
    QString folder;
    folder.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] == QLatin1Char('\\') && ++i == value.size())
            break;
        folder += value[i];
    }
    return folder;
}

// An overlay's lower folders: separated by ':', a ':' or '\' inside a name
// escaped by '\'; an empty part marks where data-only layers begin.
QStringList split_layers(const QString& value)
{
    QStringList layers;
    QString current;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\\') && i + 1 < value.size()) {
            current += value[++i];
        } else if (c == QLatin1Char(':')) {
            layers.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    layers.append(current);
    layers.removeAll(QString());
    return layers;
}

} // namespace

QStringList overlay_folders(const MountEntry& entry)
{
    QStringList folders;
    if (entry.fs_type != QLatin1String("overlay"))
        return folders;
    for (const QString& option : entry.super_options) {
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString name = option.left(equals);
        const QString value = option.mid(equals + 1);
        if (name == QLatin1String("upperdir") || name == QLatin1String("workdir"))
            folders.append(unescape_layer(value));
        else if (name == QLatin1String("lowerdir"))
            folders += split_layers(value);
        // One folder each, taken as given: no escapes.
        else if (name == QLatin1String("lowerdir+") || name == QLatin1String("datadir+"))
            folders.append(value);
    }
    folders.removeAll(QString());
    return folders;
}

MountStorage::MountStorage() : MountStorage(list_media(), read_mount_table()) {}

MountStorage::MountStorage(QList<MediaInfo> media, QList<MountEntry> mounts)
    : all_media(std::move(media)), all_mounts(std::move(mounts))
{
    for (qsizetype i = 0; i < all_media.size(); ++i)
        by_number.insert({all_media[i].major, all_media[i].minor}, i);
}

const MediaInfo* MountStorage::medium(int major_number, int minor_number) const
{
    const auto found = by_number.constFind({major_number, minor_number});
    return found == by_number.cend() ? nullptr : &all_media[*found];
}

const MediaInfo* MountStorage::medium(dev_t device) const
{
    return medium(static_cast<int>(major(device)), static_cast<int>(minor(device)));
}

// A device path as the mount table gives it, turned into the medium's
// numbers: the node's own numbers where it exists here, else its name
// among the media (a table read from another mount namespace).
dev_t MountStorage::source_device(const QString& source) const
{
    if (!source.startsWith(QLatin1Char('/')))
        return 0;
    struct stat info;
    if (stat(QFile::encodeName(source).constData(), &info) == 0 && S_ISBLK(info.st_mode) && medium(info.st_rdev))
        return info.st_rdev;
    if (source.startsWith(QLatin1String("/dev/"))) {
        const QString name = source.mid(5);
        for (const MediaInfo& m : all_media)
            if (m.name == name)
                return makedev(static_cast<unsigned int>(m.major), static_cast<unsigned int>(m.minor));
    }
    return 0;
}

QList<dev_t> MountStorage::devices_of(const MountEntry& entry) const
{
    if (medium(entry.major, entry.minor))
        return {makedev(static_cast<unsigned int>(entry.major), static_cast<unsigned int>(entry.minor))};
    // Only anonymous numbers stand for a device named elsewhere.
    if (entry.major == 0)
        if (const dev_t device = source_device(entry.source))
            return {device};
    return {};
}

QList<dev_t> MountStorage::storage_of(const MountEntry& entry) const
{
    return storage_of(entry, 0);
}

QList<dev_t> MountStorage::storage_of(const MountEntry& entry, int depth) const
{
    QList<dev_t> devices = devices_of(entry);
    if (depth >= max_depth)
        return devices;
    for (const QString& folder : overlay_folders(entry)) {
        const Examined layer = examine(AT_FDCWD, QFile::encodeName(folder).constData(), 0);
        if (layer.ok)
            add_unique(devices, storage_of_examined(layer, depth + 1));
    }
    return devices;
}

QList<dev_t> MountStorage::storage_of_device(dev_t device) const
{
    return storage_of_device(device, 0);
}

QList<dev_t> MountStorage::storage_of_device(dev_t device, int depth) const
{
    if (medium(device))
        return {device};
    QList<dev_t> devices;
    if (depth >= max_depth)
        return devices;
    const int major_number = static_cast<int>(major(device));
    const int minor_number = static_cast<int>(minor(device));
    for (const MountEntry& entry : all_mounts)
        if (entry.major == major_number && entry.minor == minor_number)
            add_unique(devices, storage_of(entry, depth + 1));
    // A mounted btrfs subvolume's files have the numbers of its mount point,
    // not those of the table.
    if (devices.isEmpty() && major_number == 0) {
        for (const MountEntry& entry : all_mounts) {
            if (entry.fs_type != QLatin1String("btrfs"))
                continue;
            struct stat info;
            if (stat(QFile::encodeName(entry.mount_point).constData(), &info) == 0 && info.st_dev == device)
                add_unique(devices, storage_of(entry, depth + 1));
        }
    }
    return devices;
}

MountStorage::Examined MountStorage::examine(int dirfd, const char* path, int flags)
{
    Examined file;
    struct statx info;
    if (statx(dirfd, path, flags, STATX_INO | STATX_MNT_ID, &info) == 0) {
        file.ok = true;
        file.device = makedev(info.stx_dev_major, info.stx_dev_minor);
        file.inode = static_cast<ino_t>(info.stx_ino);
        if (info.stx_mask & STATX_MNT_ID)
            file.mount_id = static_cast<int>(info.stx_mnt_id);
        return file;
    }
    if (errno != ENOSYS)
        return file;
    struct stat old;
    const int result = (flags & AT_EMPTY_PATH) && !*path ? fstat(dirfd, &old) : fstatat(dirfd, path, &old, flags);
    if (result == 0) {
        file.ok = true;
        file.device = old.st_dev;
        file.inode = old.st_ino;
    }
    return file;
}

QList<dev_t> MountStorage::storage_of_examined(const Examined& file, int depth) const
{
    if (medium(file.device))
        return {file.device};
    if (depth >= max_depth)
        return {};
    // The mount it was reached through, when that is the file system the
    // numbers belong to: its own numbers, or both anonymous (a btrfs
    // subvolume's numbers differ from its file system's).
    if (file.mount_id != 0) {
        const bool anonymous = major(file.device) == 0;
        for (const MountEntry& entry : all_mounts) {
            if (entry.id != file.mount_id)
                continue;
            const bool same = makedev(static_cast<unsigned int>(entry.major), static_cast<unsigned int>(entry.minor))
                == file.device;
            if (same || (anonymous && entry.major == 0))
                return storage_of(entry, depth + 1);
        }
    }
    return storage_of_device(file.device, depth + 1);
}

QList<dev_t> MountStorage::storage_of_path(const QString& path) const
{
    const Examined file = examine(AT_FDCWD, QFile::encodeName(path).constData(), 0);
    return file.ok ? storage_of_examined(file, 0) : QList<dev_t>();
}

QList<dev_t> MountStorage::storage_of_descriptor(int fd) const
{
    if (fd < 0)
        return {};
    const Examined file = examine(fd, "", AT_EMPTY_PATH);
    return file.ok ? storage_of_examined(file, 0) : QList<dev_t>();
}

QList<dev_t> MountStorage::storage_of_file(dev_t device, ino_t inode, const QString& name) const
{
    if (medium(device))
        return {device};
    if (!name.isEmpty()) {
        const Examined file = examine(AT_FDCWD, QFile::encodeName(name).constData(), 0);
        if (file.ok && file.device == device && file.inode == inode)
            return storage_of_examined(file, 0);
    }
    return storage_of_device(device, 0);
}

const MediaInfo* MountStorage::named(const QString& name) const
{
    for (const MediaInfo& m : all_media)
        if (m.name == name)
            return &m;
    return nullptr;
}

bool MountStorage::walk_down(const QList<dev_t>& devices, const Visit& visit) const
{
    QStringList seen;
    return walk_down(devices, visit, seen, 0);
}

bool MountStorage::walk_down(const QList<dev_t>& devices, const Visit& visit, QStringList& seen, int depth) const
{
    if (depth >= max_depth)
        return false;
    for (dev_t device : devices) {
        const MediaInfo* m = medium(device);
        if (!m) {
            if (walk_down(storage_of_device(device), visit, seen, depth + 1))
                return true;
            continue;
        }
        if (seen.contains(m->disk))
            continue;
        seen.append(m->disk);
        const MediaInfo* disk = named(m->disk);
        const std::optional<LoopBacking> backing
            = disk ? loop_backing(disk->name, disk->major, disk->minor) : std::nullopt;
        const Walk next = visit(*m, backing ? &*backing : nullptr);
        if (next == Walk::Stop)
            return true;
        if (next == Walk::NotBelow)
            continue;
        QList<dev_t> below;
        // A loop device stores its blocks in its backing file (or device).
        if (backing)
            below = backing->rdev != 0 ? QList<dev_t>{backing->rdev}
                                       : storage_of_file(backing->device, backing->inode, backing->path);
        // Device mapper and RAID devices store theirs on their slaves.
        QStringList slaves = m->slaves;
        if (disk && disk != m)
            slaves += disk->slaves;
        for (const QString& name : slaves)
            if (const MediaInfo* slave = named(name))
                below.append(makedev(static_cast<unsigned int>(slave->major), static_cast<unsigned int>(slave->minor)));
        if (walk_down(below, visit, seen, depth + 1))
            return true;
    }
    return false;
}
