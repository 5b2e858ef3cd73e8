#include "platform/disk_space.h"

#include <sys/statvfs.h>

qint64 free_disk_space(const char* path)
{
    if (!path || !*path)
        return -1;
    struct statvfs info;
    if (statvfs(path, &info) != 0)
        return -1;
    return static_cast<qint64>(info.f_bavail) * static_cast<qint64>(info.f_frsize);
}
