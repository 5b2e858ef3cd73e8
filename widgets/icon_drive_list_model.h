#pragma once
// The drive list with the card-image picture beside card image files.

#include "widgets/drive_list_model.h"

class IconDriveListModel : public VDriveListModel {
public:
    using VDriveListModel::VDriveListModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
