/*
 * Opens the embedded thumbnail of a camera raw file through Qt's "raw" image format, once the
 * file's extension, read without any node-name suffix, is a raw-photo one.
 */
#include "library/thumbnail_reader.h"

#include "engine/formats/file_types.h"
#include "library/file_names.h"

#include <memory>

QImageReader* load_thumbnail_image(const QString& file_name)
{
    // Node names end in ":0x<id>": the extension is read before that.
    QString name = file_name;
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    // Example: "a/IMG.CR2:0x1f" becomes "a/IMG.CR2"; a colon before the last slash or the last dot
    // is left alone.
    if (colon > slash && colon > name.lastIndexOf(QLatin1Char('.')))
        name.truncate(colon);
    const QString ext = extension_of(name);
    if (ext.isEmpty() || !is_raw_file(ext.toUpper().toLatin1().constData()))
        return nullptr;
    auto reader = std::make_unique<QImageReader>(file_name, QByteArray("raw"));
    // The unique_ptr deletes the reader on every refusal; only a reader on image 1 is handed out.
    if (!reader->canRead() || reader->imageCount() != 2 || !reader->jumpToImage(1))
        return nullptr;
    return reader.release();
}
