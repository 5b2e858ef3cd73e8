/*
 * A filtering proxy over VTreeModel for the icon view: it drops hidden rows and swaps each entry's
 * decoration for a thumbnail, a VThumbnailType marker or the source's own icon. It listens to the
 * source's dataChanged and turns thumbnail-column updates into decoration updates of the name
 * column, limited to the folder a list-view parent shows. set_walked_folder marks the folder whose
 * unrendered files may fall back to their type icon. paint_model_item draws framed text for the
 * three marker types and returns false for any other.
 */
#include "widgets/icon_filter_proxy_model.h"

#include "library/lib_tidewhistle.h"
#include "library/vfile.h"
#include "widgets/tree_model.h"

#include <QCoreApplication>
#include <QIcon>
#include <QListView>
#include <QPainter>
#include <QPixmap>

namespace {

const VTreeModel* tree_of(const QAbstractItemModel* model)
{
    // Null for any other model, in which case the proxy accepts no rows and passes data through
    // unchanged.
    return qobject_cast<const VTreeModel*>(model);
}

} // namespace

void VIconFilterProxyModel::setSourceModel(QAbstractItemModel* model)
{
    // The old source is disconnected first, so a replaced model no longer triggers updates here.
    if (QAbstractItemModel* old = sourceModel())
        disconnect(old, &QAbstractItemModel::dataChanged, this, &VIconFilterProxyModel::data_changed);
    // The proxy's own handling (filtering a row hidden meanwhile) runs first.
    QSortFilterProxyModel::setSourceModel(model);
    if (model)
        connect(model, &QAbstractItemModel::dataChanged, this, &VIconFilterProxyModel::data_changed);
}

bool VIconFilterProxyModel::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const
{
    const VTreeModel* tree = tree_of(sourceModel());
    // Hidden state is read from the file column, whichever column is being filtered.
    return tree && !tree->is_hidden(tree->index(source_row, VTreeModel::FileColumn, source_parent));
}

void VIconFilterProxyModel::set_walked_folder(const QModelIndex& source_folder)
{
    walked = source_folder;
    // What now shows a type icon instead of "Rendering...".
    const QModelIndex shown = mapFromSource(source_folder);
    const int rows = rowCount(shown);
    // Nothing is emitted for an invalid or empty folder, and only column 0 is announced, for the
    // decoration role.
    if (source_folder.isValid() && rows > 0)
        emit dataChanged(index(0, 0, shown), index(rows - 1, 0, shown), {Qt::DecorationRole});
}

QVariant VIconFilterProxyModel::data(const QModelIndex& index, int role) const
{
    const VTreeModel* tree = tree_of(sourceModel());
    if (!index.isValid() || role != Qt::DecorationRole || !tree)
        return QSortFilterProxyModel::data(index, role);
    // Any column is mapped to the file column, where the tree keeps thumbnail state.
    const QModelIndex source = mapToSource(index).siblingAtColumn(VTreeModel::FileColumn);
    const VThumbnailType type = tree->thumbtype(source);
    if (type == Rendered) {
        const QImage image = tree->thumbnail(source);
        if (!image.isNull())
            return QIcon(QPixmap::fromImage(image));
        // Dropped from the cache since: as if not rendered.
    } else if (type == RenderFailed) {
        // A failed render is marked only for picture names; other files keep their normal icon.
        if (!is_picture_name(tree->data(source, Qt::DisplayRole).toString()))
            return QSortFilterProxyModel::data(index, role);
        return QVariant::fromValue(type);
    } else if (type == EmbeddedIgnored) {
        return QVariant::fromValue(type);
    }
    // Unrendered files of the walked folder, and rendered ones whose image is gone, show the
    // source's icon; everything else, folders included, gets the NotRendered marker.
    if (tree->is_file(source) && walked.isValid() && source.parent() == QModelIndex(walked))
        return QSortFilterProxyModel::data(index, role);
    return QVariant::fromValue(NotRendered);
}

void VIconFilterProxyModel::data_changed(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // The proxy forwards changes of the name column itself; a thumbnail
    // arrives in the thumbnail column, which the icon view does not show.
    if (!topLeft.isValid() || topLeft.column() != VTreeModel::ThumbnailColumn)
        return;
    Q_UNUSED(bottomRight);
    // Only the row of topLeft is mapped and refreshed.
    const QModelIndex mapped = mapFromSource(topLeft.siblingAtColumn(VTreeModel::FileColumn));
    if (!mapped.isValid())
        return;
    // When the parent is a list view, changes outside the folder it shows are dropped, since none
    // of its icons depend on them.
    if (const auto* view = qobject_cast<const QListView*>(QObject::parent()); view && view->rootIndex() != mapped.parent())
        return;
    emit dataChanged(mapped, mapped, {Qt::DecorationRole});
}

bool paint_model_item(QPainter* painter, const QRect& rect, VThumbnailType type)
{
    QString text;
    switch (type) {
    case NotRendered:
        text = QCoreApplication::translate("ResultPage", "Rendering...");
        break;
    case RenderFailed:
        text = QCoreApplication::translate("ResultPage", "Rendering failed");
        break;
    case EmbeddedIgnored:
        text = QCoreApplication::translate("ResultPage", "Embedded thumbnail ignored");
        break;
    default:
        return false;
    }
    // Leaves 6 pixels free at the right and bottom: a 100x100 rect at 0,0 gives a frame to 93,93,
    // with the text in 1..92.
    const QRect frame(rect.topLeft(), QPoint(rect.right() - 6, rect.bottom() - 6));
    const QRect inner = frame.adjusted(1, 1, -1, -1);
    painter->drawText(inner, Qt::AlignCenter | Qt::TextWordWrap, text);
    // Set after the text, so the text uses the caller's pen; the grey pen stays on the painter
    // after the call.
    painter->setPen(QColor(0xBE, 0xBE, 0xBE));
    painter->drawRect(frame);
    return true;
}
