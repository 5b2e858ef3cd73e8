#pragma once
// What the recovery found: the folders on the left, the chosen folder's
// entries as thumbnails or icons on the right, tick marks on every entry,
// "Select all" and "Unselect all", the count of ticked files and a slider for
// the thumbnail size. When the recovery rendered thumbnails, the shown
// folder's are rendered by a tree walk, one folder at a time; leaving the
// page waits for a running walk to stop. exec() returns false when the user
// asked for an advanced recovery, true otherwise (the wizard's status tells
// Next from Previous and Cancel).

#include "ui_result_page.h"
#include "wizard/tidewhistle_page.h"

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>

class VTreeModel;
class VDirFilterProxyModel;
class IconViewProxyModel;

class ResultPage : public TidewhistlePage {
    Q_OBJECT

public:
    ResultPage();

    // `recovery_stopped`: the recovery was stopped before the end of the
    // card, which the page says.
    bool exec(bool render_thumbnails, bool recover_fat, bool recovery_stopped = false);

    void previousButton_clicked() override;
    void nextButton_clicked() override;
    void cancelButton_clicked() override;
    void unexec() override;

    // Whether the library holds a recovery's results, which leaving the
    // recovery throws away.
    static bool results_held();
    // Asks before the results are thrown away, going back (Previous) or
    // ending the recovery (Cancel, Escape, closing the window); No is the
    // default. True when the user chose to discard them.
    static bool confirm_discard(bool going_back);

    // How long a folder chosen with the keys must stay chosen before its
    // thumbnails are walked: a held arrow key passes many folders.
    static constexpr int folder_settle_ms = 250;

    Ui::ResultPage ui;
    QPointer<VTreeModel> treemodel;
    QPointer<VDirFilterProxyModel> folder_model;
    QPointer<IconViewProxyModel> icon_model;
    // "tidewhistle:" path of the folder whose thumbnails wait for a walk.
    QString pending_folder;
    bool render_thumbnails = false;
    // No walk started by the page is running.
    bool visit_idle = true;
    bool recover_fat = false;
    bool advanced_recovery = false;
    // A button was clicked during a walk: the page ends when the walk has.
    bool leaving = false;
    // The results shown are those of a recovery stopped before the end of
    // the card; and those put aside for a rerun were.
    bool results_stopped = false;
    bool kept_stopped = false;

public slots:
    void on_selectallButton_clicked();
    void on_unselectallButton_clicked();
    void on_thumbnailSlider_valueChanged(int value);
    void on_folderView_clicked(QModelIndex index);
    void on_iconView_doubleClicked(QModelIndex index);

protected:
    // Return on a folder of the icon view opens it, as a double click does,
    // rather than pressing Next.
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    void treemodel_data_changed(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void on_LibTidewhistle_tree_end();

private slots:
    void treemodel_reset();
    void show_first_folder(QModelIndex index);
    // The folder view's current folder changed (keys, or a press that a
    // click may follow): shown at once, walked once it stays.
    void folder_current_changed(const QModelIndex& current);
    void walk_settled_folder();

private:
    // After "No" to "Are you satisfied?": a rerun that found fewer files
    // than the results it replaced says so and offers those back.
    void offer_kept_results();
    // "No" to "Are you satisfied?", no walk running: the results go aside.
    void keep_results_for_rerun();
    // The header, with the word on a stopped recovery.
    void show_header();
    void populate_views();
    // Widens the folder pane to its longest name shown.
    void fit_folder_names();
    void connect_data_changed_slot();
    void connect_folder_view();
    // Shows a folder of the folder view in the icon view; false when
    // nothing may change (leaving, or models replaced since).
    bool show_folder(const QModelIndex& index);
    // Starts the pending folder's walk, or stops the running one, whose end
    // starts it.
    void walk_pending_folder();
    // Puts the icon view's keyboard position on its first entry, selecting
    // nothing.
    void make_first_entry_current();
    // Starts the walk that renders the pending folder's thumbnails.
    void visit_pending_folder();
    // Disables the buttons and stops the walk; the walk's end ends the page.
    void leave_after_walk();

    // The source folder shown, and the one whose walk runs.
    QPersistentModelIndex shown_folder;
    QPersistentModelIndex walking_folder;
    QTimer folder_settle;
};
