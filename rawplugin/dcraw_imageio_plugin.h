#pragma once
// The image-format plug-in "raw": camera raw files (and TIFF data the raw
// decoder does not know) for QImageReader. Compiled in and registered
// statically; the application imports it with Q_IMPORT_PLUGIN.

#include <QImageIOPlugin>

class DCRAWImageIOPlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "dcraw.json")

public:
    // The format keys, in the order of the plug-in's metadata.
    static QList<QByteArray> keys();
    // True when the first bytes of `device` look like a raw or TIFF file.
    static bool looks_like_raw(QIODevice* device);

    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};
