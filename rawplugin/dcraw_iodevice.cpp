/*
 * Adapts a QIODevice to the decoder's file interface. Each call checks for a null device and
 * otherwise forwards to the device, so positions and sizes are the device's own.
 */
#include "rawplugin/dcraw_iodevice.h"

#include <QIODevice>

bool DCRAWIODevice::eof()
{
    return !device || device->atEnd();
}

qint64 DCRAWIODevice::tell()
{
    return device ? device->pos() : -1;
}

bool DCRAWIODevice::seek(qint64 offset, int whence)
{
    if (!device)
        return false;
    qint64 base;
    switch (whence) {
    case FromStart: base = 0; break;
    case FromCurrent: base = device->pos(); break;
    case FromEnd: base = device->size(); break;
    default: return false;
    }
    qint64 target;
    // Overflow or a negative target fails; a target past the end is left to QIODevice::seek.
    if (__builtin_add_overflow(base, offset, &target) || target < 0)
        return false;
    return device->seek(target);
}

qint64 DCRAWIODevice::read(void* buffer, qint64 n)
{
    if (!device || n < 0)
        return -1;
    // The device's count is returned as it is, including its -1 on error.
    return device->read(static_cast<char*>(buffer), n);
}

qint64 DCRAWIODevice::write(const void* buffer, qint64 n)
{
    if (!device || n < 0)
        return -1;
    return device->write(static_cast<const char*>(buffer), n);
}
