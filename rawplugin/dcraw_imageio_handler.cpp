/*
 * QImageIOHandler for raw files. canRead identifies the data with the raw decoder and, failing
 * that, asks Qt's TIFF reader, recording the format, size and image count. read either hands TIFF
 * data back to Qt or runs a full conversion into a PPM parser. When the decoder wrote the embedded
 * JPEG, read loads that instead. The fields are mutable because canRead is const yet caches what
 * it learned. option exposes the size, and a description built from the identification and the
 * last decoded image's text.
 */
#include "rawplugin/dcraw_imageio_handler.h"

#include "rawplugin/dcraw_buffer.h"
#include "rawplugin/dcraw_image.h"
#include "rawplugin/dcraw_iodevice.h"
#include "rawplugin/dcraw_ppm.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QVariant>

namespace {

// Qt's TIFF reader for the data of `device`. Format guessing stays off: with
// no TIFF plug-in installed the guess could land on this very handler again.
void set_up_tiff_reader(QImageReader& reader)
{
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
}

// Values from the file go into an item list separated by empty lines; control
// characters could start new items, so they are left out. The decoder's report
// keeps its single line breaks.
QString printable(const QString& text, bool keep_lines = false)
{
    QString result;
    result.reserve(text.size());
    // With keep_lines, "A\tB\n\nC" gives "AB\nC": the tab is dropped and repeated breaks collapse
    // to one; without it, "ABC".
    for (const QChar c : text) {
        if (keep_lines && c == QLatin1Char('\n')) {
            if (!result.endsWith(QLatin1Char('\n')))
                result.append(c);
        } else if (c.unicode() >= 0x20 && c.unicode() != 0x7F) {
            result.append(c);
        }
    }
    return result;
}

} // namespace

DCRAWImageIOHandler::DCRAWImageIOHandler() = default;
DCRAWImageIOHandler::~DCRAWImageIOHandler() = default;

void DCRAWImageIOHandler::reset_dcraw() const
{
    // Clearing identified along with the image stops description() from reporting a stale
    // identification.
    image.reset();
    identified = false;
}

bool DCRAWImageIOHandler::canRead() const
{
    reset_dcraw();
    // The count is reset first, so a failed probe leaves no image selectable.
    image_count = 0;
    probed = true;
    QIODevice* source = device();
    if (!source)
        return false;
    // Where the caller left the device; it goes back there whatever happens.
    const qint64 position = source->pos();
    // A device with no data fails before any seek, so its position is untouched.
    if (source->size() <= 0)
        return false;
    bool result = false;
    if (source->seek(0)) {
        // input lives only in this block, so the image's pointer to it is cleared after identify
        // and never dangles.
        DCRAWIODevice input(source);
        image = std::make_unique<DCRAWImage>(&input);
        if (image->identify()) {
            image->input = nullptr;
            identified = true;
            setFormat("raw");
            size = QSize(image->width, image->height);
            // A thumbnail found by identify adds image 1.
            image_count = image->thumbnail_format.isEmpty() ? 1 : 2;
            result = true;
        } else {
            reset_dcraw();
            source->seek(0);
            QImageReader tiff(source, "tif");
            set_up_tiff_reader(tiff);
            if (tiff.canRead()) {
                setFormat("tiff");
                // Count first: Qt's TIFF handler reads its header afresh for the
                // count, which fails once the size was read.
                image_count = tiff.imageCount();
                size = tiff.size();
                result = true;
            }
        }
    }
    source->seek(position);
    return result;
}

bool DCRAWImageIOHandler::read(QImage* out)
{
    if (!out)
        return false;
    // QImageReader may read without asking canRead() first; the format is
    // only known once the data was looked at.
    if (!probed && !canRead())
        return false;
    reset_dcraw();
    QIODevice* source = device();
    if (!source)
        return false;

    // TIFF data is shrunk here with its aspect ratio kept; raw pictures are shrunk by the decoder
    // instead.
    if (format() == "tiff") {
        source->seek(0);
        QImageReader tiff(source, "tif");
        set_up_tiff_reader(tiff);
        QImage picture;
        if (!tiff.read(&picture))
            return false;
        if (scaled_size.width() > 0 && scaled_size.height() > 0)
            picture = picture.scaled(scaled_size, Qt::KeepAspectRatio, Qt::FastTransformation);
        *out = picture;
        return true;
    }

    // A sequential device is read from where it stands, any other from its start.
    if (!source->isSequential())
        source->seek(0);
    const QByteArray data = source->readAll();
    if (data.isEmpty())
        return false;
    // The whole file is copied into memory so the decoder can seek freely; the buffer borrows
    // data, which outlives the conversion.
    DCRAWBuffer input(data.constData(), data.size());
    image = std::make_unique<DCRAWImage>(&input);
    QBuffer stream;
    if (!stream.open(QIODevice::WriteOnly))
        return false;
    DCRAWIODevice sink(&stream);
    DCRAWPPM ppm(&sink);
    // The default scaled size of -1 by -1 decodes at full size, and current_image selects the
    // picture or the thumbnail.
    const bool converted = image->convert(&ppm, scaled_size.width(), scaled_size.height(), current_image);
    // The pointer is cleared before input goes out of scope, so image never points at a destroyed
    // buffer.
    image->input = nullptr;
    stream.close();
    if (!converted)
        return false;

    if (!ppm.header_seen()) {
        // The decoder wrote the embedded JPEG unchanged.
        if (!stream.open(QIODevice::ReadOnly))
            return false;
        QImage picture;
        if (!picture.load(&stream, "jpeg"))
            return false;
        *out = picture;
        return true;
    }
    // A header without all of its pixel bytes fails instead of giving a partial image.
    if (!ppm.complete())
        return false;
    QImage picture(ppm.width(), ppm.height(), QImage::Format_ARGB32);
    if (picture.isNull())
        return false;
    const unsigned char* pixel = ppm.pixels();
    for (int y = 0; y < ppm.height(); ++y) {
        // Each pixel is three bytes in R, G, B order with alpha set opaque: bytes 10, 20, 30 give
        // 0xFF0A141E.
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < ppm.width(); ++x, pixel += 3)
            line[x] = 0xFF000000u | uint(pixel[0]) << 16 | uint(pixel[1]) << 8 | uint(pixel[2]);
    }
    // The parser's collected text is kept for the description's md5 item.
    md5 = ppm.text();
    *out = picture;
    return true;
}

QString DCRAWImageIOHandler::description() const
{
    QStringList items;
    // After read() the image holds a conversion, not an identification, so only the md5 item can
    // remain.
    if (image && identified) {
        items << QStringLiteral("maker: ") + printable(image->make)
              << QStringLiteral("model: ") + printable(image->model);
        if (!image->thumbnail_format.isEmpty())
            items << QStringLiteral("thumbnail_format: ") + image->thumbnail_format;
        if (image->thumbnail_width > 0 && image->thumbnail_height > 0)
            items << QStringLiteral("thumbnail_width: %1").arg(image->thumbnail_width)
                  << QStringLiteral("thumbnail_height: %1").arg(image->thumbnail_height);
        // An offset of -1 means the JPEG start was not confirmed.
        if (image->thumbnail_offset != -1 && image->thumbnail_size > 0)
            items << QStringLiteral("thumbnail_offset: %1").arg(image->thumbnail_offset)
                  << QStringLiteral("thumbnail_size: %1").arg(image->thumbnail_size);
        const QString output = printable(image->output, true).trimmed();
        if (!output.isEmpty())
            items << QStringLiteral("output: ") + output;
    }
    if (!md5.isEmpty())
        items << QStringLiteral("md5: ") + printable(md5);
    // Items are separated by a blank line, which printable keeps out of the values.
    return items.join(QStringLiteral("\n\n"));
}

QVariant DCRAWImageIOHandler::option(ImageOption which) const
{
    switch (which) {
    case Size: return size;
    case Description: return description();
    default: return QVariant();
    }
}

void DCRAWImageIOHandler::setOption(ImageOption which, const QVariant& value)
{
    Q_UNUSED(which);
    // Every option sets the scaled size; a value that is not a size gives an invalid size, which
    // turns scaling off.
    scaled_size = value.toSize();
}

bool DCRAWImageIOHandler::supportsOption(ImageOption which) const
{
    if (which != Size && which != Description && which != ScaledSize)
        return false;
    const QByteArray name = format();
    // Options are claimed only once the format is "raw" or "tiff".
    return name == "raw" || name == "tiff";
}

bool DCRAWImageIOHandler::jumpToImage(int imageNumber)
{
    // image_count stays 0 until canRead succeeds, so no image can be chosen before then.
    if (imageNumber < 0 || imageNumber >= image_count)
        return false;
    current_image = imageNumber;
    return true;
}

int DCRAWImageIOHandler::imageCount() const
{
    return image_count;
}
