/*
 * Fills a combo box with the standard card sizes plus a "Custom size" row, and converts between
 * rows and sizes in units. calc_index finds the standard size nearest a request but keeps it only
 * on an exact match. select stores the request as the custom size first, so selected returns it
 * when the custom row is chosen.
 */
#include "widgets/drive_size_model.h"

#include "engine/fat/standard_sizes.h"
#include "library/lib_tidewhistle.h"
#include "widgets/list_view.h"

#include <QCoreApplication>

#include <cstdlib>

VDriveSizeModel::VDriveSizeModel(QWidget* widget) : QStandardItemModel(widget), widget(widget)
{
    for (int row = 0; row < STANDARD_SIZE_COUNT; ++row) {
        // 64-bit: the large cards have more bytes than 32 bits hold.
        qint64 bytes = get_size_by_index(row);
        // Sizes above one unit are relabelled by scaling 1024 down to 1000, e.g. 2,048,000 bytes
        // is shown as 2,000,000.
        if (bytes > SIZE_UNIT)
            bytes = bytes / 1024 * 1000;
        appendRow(new QStandardItem(LibTidewhistle::str_size(bytes)));
    }
    appendRow(new QStandardItem(QCoreApplication::translate("LibTidewhistle", "Custom size")));
    VListView(widget).set_model(this);
}

int VDriveSizeModel::calc_index(unsigned size) const
{
    const qint64 target = qint64(size) * SIZE_UNIT;
    int best = 0;
    qint64 best_distance = std::llabs(target - get_size_by_index(0));
    for (int row = 1; row < STANDARD_SIZE_COUNT; ++row) {
        const qint64 distance = std::llabs(target - get_size_by_index(row));
        // Only a strictly smaller distance replaces the best, so a tie keeps the earlier row.
        if (distance < best_distance) {
            best = row;
            best_distance = distance;
        }
    }
    // The nearest row counts only if it equals size exactly in units; one unit off gives
    // custom_row.
    return get_size_by_index(best) / SIZE_UNIT == qint64(size) ? best : custom_row;
}

void VDriveSizeModel::select(unsigned size)
{
    custom_size = size;
    VListView(widget).select(calc_index(size));
}

unsigned VDriveSizeModel::selected() const
{
    const int row = VListView(widget).selected();
    if (row < 0 || row >= rowCount())
        return unsigned(-1);
    if (row == custom_row)
        return custom_size;
    return unsigned(get_size_by_index(row) / SIZE_UNIT);
}
