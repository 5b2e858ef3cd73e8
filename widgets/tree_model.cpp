/*
 * Maps the library's tree of dir_t nodes onto a two-column item model. Each index carries its node
 * as its internal pointer. The root node is the single top-level row, and every other node's row
 * is the row number stored on it. Ticks live in each node's check_state: setData ticks one node,
 * update_children_checked pushes the state down, and update_parents_checked recomputes the folders
 * above, each emitting dataChanged for the cells that changed. Thumbnails are read from the cache
 * and announced through file_thumbnailed, and rebuilds of the tree are forwarded as model resets.
 */
#include "widgets/tree_model.h"

#include "engine/fat/dir_node.h"
#include "engine/io/drive.h"
#include "library/dir_icon.h"
#include "library/file_names.h"
#include "library/lib_tidewhistle.h"
#include "library/tree_reset.h"
#include "library/tw_file_engine.h"
#include "library/vfile.h"
#include "widgets/list_view.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QSize>

VTreeModel::VTreeModel(QAbstractItemView* view) : QAbstractItemModel(view)
{
    // A temporary VListView over the view attaches this model to it.
    if (view)
        VListView(view).set_model(this);
    // Thumbnail notices are connected only when the library exists.
    if (LibTidewhistle* lib = LibTidewhistle::lib)
        connect(lib, &LibTidewhistle::file_thumbnailed, this, &VTreeModel::file_thumbnailed);
    // The tree's reset notices bracket each rebuild, so views drop their indexes, which hold node
    // pointers, before the tree changes.
    connect(&tree_reset_notifier(), &TreeResetNotifier::about_to_reset, this, &VTreeModel::beginResetModel);
    connect(&tree_reset_notifier(), &TreeResetNotifier::reset_done, this, &VTreeModel::endResetModel);
}

dir_t* VTreeModel::node(const QModelIndex& index)
{
    return index.isValid() ? static_cast<dir_t*>(index.internalPointer()) : nullptr;
}

QModelIndex VTreeModel::index_of(const dir_t* entry, int column) const
{
    if (!entry)
        return QModelIndex();
    // The library numbers every node when it adds it; the root is our row 0.
    const int row = entry == tree_root() ? 0 : entry->row;
    // A negative stored row yields an invalid index.
    return row < 0 ? QModelIndex() : createIndex(row, column, const_cast<dir_t*>(entry));
}

QModelIndex VTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex checks row and column against rowCount and columnCount, so at the top only row 0
    // passes.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    if (!parent.isValid())
        return createIndex(row, column, tree_root());
    // A child the node cannot supply for that row gives an invalid index.
    dir_t* child = node(parent)->child(static_cast<std::size_t>(row));
    return child ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex VTreeModel::parent(const QModelIndex& child) const
{
    const dir_t* entry = node(child);
    if (!entry || entry == tree_root())
        return QModelIndex();
    return index_of(entry->parent);
}

int VTreeModel::rowCount(const QModelIndex& parent) const
{
    // The invisible top holds exactly one row, the drive.
    if (!parent.isValid())
        return 1;
    // Only the first column has children.
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(node(parent)->child_count());
}

int VTreeModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant VTreeModel::data(const QModelIndex& index, int role) const
{
    const dir_t* entry = node(index);
    if (!entry || index.column() > ThumbnailColumn)
        return QVariant();
    const bool drive = entry == tree_root();
    if (index.column() == FileColumn) {
        switch (role) {
        case Qt::DisplayRole:
            // The drive row shows the current drive's name and icon from the library; without a
            // library it falls back to the node's own name and icon.
            return drive && LibTidewhistle::lib ? LibTidewhistle::lib->get_current_drive().nice_name()
                                                : shown_file_name(dir_display_name(entry));
        case Qt::DecorationRole:
            return drive && LibTidewhistle::lib ? LibTidewhistle::lib->get_current_drive().icon() : dir_icon(entry);
        case Qt::CheckStateRole:
            // check_state is atomic and stores a Qt::CheckState value directly.
            return static_cast<Qt::CheckState>(entry->check_state.load());
        default:
            return QVariant();
        }
    }
    if (drive)
        return QVariant();
    if (role == Qt::DisplayRole)
        return cached_thumbnail(entry);
    // Files ask for a 400 by 400 thumbnail cell; folders leave their size to the view.
    if (role == Qt::SizeHintRole && is_file_entry(entry))
        return QSize(400, 400);
    return QVariant();
}

bool VTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    dir_t* entry = node(index);
    if (!entry || role != Qt::CheckStateRole || index.column() != FileColumn)
        return false;
    const int state = value.toInt();
    // Setting the same state again changes nothing and reports false.
    if (state == entry->check_state.load())
        return false;
    // Any state other than Checked, PartiallyChecked included, counts as unticked here.
    set_checked(index, state == Qt::Checked);
    // The order matters: the node first, then its contents copy its state, then the folders above
    // are recomputed from those updated children.
    if (is_dir_entry(entry))
        update_children_checked(index);
    if (entry != tree_root())
        update_parents_checked(index);
    return true;
}

QVariant VTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == FileColumn)
        return QCoreApplication::translate("LibTidewhistle", "File");
    if (section == ThumbnailColumn)
        return QCoreApplication::translate("LibTidewhistle", "Thumbnail");
    return QVariant();
}

Qt::ItemFlags VTreeModel::flags(const QModelIndex& index) const
{
    const dir_t* entry = node(index);
    if (!entry)
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == FileColumn)
        result |= Qt::ItemIsUserCheckable;
    // Every row but the drive can be dragged.
    if (entry != tree_root())
        result |= Qt::ItemIsDragEnabled;
    return result;
}

QModelIndex VTreeModel::drive_dir() const
{
    return index(0, FileColumn);
}

QModelIndex VTreeModel::recovery_dir() const
{
    const dir_t* found = recovered_files_dir();
    // Only a recovered-files folder lying directly under the drive counts.
    return found && found->parent == tree_root() ? index_of(found) : QModelIndex();
}

bool VTreeModel::is_file(const QModelIndex& index) const
{
    const dir_t* entry = node(index);
    return entry && is_file_entry(entry);
}

bool VTreeModel::is_folder(const QModelIndex& index) const
{
    const dir_t* entry = node(index);
    return entry && is_dir_entry(entry);
}

bool VTreeModel::is_hidden(const QModelIndex& index) const
{
    const dir_t* entry = node(index);
    return entry && entry->hidden.load() != 0;
}

QImage VTreeModel::thumbnail(const QModelIndex& index) const
{
    const dir_t* entry = node(index);
    return entry ? cached_thumbnail(entry) : QImage();
}

VThumbnailType VTreeModel::thumbtype(const QModelIndex& index) const
{
    const dir_t* entry = node(index);
    if (!entry || !metadatas)
        return RenderFailed;
    return metadatas->thumbtype(entry);
}

QString VTreeModel::tw_path(const QModelIndex& index) const
{
    const dir_t* entry = node(index);
    return entry ? tw_path_of(entry) : QString();
}

QModelIndex VTreeModel::index(const QString& path) const
{
    // Only tree paths name rows; node names are private copies.
    if (!is_root_path(path))
        return QModelIndex();
    const std::shared_ptr<dir_t> entry = resolve_tw_name(path);
    return index_of(entry.get());
}

void VTreeModel::set_checked(const QModelIndex& index, bool ticked)
{
    // Ticks live on the file column, whichever column the index names.
    const QModelIndex cell = index.siblingAtColumn(FileColumn);
    if (set_node_checked(node(cell), ticked))
        emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

void VTreeModel::update_children_checked(const QModelIndex& index)
{
    const dir_t* folder = node(index);
    if (!folder)
        return;
    // Children take the folder's own state.
    const int state = folder->check_state.load();
    const std::vector<dir_t*> children = folder->children();
    // One change signal per folder for the run of rows that changed: a
    // folder of 20,000 files is ticked at once, not row by row.
    int first = -1, last = -1;
    for (std::size_t row = 0; row < children.size(); ++row) {
        dir_t* child = children[row];
        // A child already in that state is skipped together with its whole subtree.
        if (child->check_state.load() == state)
            continue;
        if (set_node_checked(child, state == Qt::Checked)) {
            // One span from the first changed row to the last. For example, if rows 2 and 7
            // change, one signal covers rows 2 to 7, the unchanged rows between included.
            first = first < 0 ? int(row) : first;
            last = int(row);
        }
        // Subfolders recurse even when set_node_checked reported no change for them.
        if (is_dir_entry(child))
            update_children_checked(createIndex(int(row), FileColumn, child));
    }
    if (first >= 0)
        emit dataChanged(createIndex(first, FileColumn, children[first]), createIndex(last, FileColumn, children[last]),
                         {Qt::CheckStateRole});
}

void VTreeModel::update_parents_checked(const QModelIndex& index)
{
    // Walks up to the drive. Each folder recomputes its state from its children, and a signal goes
    // out only where the state moved.
    for (QModelIndex up = parent(index); up.isValid(); up = parent(up)) {
        dir_t* folder = node(up);
        const int before = folder->check_state.load();
        folder->update_checked_from_children();
        if (folder->check_state.load() != before)
            emit dataChanged(up, up, {Qt::CheckStateRole});
    }
}

void VTreeModel::check_all(bool ticked)
{
    const QModelIndex drive = drive_dir();
    // The drive is ticked first, so that update_children_checked spreads its state through the
    // whole tree.
    set_checked(drive, ticked);
    update_children_checked(drive);
}

void VTreeModel::file_thumbnailed(QString file_arg, QImage)
{
    // Paths that are not tree paths, or that no longer resolve, are ignored.
    const QModelIndex entry = index(file_arg);
    if (!entry.isValid())
        return;
    if (is_hidden(entry)) {
        // A worker hid a picture that failed: its row leaves the views that
        // hide such files, and the folders above it follow its untick. A
        // folder already unticked stays so, and nothing above it changes: a
        // folder of thousands of failed pictures is not looked through again
        // for each of them.
        const dir_t* folder = node(entry)->parent;
        if (!folder || folder->check_state.load() != Qt::Unchecked)
            update_parents_checked(entry);
        // Both columns of the hidden row change: its tick and its thumbnail.
        emit dataChanged(entry, entry.siblingAtColumn(ThumbnailColumn));
        return;
    }
    const QModelIndex cell = entry.siblingAtColumn(ThumbnailColumn);
    emit dataChanged(cell, cell);
}
