/*
 * Fills a list model with eight cluster sizes, from 512 bytes doubling up to 64 KB, and maps
 * between a row and its byte count to select and read the widget's choice.
 */
#include "widgets/cluster_size_model.h"

#include "library/lib_tidewhistle.h"
#include "widgets/list_view.h"

VClusterSizeModel::VClusterSizeModel(QWidget* widget) : QStandardItemModel(widget), widget(widget)
{
    for (int row = 0; row < row_count; ++row) {
        qint64 bytes = calc_size(row);
        // Shown in steps of 1000 like every size: 65,536 bytes read 64 KB.
        if (bytes > 1024)
            bytes = bytes / 1024 * 1000;
        appendRow(new QStandardItem(LibTidewhistle::str_size(bytes)));
    }
    VListView(widget).set_model(this);
}

unsigned VClusterSizeModel::calc_size(int row) const
{
    // Rows out of range, including -1 for no selection, give 0; row 7 gives 65,536.
    return row < 0 || row >= row_count ? 0 : 512u << row;
}

int VClusterSizeModel::calc_index(unsigned size) const
{
    for (int row = 0; row < row_count; ++row) {
        if (calc_size(row) == size)
            return row;
    }
    return 1;
}

void VClusterSizeModel::select(unsigned size) const
{
    VListView(widget).select(calc_index(size));
}

unsigned VClusterSizeModel::selected() const
{
    return calc_size(VListView(widget).selected());
}
