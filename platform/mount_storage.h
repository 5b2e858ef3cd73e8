#pragma once
// What mounted file systems are stored on, as block devices known by their
// numbers. Most mounts name their device by its major:minor numbers; btrfs,
// overlayfs and other file systems with anonymous numbers (major 0, in
// st_dev and in the mount table alike) do not. Those are known by their
// mount's source, a device path resolved to its block device, and an
// overlay also by the folders it joins (its upper and lower folders), judged
// the same way. A btrfs subvolume's files have numbers of their own that no
// mount table entry shows: they are found through the mount they were
// reached by (statx's mount id). Memory, network and FUSE file systems are
// stored on no block device known here.

#include "platform/loop_backing.h"
#include "platform/media_registry.h"
#include "platform/mount_table.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>
#include <utility>

// The folders an overlay joins (upper, work and lower folders), decoded as
// overlayfs reads its options; empty for any other mount.
QStringList overlay_folders(const MountEntry& entry);

class MountStorage {
public:
    // The machine's media and mount table as they are now.
    MountStorage();
    MountStorage(QList<MediaInfo> media, QList<MountEntry> mounts);

    const QList<MediaInfo>& media() const { return all_media; }
    const QList<MountEntry>& mounts() const { return all_mounts; }
    // The medium with these numbers; null when the numbers name none.
    const MediaInfo* medium(dev_t device) const;
    const MediaInfo* medium(int major_number, int minor_number) const;

    // The block device the mount is a file system of: the one its numbers
    // name, else (anonymous numbers) the one its source names. Empty when
    // neither names a medium.
    QList<dev_t> devices_of(const MountEntry& entry) const;
    // What the mount stores its files on: its device as above, and for an
    // overlay what its upper and lower folders are stored on.
    QList<dev_t> storage_of(const MountEntry& entry) const;
    // What a file system with these numbers is stored on: the medium itself,
    // else the storage of the mounts that have these numbers (or, for btrfs,
    // whose mount point has them: a subvolume that is not mounted of its own
    // is found only through a path or a descriptor, below).
    QList<dev_t> storage_of_device(dev_t device) const;
    // What the file or folder at `path` (links followed), or the open `fd`,
    // is stored on; numbers no mount has are asked of the mount they were
    // reached through. Empty when it is stored on no known medium or
    // cannot be examined.
    QList<dev_t> storage_of_path(const QString& path) const;
    QList<dev_t> storage_of_descriptor(int fd) const;
    // The same for a file known by its numbers whose name may be stale (a
    // loop device's backing file): the name is used only while it still
    // leads to that file.
    QList<dev_t> storage_of_file(dev_t device, ino_t inode, const QString& name) const;

    // Walks down from `devices` to what stores them, each disk once: a loop
    // device to its backing device or to what stores its backing file, a
    // device-mapper or RAID device to its slaves; numbers no medium has to
    // what their mounts are stored on. `visit` sees every medium reached,
    // with its disk's backing file or device when that disk is a loop
    // device (null otherwise), and answers how to go on.
    enum class Walk { Below, NotBelow, Stop };
    using Visit = std::function<Walk(const MediaInfo& medium, const LoopBacking* backing)>;
    // True when `visit` stopped the walk.
    bool walk_down(const QList<dev_t>& devices, const Visit& visit) const;

private:
    struct Examined {
        bool ok = false;
        dev_t device = 0;
        ino_t inode = 0;
        int mount_id = 0; // 0 when the system does not tell
    };
    static Examined examine(int dirfd, const char* path, int flags);
    QList<dev_t> storage_of_examined(const Examined& file, int depth) const;
    QList<dev_t> storage_of(const MountEntry& entry, int depth) const;
    QList<dev_t> storage_of_device(dev_t device, int depth) const;
    dev_t source_device(const QString& source) const;
    const MediaInfo* named(const QString& name) const;
    bool walk_down(const QList<dev_t>& devices, const Visit& visit, QStringList& seen, int depth) const;

    QList<MediaInfo> all_media;
    QList<MountEntry> all_mounts;
    QHash<std::pair<int, int>, qsizetype> by_number;
};
