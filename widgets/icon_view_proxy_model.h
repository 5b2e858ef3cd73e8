#pragma once
// What the results page's icon view shows of each entry: a square of the
// chosen size holding the thumbnail, the type or folder icon, or the framed
// state of a thumbnail still to come; and for a file a tool tip with its
// name, size, date, camera and dimensions. The tool tip reads only the head
// of the file, once per entry.

#include "widgets/icon_filter_proxy_model.h"

#include <QHash>

class QAbstractItemView;

class IconViewProxyModel : public VIconFilterProxyModel {
    Q_OBJECT

public:
    // The view becomes the parent and shows the proxy.
    explicit IconViewProxyModel(QAbstractItemView* view);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void setSourceModel(QAbstractItemModel* model) override;

    // Bytes of a file read for its tool tip.
    static constexpr qint64 tooltip_head_bytes = 256 * 1024;

    // Thumbnails were rendered during the recovery.
    bool show_thumbnails = false;
    // Side of the square drawn for each entry.
    int thumbnail_size = 128;
    // The cell of one entry: the square with a margin, the tick and the name below.
    QSize item_size() const;

private:
    QString file_tooltip(const QModelIndex& source) const;
    QPixmap square() const;

    mutable QHash<const void*, QString> tooltips;
};
