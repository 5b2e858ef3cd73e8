#pragma once
// The card sizes an advanced recovery offers: the 21 standard sizes and a
// "Custom size" row, installed on a combo box (which owns the model).
// Sizes are counted in units of 1,024,000 bytes, as the engine counts them.

#include <QStandardItemModel>
#include <QWidget>

class VDriveSizeModel : public QStandardItemModel {
    Q_OBJECT

public:
    static constexpr int custom_row = 21;

    // Builds the rows and installs itself on `widget`, selecting nothing.
    explicit VDriveSizeModel(QWidget* widget);

    // The row of the standard size of `size` units, else the custom row.
    int calc_index(unsigned size) const;
    // Keeps `size` as the custom size and selects its row.
    void select(unsigned size);
    // The selected row's size in units; the custom size on the custom row;
    // all bits set when nothing is selected.
    unsigned selected() const;

private:
    QWidget* widget;
    unsigned custom_size = 0;
};
