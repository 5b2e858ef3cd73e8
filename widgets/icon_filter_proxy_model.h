#pragma once
// The entries of one folder with their thumbnails: files hidden after a
// failed picture leave, and each entry's decoration becomes its thumbnail,
// its type icon, or the state of its thumbnail (a VThumbnailType) for the
// icon view's proxy to paint.
//
// Once the walk that renders the shown folder has ended, a file whose
// thumbnail is no longer cached (the cache keeps the latest 500) shows its
// type icon instead of a "Rendering..." that would never change; showing the
// folder again renders it again.

#include "library/thumbnail_cache.h"

#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>

class QPainter;
class QRect;

class VIconFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void setSourceModel(QAbstractItemModel* model) override;

    // The source folder whose rendering walk has ended (invalid: none).
    void set_walked_folder(const QModelIndex& source_folder);
    QModelIndex walked_folder() const { return walked; }

public slots:
    void data_changed(const QModelIndex& topLeft, const QModelIndex& bottomRight);

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    QPersistentModelIndex walked;
};

// Paints the state text of a thumbnail that is not there ("Rendering...",
// "Rendering failed", "Embedded thumbnail ignored") framed into the
// rectangle; false (nothing painted) for a rendered one.
bool paint_model_item(QPainter* painter, const QRect& rect, VThumbnailType type);
