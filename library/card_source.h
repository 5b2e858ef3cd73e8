#pragma once
// The card or card image a drive reads, known by device and inode, so that
// nothing is written to it under another name: a hard or symbolic link or a
// bind mount of the image, a partition of the card, a file system mounted
// from either (through a loop device, partitioned or at an offset, on any
// file system: btrfs and overlays are known by their mount's source), or a
// device built on them. Nor to what stores it: where the image (or the file
// a loop card reads) lies in a file system mounted through a loop device,
// that loop device and its backing file store the card too, at any depth;
// a new file in that file system, beside the image, is no danger to it.
// Names and path prefixes are never compared here.

#include "platform/media_registry.h"
#include "platform/mount_storage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <vector>

class VDrive;
struct stat;

class CardSource {
public:
    // Nothing for a drive of no kind.
    explicit CardSource(const VDrive& drive);

    // The descriptor the drive was opened as: what is really read, whatever
    // its name has come to mean since.
    void add_descriptor(int fd);

    // The file is the card image, or the file a loop device being read reads.
    bool is_source_file(const struct stat& info) const;
    // The file stores the card image (or the card's file) in a file system of
    // its own, mounted through a loop device: overwriting it destroys the card.
    bool is_container_file(const struct stat& info) const;
    // Writing this device would write to the card: the card's disk or one of
    // its partitions, a loop device over the image or over a file on the
    // card, a device built on one of those, or a device that stores the
    // card's file in a file system of its own (and its partitions).
    // Anonymous numbers (btrfs, overlayfs) are judged by the mounts that
    // have them; the numbers of a btrfs subvolume that is not mounted of its
    // own are known only through a path or a descriptor (below).
    bool holds_device(dev_t device) const;
    // The file or folder at `path` (links followed), or the open `fd`, lies
    // in a file system stored on the card as above, whatever file system it
    // lies in. A file system that stores the card's file is not: a new file
    // there cannot change the card (only its container file, above, can).
    bool holds_path(const QString& path) const;
    bool holds_descriptor(int fd) const;

private:
    struct FileKey {
        dev_t device;
        ino_t inode;
    };

    bool is_file(dev_t device, ino_t inode) const;
    bool is_container(dev_t device, ino_t inode) const;
    const MediaInfo* find(const QString& name) const;
    void add_device(dev_t device, int depth);
    void add_loop_backing(const MediaInfo& disk, int depth);
    void add_storage_of_file(dev_t device, ino_t inode, const QString& name, int depth);
    void add_storage(const QList<dev_t>& devices, int depth);
    bool holds(const QList<dev_t>& devices, bool raw) const;

    MountStorage storage;
    QStringList disks;           // whole disks of the card
    QStringList container_disks; // loop disks that store the card
    std::vector<FileKey> files;
    std::vector<FileKey> containers;
};
