#pragma once
// What a loop device reads: the file behind it, known by device and inode.
// The path sysfs gives is only a name and can be stale (the file renamed or
// replaced since it was attached), so the kernel is asked for the numbers of
// the file it really holds, and the path is only stat'ed when it will not say.

#include <QString>

#include <optional>
#include <sys/types.h>

struct LoopBacking {
    dev_t device = 0; // the file system that holds the backing file
    ino_t inode = 0;
    dev_t rdev = 0;   // the device a backing device node stands for; 0 for a file
    QString path;     // the name sysfs gives it (perhaps stale); empty when unknown
};

// The backing file of the loop disk `name` ("loop0"; partitions of it have
// none of their own), whose device numbers are `major`:`minor`. Nothing when
// `name` is no loop device, is not attached, or its backing file is unknown.
std::optional<LoopBacking> loop_backing(const QString& name, int major, int minor);

// A device number as the kernel hands it out in its 64-bit records
// (12-bit major, 20-bit minor) turned into the system's dev_t.
dev_t decode_kernel_dev(quint64 encoded);
