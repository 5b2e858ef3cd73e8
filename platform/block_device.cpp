/*
 * Uses fstat to tell whether a descriptor is a block device node, and only then asks the
 * BLKGETSIZE64 ioctl for its byte size.
 */
#include "platform/block_device.h"

#include <cstdint>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

bool is_block_device(int fd)
{
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISBLK(info.st_mode);
}

qint64 block_device_size(int fd)
{
    if (!is_block_device(fd))
        return -1;
    std::uint64_t bytes = 0;
    if (ioctl(fd, BLKGETSIZE64, &bytes) != 0)
        return -1;
    return static_cast<qint64>(bytes);
}
