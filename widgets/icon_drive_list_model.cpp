#include "widgets/icon_drive_list_model.h"

#include "widgets/widget_resources.h"

#include <QIcon>
#include <QPixmap>
#include <QPixmapCache>

QVariant IconDriveListModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::DecorationRole && index.isValid() && index.column() == DriveColumn
        && type(index) == VDrive::ImageDrive) {
        // Kept in Qt's pixmap cache, which goes with the application.
        const QString path = QStringLiteral(":/widgets/cib.png");
        QPixmap card_image;
        if (!QPixmapCache::find(path, &card_image)) {
            card_image = resource_pixmap(path);
            QPixmapCache::insert(path, card_image);
        }
        // As an icon, so the view draws it at its icon size like the others.
        if (!card_image.isNull())
            return QIcon(card_image);
    }
    return VDriveListModel::data(index, role);
}
