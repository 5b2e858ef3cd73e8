#pragma once
// The FAT types an advanced recovery offers, installed on a combo box (which
// owns the model). A row's number is the engine's FAT type.

#include <QStandardItemModel>
#include <QWidget>

class VFatTypeModel : public QStandardItemModel {
    Q_OBJECT

public:
    enum FatType { None = -1, FAT12 = 0, FAT16 = 1, FAT32 = 2 };

    // Builds the rows and installs itself on `widget`, selecting nothing.
    explicit VFatTypeModel(QWidget* widget);

    // -1 selects none.
    void select(FatType type) const;
    // FAT16 for cards up to 2,048,000,000 bytes, FAT32 above.
    void select_default(qint64 card_bytes) const;
    FatType selected() const;

private:
    QWidget* widget;
};
