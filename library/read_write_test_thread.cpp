/*
 * Each chunk gets one pass per pattern: write it, flush it to the medium, read it back, and
 * compare byte by byte only when the write and the full read both succeeded.
 */
#include "library/read_write_test_thread.h"

#include "engine/io/device_io.h"
#include "engine/core/engine_messages.h"
#include "engine/core/engine_utils.h"
#include "engine/io/raw_io.h"
#include "library/drive_writes.h"

#include <cstring>

bool ReadWriteTestThread::visiting(qint64 offset, unsigned long size)
{
    buffer.resize(size);
    const auto length = static_cast<std::uint32_t>(size);
    for (const unsigned char pattern : {0xFF, 0x00}) {
        std::memset(buffer.data(), pattern, size);
        const std::int64_t done = wio_write(drive_fd(), offset + file_shift(), buffer.data(), length);
        note_written(offset, done);
        bool write_failed = done < static_cast<std::int64_t>(size);
        // Read back from the medium, not from the page cache.
        if (!write_failed && !flush_and_forget(drive_fd(), offset + file_shift(), static_cast<std::int64_t>(size)))
            write_failed = true;
        if (write_failed)
            report_write_error(GetLastError(), offset);
        // The read happens even after a failed write; only the comparison is skipped then.
        const std::int64_t read = _wio_read(drive_fd(), offset, buffer.data(), length);
        if (read == static_cast<std::int64_t>(size) && !write_failed) {
            for (unsigned long i = 0; i < size; ++i) {
                if (buffer[i] != pattern) {
                    // A mismatch is reported once per pass with the chunk's first 512-byte sector,
                    // so offset 1048576 gives sector 2048.
                    report_error(QString(), -1, QVariant(qlonglong(offset / 512)));
                    break;
                }
            }
        }
    }
    return true;
}
