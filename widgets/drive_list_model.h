#pragma once
// The drives offered to the user, one row each: name, file system, size,
// with the drive's icon and a tool tip. The model installs itself on the
// view it is built for (an item view or a combo box, which owns it) and
// selects the drive a recovery would pick first: the first removable FAT
// drive, else the first removable drive without a file system, else none.

#include "engine/io/drive.h"

#include <QAbstractTableModel>

class VDriveListModel : public QAbstractTableModel {
public:
    enum Column { DriveColumn = 0, FileSystemColumn = 1, SizeColumn = 2, ColumnCount = 3 };

    // Lists the drives through the library's drive lists (the machine's, or
    // the source set there) with the two filters.
    VDriveListModel(QObject* view, bool physical, bool ejectable_only, bool analyzable_only);
    // Shows `drives` as they are.
    VDriveListModel(QObject* view, const VDriveList& drives);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The kind of the drive in the index's row; NoDrive for a bad index.
    int type(const QModelIndex& index) const;
    // The drive of a row; an empty drive for a bad row.
    VDrive drive(int row) const;
    const VDriveList& drives() const { return list; }
    // The row of the drive with that kind and name, -1 when not listed.
    int row_of(const VDrive& drive) const;
    // The drive selected in the view; an empty drive when none is.
    VDrive selected() const;

    // Appends a drive and selects it.
    VDriveListModel& operator<<(const VDrive& drive);

    // The rich-text tool tip of a drive; names and paths are escaped.
    static QString tool_tip(const VDrive& drive);

private:
    void install();

    VDriveList list;
};
