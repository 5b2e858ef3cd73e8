#pragma once
// The folder tree of the results page: the drive and its folders, the name
// column only.

#include <QSortFilterProxyModel>

class QAbstractItemView;

class VDirFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT

public:
    // The view becomes the parent and shows the proxy.
    explicit VDirFilterProxyModel(QAbstractItemView* view);

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;
    bool filterAcceptsColumn(int source_column, const QModelIndex& source_parent) const override;
};
