/*
 * A memory file for the decoder. Reads move a cursor over a borrowed block. A write replaces the
 * whole contents with an owned malloc copy and leaves the cursor at its end. The owns flag decides
 * whether close and the destructor free start, so only blocks created by write are freed here.
 */
#include "rawplugin/dcraw_buffer.h"

#include <cstdlib>
#include <cstring>

DCRAWBuffer::DCRAWBuffer(const void* data, qint64 length)
{
    // A null or non-positive block leaves every pointer null and size 0, so eof() is true and
    // reads return 0.
    if (data && length > 0) {
        start = cursor = static_cast<const unsigned char*>(data);
        end = start + length;
        size = length;
    }
}

DCRAWBuffer::~DCRAWBuffer()
{
    if (owns)
        std::free(const_cast<unsigned char*>(start));
}

bool DCRAWBuffer::eof()
{
    return cursor >= end;
}

qint64 DCRAWBuffer::tell()
{
    return cursor - start;
}

bool DCRAWBuffer::seek(qint64 offset, int whence)
{
    // The new position is worked out and checked as a number; a pointer is
    // formed only once it is known to lie inside the block.
    const qint64 position = cursor - start;
    qint64 target;
    switch (whence) {
    case FromStart:
        // Seek targets must lie in 0 to size-1, except through FromEnd with offset 0; with size
        // 100, FromStart 100 fails while FromEnd 0 lands at 100.
        if (offset < 0 || offset >= size)
            return false;
        target = offset;
        break;
    case FromCurrent:
        if (offset < 0) {
            // At position 10, an offset of -11 fails and -10 reaches 0.
            if (offset < -position)
                return false;
        } else if (offset >= size - position) {
            return false;
        }
        target = position + offset;
        break;
    case FromEnd:
        // Negative offsets must leave the target at least 1: with size 100, -99 gives 1 and -100
        // fails.
        if (offset > 0 || (offset < 0 && offset <= -size))
            return false;
        target = size + offset;
        break;
    default:
        return false;
    }
    cursor = start + target;
    return true;
}

qint64 DCRAWBuffer::read(void* buffer, qint64 n)
{
    if (n < 0 || !buffer)
        return -1;
    const qint64 left = end - cursor;
    // Near the end a read is short, and at or past the end it returns 0.
    const qint64 count = n < left ? n : left;
    if (count > 0) {
        std::memcpy(buffer, cursor, size_t(count));
        cursor += count;
    }
    return count;
}

qint64 DCRAWBuffer::write(const void* buffer, qint64 n)
{
    if (n < 0 || (n > 0 && !buffer))
        return -1;
    // At least one byte is allocated, so a zero-length write still yields a non-null owned block.
    auto* copy = static_cast<unsigned char*>(std::malloc(n > 0 ? size_t(n) : 1));
    if (!copy)
        return -1;
    if (n > 0)
        std::memcpy(copy, buffer, size_t(n));
    // The old contents are released only after the copy succeeded, so a failed allocation leaves
    // them intact.
    close();
    owns = true;
    start = copy;
    // The cursor sits after the written data, as in a written file; reading the data back needs a
    // seek first.
    end = cursor = copy + n;
    size = n;
    return n;
}

void DCRAWBuffer::close()
{
    if (owns)
        std::free(const_cast<unsigned char*>(start));
    owns = false;
    start = cursor = end = nullptr;
    size = 0;
}
