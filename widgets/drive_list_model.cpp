/*
 * Backs a drive picker with a three-column table model over a VDriveList, either fetched through
 * list_drives with the three filters or taken as given. Both constructors end by installing the
 * model on its parent view through VListView and selecting the list's first_analyzable row. The
 * parent is read again each time the model selects or reports a selection, so the view must stay
 * the model's parent. Display text adapts to that parent: in a combo box the drive column also
 * carries the file system and size. Appending with << inserts a row and selects it.
 */
#include "widgets/drive_list_model.h"

#include "library/drive_lists.h"
#include "library/lib_tidewhistle.h"
#include "widgets/list_view.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

VDriveListModel::VDriveListModel(QObject* view, bool physical, bool ejectable_only, bool analyzable_only)
    : QAbstractTableModel(view), list(list_drives(physical, ejectable_only, analyzable_only))
{
    // Runs only after the initializer list has filled list, because it selects a row of it.
    install();
}

VDriveListModel::VDriveListModel(QObject* view, const VDriveList& drives) : QAbstractTableModel(view), list(drives)
{
    install();
}

void VDriveListModel::install()
{
    const VListView view(QObject::parent());
    view.set_model(this);
    view.select(list.first_analyzable());
}

int VDriveListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has rows, and any valid parent reports zero, so views
    // never descend.
    return parent.isValid() ? 0 : static_cast<int>(list.size());
}

int VDriveListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant VDriveListModel::data(const QModelIndex& index, int role) const
{
    // Rejects indexes of another model and rows or columns past the end before list.at() is
    // reached.
    if (!index.isValid() || index.model() != this || index.row() >= list.size() || index.column() >= ColumnCount)
        return {};
    const VDrive& drive = list.at(index.row());
    switch (role) {
    case Qt::TextAlignmentRole:
        // Every cell, in every column, is centred.
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::DecorationRole:
        // Only the drive column has an icon; a null icon is not returned, so the cell gets no
        // decoration at all.
        if (index.column() == DriveColumn) {
            const QIcon icon = drive.icon();
            if (!icon.isNull())
                return icon;
        }
        return {};
    case Qt::ToolTipRole:
        return tool_tip(drive);
    case Qt::DisplayRole: {
        // A combo box shows the first column only: the others follow in it.
        const bool one_line = qobject_cast<QComboBox*>(QObject::parent()) != nullptr;
        // Computed up front because the size column and both one-line forms need it.
        const QString size = LibTidewhistle::str_size(drive.size);
        switch (index.column()) {
        case DriveColumn:
            // For a drive whose nice name is N on FAT32, a combo box shows "N FAT32 <size>", while
            // a table shows just "N".
            return one_line ? drive.nice_name() + QLatin1Char(' ') + drive.file_system + QLatin1Char(' ') + size
                            : drive.nice_name();
        case FileSystemColumn:
            return one_line ? drive.file_system + QLatin1Char(' ') + size : drive.file_system;
        default:
            // SizeColumn lands here; columns past ColumnCount were already turned away by the
            // guard above.
            return size;
        }
    }
    default:
        return {};
    }
}

QVariant VDriveListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display labels exist; the model gives vertical headers nothing.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case DriveColumn:
        return QCoreApplication::translate("LibTidewhistle", "Drive");
    case FileSystemColumn:
        return QCoreApplication::translate("LibTidewhistle", "File System");
    case SizeColumn:
        return QCoreApplication::translate("LibTidewhistle", "Size");
    default:
        return {};
    }
}

int VDriveListModel::type(const QModelIndex& index) const
{
    // A bad or foreign index becomes row -1, which drive() turns into a default VDrive whose kind
    // is returned.
    return drive(index.isValid() && index.model() == this ? index.row() : -1).kind;
}

VDrive VDriveListModel::drive(int row) const
{
    return row >= 0 && row < list.size() ? list.at(row) : VDrive();
}

int VDriveListModel::row_of(const VDrive& drive) const
{
    // Matches on kind and name only, so a drive whose size or mount point changed is still found;
    // with duplicates the first one wins.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).kind == drive.kind && list.at(i).name == drive.name)
            return static_cast<int>(i);
    return -1;
}

VDrive VDriveListModel::selected() const
{
    // Any row outside the list, including none selected, yields a default VDrive through drive().
    return drive(VListView(QObject::parent()).selected());
}

VDriveListModel& VDriveListModel::operator<<(const VDrive& drive)
{
    // The new row's number is the count before the append; begin/endInsertRows must wrap the
    // append so attached views learn of the row.
    const int row = rowCount();
    beginInsertRows(QModelIndex(), row, row);
    list.append(drive);
    endInsertRows();
    // Selects only after endInsertRows, when the view already knows the new last row.
    VListView(QObject::parent()).select(rowCount() - 1);
    return *this;
}

QString VDriveListModel::tool_tip(const VDrive& drive)
{
    // A default drive gets no tool tip.
    if (drive.kind == VDrive::NoDrive)
        return {};
    // Names, paths and file-system texts come from the card or the user:
    // escaped, so that markup in them shows as written.
    QStringList lines{QStringLiteral("<b>%1</b>").arg(drive.nice_name().toHtmlEscaped())};
    // Only the value is escaped; the translated label around it is used as written.
    auto add = [&lines](const QString& label, const QString& value) {
        lines.append(label.arg(value.toHtmlEscaped()));
    };
    if (drive.kind == VDrive::ImageDrive) {
        add(QCoreApplication::translate("LibTidewhistle", "Card image file: %1"), drive.name);
    } else {
        // A device is shown by its node under /dev, e.g. name sdb gives /dev/sdb.
        add(QCoreApplication::translate("LibTidewhistle", "Device: %1"), QStringLiteral("/dev/") + drive.name);
        lines.append(drive.ejectable ? QCoreApplication::translate("LibTidewhistle", "Removable medium")
                                     : QCoreApplication::translate("LibTidewhistle", "Fixed disk"));
        if (!drive.mount_point.isEmpty())
            add(QCoreApplication::translate("LibTidewhistle", "Mounted at: %1"), drive.mount_point);
    }
    add(QCoreApplication::translate("LibTidewhistle", "File system: %1"),
        drive.file_system.isEmpty() ? QCoreApplication::translate("LibTidewhistle", "none reported")
                                    : drive.file_system);
    // The size appears twice: in its short form and as an exact byte count.
    lines.append(QCoreApplication::translate("LibTidewhistle", "Size: %1 (%2)")
                     .arg(LibTidewhistle::str_size(drive.size), LibTidewhistle::str_bytes(drive.size)));
    // Joined with <br>, which Qt's rich-text tool tips render as line breaks.
    return lines.join(QStringLiteral("<br>"));
}
