/*
 * Answers questions about the volume holding a path through statvfs and statfs. A null or empty
 * path, or a failed call, counts as "cannot tell" and gives -1 or false.
 */
#include "platform/disk_space.h"

#include <sys/statfs.h>
#include <sys/statvfs.h>

namespace {
// The kernel's magic number of the msdos and vfat file systems.
constexpr unsigned long fat_magic = 0x4d44;
} // namespace

qint64 free_disk_space(const char* path)
{
    if (!path || !*path)
        return -1;
    struct statvfs info;
    if (statvfs(path, &info) != 0)
        return -1;
    // f_bavail counts the blocks left to unprivileged users, in units of f_frsize: 1000 blocks of
    // 4096 bytes give 4096000.
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}

bool on_fat_volume(const char* path)
{
    if (!path || !*path)
        return false;
    struct statfs info;
    if (statfs(path, &info) != 0)
        return false;
    return static_cast<unsigned long>(info.f_type) == fat_magic;
}

bool volume_stores_files(const char* path)
{
    if (!path || !*path)
        return false;
    struct statvfs info;
    return statvfs(path, &info) == 0 && info.f_blocks > 0;
}
