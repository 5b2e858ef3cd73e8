#pragma once
// How every list model of the interface installs itself on its widget, an
// item view or a combo box, selects a row and reads the selected row,
// whichever of the two the widget is. A value that owns nothing.

#include <QObject>

class QAbstractItemModel;

class VListView {
public:
    explicit VListView(QObject* widget) : widget(widget) {}

    // Installs the model. An item view's previous model and selection model
    // are deleted (a view deletes neither itself); a combo box deletes a
    // previous model it owns. Either way nothing may keep a pointer to the
    // model replaced. Nothing is selected afterwards: a combo box's own
    // choice of row 0 is undone.
    void set_model(QAbstractItemModel* model) const;
    // Selects a whole row; -1 selects nothing.
    void select(int row) const;
    // The selected row, -1 for none.
    int selected() const;

private:
    QObject* widget;
};
