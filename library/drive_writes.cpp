/*
 * Flushes written data to the medium, retrying a sync that a signal interrupted. flush_and_forget
 * can then drop the range from the page cache, so later reads go to the device.
 */
#include "library/drive_writes.h"

#include "engine/core/engine_utils.h"
#include "engine/io/raw_io.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool flush_drive_writes(int fd)
{
    int result;
    do {
        result = wio_datasync(fd);
    } while (result != 0 && errno == EINTR);
    // Descriptors that cannot be synchronised (EINVAL) hold nothing to flush.
    if (result != 0 && errno != EINVAL) {
        SetLastError(errno);
        return false;
    }
    return true;
}

bool flush_and_forget(int fd, std::int64_t offset, std::int64_t length)
{
    if (!flush_drive_writes(fd))
        return false;
    posix_fadvise(fd, offset, length, POSIX_FADV_DONTNEED);
    return true;
}
