/*
 * Plug-in entry point. keys lists the accepted format names. capabilities claims reading for those
 * names, or, when no name is given, for data whose first 16 bytes match a known raw signature.
 * create returns a new handler for each device.
 */
#include "rawplugin/dcraw_imageio_plugin.h"

#include "rawplugin/dcraw_imageio_handler.h"

#include <QIODevice>

#include <cstring>

QList<QByteArray> DCRAWImageIOPlugin::keys()
{
    return {"3fr", "arw", "bay", "cr2", "crw", "cs1", "dcr", "fff", "k25", "kdc", "mrw", "nef",
            "orf", "pef", "qtk", "raf", "rdc", "sr2", "srf", "sti", "x3f", "raw", "tiff"};
}

bool DCRAWImageIOPlugin::looks_like_raw(QIODevice* device)
{
    if (!device)
        return false;
    // peek leaves the device position unchanged, so later readers start where they were.
    const QByteArray head = device->peek(16);
    // at() is false when fewer than offset+length bytes are available, so a short file matches
    // nothing.
    const auto at = [&head](int offset, const char* magic, int length) {
        return head.size() >= offset + length && std::memcmp(head.constData() + offset, magic, size_t(length)) == 0;
    };
    return at(0, "II*\0", 4) || at(0, "MM\0*", 4)          // TIFF: CR2, NEF, ARW, DNG, PEF, ...
           || at(0, "IIRO", 4) || at(0, "IIRS", 4) || at(0, "MMOR", 4) // ORF
           || at(0, "IIU\0", 4)                                // RW2
           || at(6, "HEAPCCDR", 8)                             // CRW
           || at(0, "FUJIFILM", 8)                             // RAF
           || at(0, "FOVb", 4)                                 // X3F
           || at(0, "\0MRM", 4)                                // MRW
           || at(4, "ftypcrx ", 8)                             // CR3
           || at(0, "qktk", 4)                                 // QuickTake
           || at(0, "ARRI", 4);                                // ARRIRAW
}

QImageIOPlugin::Capabilities DCRAWImageIOPlugin::capabilities(QIODevice* device,
                                                              const QByteArray& format) const
{
    // A closed or unreadable device gets no capability; a null device falls through to the format
    // checks.
    if (device && (!device->isOpen() || !device->isReadable()))
        return {};
    // Asked to guess from the data: claim only what starts like a raw file.
    if (format.isEmpty())
        return looks_like_raw(device) ? CanRead : Capabilities();
    // Matching is exact and case-sensitive, so "NEF" is not accepted.
    if (keys().contains(format))
        return CanRead;
    return {};
}

QImageIOHandler* DCRAWImageIOPlugin::create(QIODevice* device, const QByteArray& format) const
{
    // The caller owns the handler; canRead later replaces the format set here with "raw" or
    // "tiff".
    auto* handler = new DCRAWImageIOHandler;
    handler->setDevice(device);
    handler->setFormat(format);
    return handler;
}
