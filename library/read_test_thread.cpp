/*
 * Reads each visited chunk into one reused buffer; the data and count read are ignored.
 */
#include "library/read_test_thread.h"

#include "engine/io/device_io.h"

bool ReadTestThread::visiting(qint64 offset, unsigned long size)
{
    buffer.resize(size);
    _wio_read(drive_fd(), offset, buffer.data(), static_cast<std::uint32_t>(size));
    return true;
}
