/*
 * Chooses the icon for a recovered entry. A recovery folder gets the style's trash icon and a
 * folder gets the theme's folder icon. A file gets the theme icon of the MIME type matched by its
 * extension, or else the style's file icon. Icons are cached per key behind a mutex, and entries
 * other than the root with the hidden or system bit get a whitened copy.
 */
#include "library/dir_icon.h"

#include "engine/fat/dir_node.h"
#include "engine/fat/volume_state.h"
#include "library/tw_file_engine.h"

#include <QApplication>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QStyle>

namespace {

constexpr int icon_side = 128;

QStyle* style()
{
    // QApplication::style needs a GUI application; under a plain QCoreApplication the cast fails
    // and the icons come back empty.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
}

QIcon standard_icon(QStyle::StandardPixmap which)
{
    QStyle* s = style();
    return s ? s->standardIcon(which) : QIcon();
}

// Icons by lower-case extension ("/" for folders), made once.
QIcon cached_icon(const QString& key)
{
    static QMutex mutex;
    static QHash<QString, QIcon> icons;
    QMutexLocker lock(&mutex);
    const auto found = icons.constFind(key);
    if (found != icons.constEnd())
        return *found;
    QIcon icon;
    if (key == QLatin1String("/")) {
        icon = QIcon::fromTheme(QStringLiteral("folder"), standard_icon(QStyle::SP_DirIcon));
    } else {
        // A dummy name lets the database match on the extension alone: key "jpg" is looked up as
        // "x.jpg".
        const QMimeType type =
            QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + key, QMimeDatabase::MatchExtension);
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
        if (icon.isNull())
            icon = standard_icon(QStyle::SP_FileIcon);
    }
    icons.insert(key, icon);
    return icon;
}

QIcon paled(const QIcon& icon)
{
    const QSize size = icon.actualSize(QSize(400, 400));
    if (size.isEmpty())
        return icon;
    QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // SourceAtop paints the half-transparent white only over opaque pixels, so the icon is
    // lightened and its transparent background stays clear.
    painter.fillRect(image.rect(), QColor(255, 255, 255, 128));
    painter.end();
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

QIcon dir_icon(const dir_t* node)
{
    if (!node)
        return QIcon();
    if (is_recovery_dir(node))
        return standard_icon(QStyle::SP_TrashIcon);
    QIcon icon;
    if (is_dir_entry(node)) {
        icon = cached_icon(QStringLiteral("/"));
    } else {
        const QString name = dir_display_name(node);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        // A name with no dot uses the whole name as its extension, so "README" is looked up as
        // "readme".
        const QString ext = (dot < 0 ? name : name.mid(dot + 1)).toLower();
        if (ext.isEmpty())
            return QIcon();
        icon = cached_icon(ext);
    }
    if (node != &root && (node->attr & (0x02 | 0x04)) && !icon.isNull())
        icon = paled(icon);
    return icon;
}
