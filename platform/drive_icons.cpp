/*
 * Gives each drive kind an icon. drive_icon asks the desktop theme for a fixed name; for Flash it
 * then tries the removable-media name, and it draws an icon only when neither exists. Drawn icons
 * are painted with QPainter on a 48-unit design grid and scaled to each requested size, so one set
 * of coordinates serves 16, 32 and 48 pixels.
 */
#include "platform/drive_icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QImage draw(DriveIconKind kind, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Maps the 48-unit drawing onto the image: at 16 pixels every coordinate shrinks to a third.
    painter.scale(side / 48.0, side / 48.0);
    painter.setPen(QPen(QColor(60, 60, 60), 1.5));
    switch (kind) {
    case DriveIconKind::HardDisk:
        painter.setBrush(QColor(190, 190, 195));
        painter.drawRoundedRect(QRectF(4, 14, 40, 22), 3, 3);
        painter.setBrush(QColor(80, 200, 80));
        painter.drawEllipse(QPointF(37, 29), 2, 2);
        break;
    case DriveIconKind::Removable:
    // Removable and Flash share the card outline and differ only in fill colour.
    case DriveIconKind::Flash: {
        // A memory card: the cut corner and its contacts.
        QPainterPath card;
        card.moveTo(12, 4);
        card.lineTo(32, 4);
        card.lineTo(40, 12);
        card.lineTo(40, 44);
        card.lineTo(8, 44);
        card.lineTo(8, 8);
        card.closeSubpath();
        painter.setBrush(kind == DriveIconKind::Flash ? QColor(70, 110, 190) : QColor(90, 90, 100));
        painter.drawPath(card);
        painter.setBrush(QColor(220, 180, 60));
        painter.setPen(Qt::NoPen);
        // Four contacts 4 units wide at 6-unit steps, starting at x = 12, 18, 24 and 30.
        for (int i = 0; i < 4; ++i)
            painter.drawRect(QRectF(12 + i * 6, 8, 4, 8));
        break;
    }
    case DriveIconKind::ImageFile:
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(10, 4, 28, 40));
        painter.setBrush(QColor(90, 90, 100));
        painter.drawRect(QRectF(16, 20, 16, 18));
        break;
    }
    return image;
}

const char* theme_name(DriveIconKind kind)
{
    switch (kind) {
    case DriveIconKind::HardDisk: return "drive-harddisk";
    case DriveIconKind::Removable: return "drive-removable-media";
    case DriveIconKind::Flash: return "media-flash";
    case DriveIconKind::ImageFile: return "application-x-raw-disk-image";
    }
    // Reached only for a value outside the enum's four named cases.
    return "drive-harddisk";
}

} // namespace

QIcon fallback_drive_icon(DriveIconKind kind)
{
    QIcon icon;
    // One pixmap per size, so QIcon can pick one that matches the requested size instead of
    // scaling a single image.
    for (int side : {16, 32, 48})
        icon.addPixmap(QPixmap::fromImage(draw(kind, side)));
    return icon;
}

QIcon drive_icon(DriveIconKind kind)
{
    QIcon themed = QIcon::fromTheme(QString::fromLatin1(theme_name(kind)));
    if (themed.isNull() && kind == DriveIconKind::Flash)
        themed = QIcon::fromTheme(QStringLiteral("drive-removable-media"));
    return themed.isNull() ? fallback_drive_icon(kind) : themed;
}
