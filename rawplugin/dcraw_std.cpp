/*
 * Gathers written bytes into text only while enabled.
 */
#include "rawplugin/dcraw_std.h"

qint64 DCRAWStd::write(const void* buffer, qint64 n)
{
    if (n < 0)
        return -1;
    if (enabled && n > 0 && buffer)
        text.append(static_cast<const char*>(buffer), n);
    // Reports every byte as written, whether it is kept or not.
    return n;
}
