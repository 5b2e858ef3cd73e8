#include "library/erase_thread.h"

#include "engine/io/device_io.h"
#include "engine/core/engine_utils.h"
#include "engine/io/raw_io.h"
#include "library/drive_writes.h"

bool EraseThread::visiting(qint64 offset, unsigned long size)
{
    zeros.assign(size, 0);
    const std::int64_t done = wio_write(drive_fd(), offset + file_shift(), zeros.data(), static_cast<std::uint32_t>(size));
    note_written(offset, done);
    if (done < static_cast<std::int64_t>(size))
        report_write_error(GetLastError(), offset);
    return true;
}

void EraseThread::finalize()
{
    // What the card still holds in the system's buffers is not yet erased.
    if (!flush_drive_writes(drive_fd()))
        report_write_error(GetLastError(), 0);
}
