#pragma once
// The cluster sizes an advanced recovery offers, 512 bytes to 64 KB, one row
// per power of two, installed on a combo box (which owns the model).

#include <QStandardItemModel>
#include <QWidget>

class VClusterSizeModel : public QStandardItemModel {
    Q_OBJECT

public:
    static constexpr int row_count = 8;

    // Builds the rows and installs itself on `widget`, selecting nothing.
    explicit VClusterSizeModel(QWidget* widget);

    // Bytes of a row: 512 shifted left by the row.
    unsigned calc_size(int row) const;
    // The row of a cluster size; any size that is no row's gives the 1 KB row.
    int calc_index(unsigned size) const;
    void select(unsigned size) const;
    // The selected row's bytes, 0 when nothing is selected.
    unsigned selected() const;

private:
    QWidget* widget;
};
