/*
 * Decides what the icon view shows for each entry. data() puts every type icon, thumbnail or
 * thumbnail state into a square of thumbnail_size, answers every size hint with item_size(), and
 * gives each file an HTML tool tip. Tool tip texts are cached in `tooltips`, keyed by the source
 * node's internal pointer, and the cache is emptied when the source model changes or resets. The
 * view passed to the constructor is the proxy's parent, and square() and item_size() read its
 * pixel ratio and font.
 */
#include "widgets/icon_view_proxy_model.h"

#include "engine/formats/file_types.h"
#include "library/file_names.h"
#include "library/lib_tidewhistle.h"
#include "library/vfile.h"
#include "widgets/list_view.h"
#include "widgets/tree_model.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPainter>

#include <memory>

IconViewProxyModel::IconViewProxyModel(QAbstractItemView* view) : VIconFilterProxyModel(view)
{
    // The proxy is installed on the view before it has any source model, and the view's previous
    // model and selection model are deleted.
    VListView(view).set_model(this);
}

void IconViewProxyModel::setSourceModel(QAbstractItemModel* model)
{
    VIconFilterProxyModel::setSourceModel(model);
    // Texts cached from the previous model's nodes must not be found by a pointer in the new tree.
    tooltips.clear();
    // Cached texts are keyed by node: a reset tree makes them stale.
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, [this] { tooltips.clear(); });
}

QPixmap IconViewProxyModel::square() const
{
    const auto* view = qobject_cast<const QWidget*>(QObject::parent());
    const qreal ratio = view ? view->devicePixelRatioF() : 1.0;
    // The physical size is the logical side times the ratio: 128 at a ratio of 1.5 gives 192×192
    // pixels. Painting still uses logical coordinates from 0 to 128.
    QPixmap pixmap(QSize(thumbnail_size, thumbnail_size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QSize IconViewProxyModel::item_size() const
{
    // The square, with room below it for the tick and the name.
    const auto* view = qobject_cast<const QWidget*>(QObject::parent());
    const int line = view ? view->fontMetrics().height() : 16;
    // With a side of 128 and a 16-pixel line, the cell is 148 wide and 128+20+16+6 = 170 high.
    return QSize(thumbnail_size + 20, thumbnail_size + 20 + line + 6);
}

QString IconViewProxyModel::file_tooltip(const QModelIndex& source) const
{
    // Only data() calls this, and only after it has checked that the source is a file of a
    // VTreeModel, so tree is not null here.
    const auto* tree = qobject_cast<const VTreeModel*>(sourceModel());
    // A cached entry returns at once, so the head of a file is read at most once per node until
    // the cache is emptied.
    const auto cached = tooltips.constFind(source.internalPointer());
    if (cached != tooltips.constEnd())
        return *cached;

    // The colon is the language's: French puts a no-break space before it.
    auto line = [](const char* label, const QString& value) {
        const QString word = QCoreApplication::translate("LibTidewhistle", label);
        // The value is inserted as given, so each caller escapes it first.
        return QStringLiteral("<tr><td><b>%1 </b></td><td>%2</td></tr>")
            .arg(QCoreApplication::translate("LibTidewhistle", "%1:", "a label before its value").arg(word), value);
    };
    const QString path = tree->tw_path(source);
    const VFile file(path);
    // Every text that comes from the card is escaped.
    QString text = QStringLiteral("<table>")
        + line(QT_TRANSLATE_NOOP("LibTidewhistle", "File"), shown_file_name(file.fat_filename()).toHtmlEscaped())
        + line(QT_TRANSLATE_NOOP("LibTidewhistle", "Size"), file.str_size().toHtmlEscaped());
    // The date row is left out when the file's modification time cannot be read.
    const QDateTime date = QFileInfo(path).lastModified();
    if (!date.isNull())
        text += line(QT_TRANSLATE_NOOP("LibTidewhistle", "Date"),
                     QLocale().toString(date, QLocale::ShortFormat).toHtmlEscaped());
    if (file.is_picture_file()) {
        // Only the first tooltip_head_bytes (256 KiB) go to the reader. The camera and the
        // dimensions are shown only when the format keeps them within that head.
        QByteArray head = file.head(tooltip_head_bytes);
        QBuffer buffer(&head);
        if (!head.isEmpty() && buffer.open(QIODevice::ReadOnly)) {
            // Most raw files are TIFF files underneath, which the TIFF reader
            // would take: the raw reader, which knows the camera, goes first.
            std::unique_ptr<QImageReader> reader;
            // is_raw_file is given the upper-case extension as a Latin-1 C string.
            if (is_raw_file(file.extension().toUpper().toLatin1().constData())) {
                reader = std::make_unique<QImageReader>(&buffer, QByteArray("raw"));
                // When the raw reader cannot read the head, the auto-detecting reader below is
                // tried instead.
                if (!reader->canRead())
                    reader.reset();
                // This rewinds the buffer after the raw probe, so the next reader starts at byte
                // 0.
                buffer.seek(0);
            }
            if (!reader)
                reader = std::make_unique<QImageReader>(&buffer);
            if (reader->canRead()) {
                // The camera row appears only when a maker is given, and the model is appended
                // even if it is empty.
                const QString maker = reader->text(QStringLiteral("maker"));
                if (!maker.isEmpty())
                    text += line(QT_TRANSLATE_NOOP("LibTidewhistle", "Camera"),
                                 (maker + QLatin1Char(' ') + reader->text(QStringLiteral("model"))).toHtmlEscaped());
                // Both sides must be known; a format that cannot tell the size gives an invalid
                // size and no row. The numbers need no escaping.
                const QSize size = reader->size();
                if (size.width() >= 0 && size.height() >= 0)
                    text += line(QT_TRANSLATE_NOOP("LibTidewhistle", "Dimensions"),
                                 QStringLiteral("%1&nbsp;&times;&nbsp;%2").arg(size.width()).arg(size.height()));
            }
        }
    }
    // A cut file and an incomplete file each add their own italic row spanning both columns, and
    // both rows can appear.
    if (file.is_cut())
        text += QStringLiteral("<tr><td colspan=\"2\"><i>%1</i></td></tr>")
                    .arg(QCoreApplication::translate("LibTidewhistle", "Truncated at %1: nothing on the card tells where this file ends.")
                             .arg(LibTidewhistle::str_size(qint64(file.size())).toHtmlEscaped()));
    if (file.is_incomplete())
        text += QStringLiteral("<tr><td colspan=\"2\"><i>%1</i></td></tr>")
                    .arg(QCoreApplication::translate("LibTidewhistle", "Incomplete: the card holds only %1 of this file")
                             .arg(LibTidewhistle::str_file_size(qint64(file.size())).toHtmlEscaped()));
    text += QStringLiteral("</table>");
    tooltips.insert(source.internalPointer(), text);
    return text;
}

QVariant IconViewProxyModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const auto* tree = qobject_cast<const VTreeModel*>(sourceModel());
    if (role == Qt::ToolTipRole) {
        // Every column of a row gets the tool tip of its file column. An entry that is not a file
        // gets the base model's tool tip.
        const QModelIndex source = mapToSource(index).siblingAtColumn(VTreeModel::FileColumn);
        if (tree && tree->is_file(source))
            return file_tooltip(source);
        return QSortFilterProxyModel::data(index, role);
    }
    if (role == Qt::SizeHintRole)
        return item_size();

    // With show_thumbnails off, VIconFilterProxyModel::data is skipped, so no thumbnail or
    // thumbnail state replaces the source's own decoration.
    QVariant value = show_thumbnails ? VIconFilterProxyModel::data(index, role) : QSortFilterProxyModel::data(index, role);
    // A thumbnail state is painted as framed text on a white square, whichever role returned it.
    if (value.canConvert<VThumbnailType>() && value.userType() == qMetaTypeId<VThumbnailType>()) {
        QPixmap pixmap = square();
        pixmap.fill(Qt::white);
        QPainter painter(&pixmap);
        const bool painted = paint_model_item(&painter, QRect(0, 0, thumbnail_size, thumbnail_size),
                                              value.value<VThumbnailType>());
        painter.end();
        // paint_model_item returns false for a rendered thumbnail, and then there is no value at
        // all.
        return painted ? QVariant(QIcon(pixmap)) : QVariant();
    }
    if (role == Qt::DecorationRole && value.userType() == QMetaType::QIcon) {
        QPixmap pixmap = square();
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // The icon is centred in a transparent square, so icons of any size fill cells of the same
        // size. painter.end() comes before the square is copied into a QIcon.
        value.value<QIcon>().paint(&painter, QRect(0, 0, thumbnail_size, thumbnail_size), Qt::AlignCenter,
                                   QIcon::Normal, QIcon::Off);
        painter.end();
        return QIcon(pixmap);
    }
    return value;
}
