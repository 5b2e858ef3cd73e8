/*
 * Works on a widget that is either an item view or a combo box, and qobject_cast chooses the
 * branch. Any other widget stops the program with qFatal.
 */
#include "widgets/list_view.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>

void VListView::set_model(QAbstractItemModel* model) const
{
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        // These are guarded pointers: if either object is destroyed while the new model is
        // installed, it becomes null and is not deleted.
        QPointer<QAbstractItemModel> old_model = view->model();
        QPointer<QItemSelectionModel> old_selection = view->selectionModel();
        view->setModel(model);
        // Installing the model already shown keeps the same selection model, and these checks then
        // delete nothing.
        if (old_selection && old_selection != view->selectionModel())
            delete old_selection;
        if (old_model && old_model != model)
            delete old_model;
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        combo->setModel(model);
        // The combo box's own choice of row 0 is undone.
        combo->setCurrentIndex(-1);
        return;
    }
    qFatal("VListView::set_model(unsupported widget)");
}

void VListView::select(int row) const
{
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        QItemSelectionModel* selection = view->selectionModel();
        QAbstractItemModel* model = view->model();
        if (!selection || !model)
            return;
        // Any row out of range, -1 included, clears the selection.
        if (row < 0 || row >= model->rowCount()) {
            selection->clearSelection();
            return;
        }
        if (auto* table = qobject_cast<QTableView*>(view)) {
            // A table selects the row by its own selection behaviour.
            table->selectRow(row);
            return;
        }
        // Other views select the top-level row through its column-0 index, using the Rows flag.
        selection->select(model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        combo->setCurrentIndex(row);
        return;
    }
    qFatal("VListView::select(unsupported widget)");
}

int VListView::selected() const
{
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
        const QItemSelectionModel* selection = view->selectionModel();
        if (!selection)
            return -1;
        const QModelIndexList indexes = selection->selection().indexes();
        // This is the row of the first selected index, which need not be the lowest selected row.
        return indexes.isEmpty() ? -1 : indexes.first().row();
    }
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentIndex();
    qFatal("VListView::selected(unsupported widget)");
}
