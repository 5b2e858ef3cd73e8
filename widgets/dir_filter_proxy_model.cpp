/*
 * Proxies a VTreeModel so that only folder rows and only the file-name column show.
 */
#include "widgets/dir_filter_proxy_model.h"

#include "widgets/list_view.h"
#include "widgets/tree_model.h"

#include <QAbstractItemView>

VDirFilterProxyModel::VDirFilterProxyModel(QAbstractItemView* view) : QSortFilterProxyModel(view)
{
    VListView(view).set_model(this);
}

bool VDirFilterProxyModel::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const
{
    const auto* tree = qobject_cast<const VTreeModel*>(sourceModel());
    // A source of any other type hides every row; a child row is reached only through an accepted
    // parent row.
    return tree && tree->is_folder(tree->index(source_row, VTreeModel::FileColumn, source_parent));
}

bool VDirFilterProxyModel::filterAcceptsColumn(int source_column, const QModelIndex&) const
{
    return source_column == VTreeModel::FileColumn;
}
