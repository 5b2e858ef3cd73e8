/*
 * Decodes a picture held in memory at thumbnail size: get_thumb reads only the header for its
 * size, lets scale_rect choose the placement, asks the reader for that size, and paints the result
 * onto a white canvas of the target size.
 */
#include "engine/output/thumb_decoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>

QImage get_thumb(const unsigned char* data, std::int64_t len, SIZE target, SIZE* natural, int)
{
    if (!data || len <= 0 || len > std::int64_t(INT32_MAX) || target.width <= 0 || target.height <= 0)
        return QImage();
    // fromRawData does not copy, so `data` must stay valid until the reader is done.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(len));
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    reader.setAllocationLimit(thumb_allocation_limit_mb);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return QImage();
    if (natural) {
        natural->width = size.width();
        natural->height = size.height();
    }
    Rect r;
    // Edges above 32767 are capped to fit Rect's 16-bit fields, while `natural` keeps the true
    // size.
    r.right = static_cast<std::int16_t>(std::min(size.width(), 32767));
    r.bottom = static_cast<std::int16_t>(std::min(size.height(), 32767));
    scale_rect(r, target.width, target.height);
    const QSize wanted(std::max(r.right - r.left, 1), std::max(r.bottom - r.top, 1));
    // Readers that scale while decoding (JPEG) never build the full picture.
    reader.setScaledSize(wanted);
    QImage picture = reader.read();
    if (picture.isNull())
        return QImage();
    // Readers that ignore setScaledSize return the full picture, which is scaled here instead.
    if (picture.size() != wanted)
        picture = picture.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QImage world(target.width, target.height, QImage::Format_ARGB32);
    if (world.isNull())
        return QImage();
    world.fill(Qt::white);
    QPainter painter(&world);
    painter.drawImage(QPoint(r.left, r.top), picture);
    painter.end();
    return world;
}
