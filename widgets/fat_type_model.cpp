/*
 * Lists FAT12, FAT16 and FAT32 in that order, so a row number equals the type value, which the
 * static_assert ties to the engine's constants. Selection goes through VListView on the stored
 * widget.
 */
#include "widgets/fat_type_model.h"

#include "engine/fat/fat_type.h"
#include "widgets/list_view.h"

static_assert(int(VFatTypeModel::FAT12) == int(FAT12) && int(VFatTypeModel::FAT16) == int(FAT16)
                  && int(VFatTypeModel::FAT32) == int(FAT32),
              "a row's number is the engine's FAT type");

VFatTypeModel::VFatTypeModel(QWidget* widget) : QStandardItemModel(widget), widget(widget)
{
    for (int bits : {12, 16, 32})
        appendRow(new QStandardItem(QStringLiteral("FAT%1").arg(bits)));
    VListView(widget).set_model(this);
}

void VFatTypeModel::select(FatType type) const
{
    VListView(widget).select(type);
}

void VFatTypeModel::select_default(qint64 card_bytes) const
{
    // The bound is exclusive: a card of exactly 2,048,000,000 bytes still gets FAT16.
    select(card_bytes > 2048000000 ? FAT32 : FAT16);
}

VFatTypeModel::FatType VFatTypeModel::selected() const
{
    const int row = VListView(widget).selected();
    return row >= FAT12 && row <= FAT32 ? FatType(row) : None;
}
