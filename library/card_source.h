#pragma once
// The card or card image a drive reads, known by device and inode, so that
// nothing is written to it under another name: a hard or symbolic link or a
// bind mount of the image, a partition of the card, a file system mounted
// from either (through a loop device, partitioned or at an offset), or a
// device built on them. Names and path prefixes are never compared here.

#include "platform/media_registry.h"

#include <QList>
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
    // What is stored on this device is stored on the card: the card's disk or
    // one of its partitions, a loop device over the image or over a file on
    // the card, or a device built on one of those.
    bool holds_device(dev_t device) const;

private:
    struct FileKey {
        dev_t device;
        ino_t inode;
    };

    bool is_file(dev_t device, ino_t inode) const;
    const MediaInfo* find(int major_number, int minor_number) const;
    const MediaInfo* find(const QString& name) const;
    void add_device(dev_t device, int depth);
    void add_loop_backing(const MediaInfo& disk, int depth);
    bool holds(dev_t device, int depth) const;

    QList<MediaInfo> media;
    QStringList disks; // whole disks of the card
    std::vector<FileKey> files;
};
