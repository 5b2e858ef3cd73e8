#include "wizard/result_page.h"

#include "library/lib_tidewhistle.h"
#include "library/scalls.h"
#include "library/vdir.h"
#include "widgets/dir_filter_proxy_model.h"
#include "widgets/focus_frame_delegate.h"
#include "widgets/icon_view_proxy_model.h"
#include "widgets/message_boxes.h"
#include "widgets/scroll_bar_style.h"
#include "widgets/tree_model.h"
#include "wizard/return_key.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollBar>

#include <algorithm>

ResultPage::ResultPage()
{
    show_header();
    ui.setupUi(wizardFrame);
    qRegisterMetaType<QModelIndex>("QModelIndex");
    ui.thumbnailSlider->setRange(128, 400);
    // Shown once pictures are hidden.
    ui.hiddenLabel->hide();
    // As wide as its range where the row has room; it gives way where longer
    // German or French labels and counts of thousands of files would
    // otherwise widen the whole window.
    ui.thumbnailSlider->setMaximumWidth(400 - 128);
    ui.thumbnailSlider->setMinimumWidth((400 - 128) / 3);
    ui.hboxLayout->setStretchFactor(ui.thumbnailSlider, 1);
    // Qt measures a label with the kerning across its mnemonic's letter but
    // draws it without ("&Taille": T and a apart): where the row is full, a
    // little room keeps the label's last letter whole.
    ui.thumbnailLabel->setMinimumWidth(ui.thumbnailLabel->sizeHint().width()
                                       + ui.thumbnailLabel->fontMetrics().averageCharWidth());
    ui.thumbnailSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui.splitter->setStretchFactor(0, 0);
    ui.splitter->setStretchFactor(1, 1);
    ui.splitter->setSizes({200, 520});
    // A folder of a few rows has a long handle that must not read as the groove.
    make_scroll_handles_stand_out(ui.iconView);
    make_scroll_handles_stand_out(ui.folderView);
    ui.iconView->setItemDelegate(new VFocusFrameDelegate(ui.iconView));
    ui.iconView->installEventFilter(this);
    folder_settle.setSingleShot(true);
    folder_settle.setInterval(folder_settle_ms);
    connect(&folder_settle, &QTimer::timeout, this, &ResultPage::walk_settled_folder);
    disconnect_child_signals();
}

void ResultPage::show_header()
{
    QString text = tr("Pictures with check marks will be copied.");
    if (results_stopped)
        text += QStringLiteral("<br><b>%1</b>")
                    .arg(tr("The recovery was stopped before the end of the card: these are the files found so far."));
    // An exFAT or NTFS card: why the files have made-up names.
    if (const QString note = LibTidewhistle::card_file_system_note(); !note.isEmpty())
        text += QStringLiteral("<br>%1").arg(note.toHtmlEscaped());
    set_header(tr("Picture selection"), text);
}

bool ResultPage::exec(bool render_thumbnails_, bool recover_fat_, bool recovery_stopped)
{
    render_thumbnails = render_thumbnails_;
    recover_fat = recover_fat_;
    // Going back to the page shows the same results as before.
    if (must_reset() || !treemodel)
        results_stopped = recovery_stopped;
    pending_folder.clear();
    visit_idle = true;
    advanced_recovery = false;
    leaving = false;
    show();
    if (must_reset() || !treemodel) {
        offer_kept_results();
        populate_views();
    } else
        connect_data_changed_slot();
    show_header();
    connect_folder_view();
    WizardPage::exec();
    return !advanced_recovery;
}

void ResultPage::offer_kept_results()
{
    LibTidewhistle& lib = *LibTidewhistle::lib;
    const int kept = lib.kept_file_count();
    if (kept < 0)
        return;
    const int found = lib.get_total_file_count();
    bool back = false;
    if (found == 0) {
        information_box(tr("The advanced recovery found no files."),
                        tr("The results of the first recovery are shown again."));
        back = true;
    } else if (found < kept) {
        // Going back is the default: those results hold more files, with
        // their names and folders.
        back = message_box(QMessageBox::Question, tr("The advanced recovery found fewer files than the first recovery."),
                           tr("It found %Ln file(s); the first recovery found %L1, with their names and folders.\n"
                              "Do you want to go back to the results of the first recovery?",
                              nullptr, found)
                               .arg(kept),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::Yes)
            != QMessageBox::No;
    }
    if (back && !lib.restore_kept_results())
        warning_box(tr("The results of the first recovery could not be shown again."),
                    QCoreApplication::translate("LibTidewhistle", "Tidewhistle couldn't access the card."));
    else if (back)
        results_stopped = kept_stopped;
    lib.drop_kept_results();
}

void ResultPage::connect_data_changed_slot()
{
    connect(treemodel, &QAbstractItemModel::dataChanged, this, &ResultPage::treemodel_data_changed,
            Qt::UniqueConnection);
    connect(treemodel, &QAbstractItemModel::modelReset, this, &ResultPage::treemodel_reset, Qt::UniqueConnection);
}

void ResultPage::connect_folder_view()
{
    if (QItemSelectionModel* selection = ui.folderView->selectionModel())
        connect(selection, &QItemSelectionModel::currentChanged, this, &ResultPage::folder_current_changed,
                Qt::UniqueConnection);
}

void ResultPage::populate_views()
{
    treemodel = new VTreeModel(nullptr);
    treemodel->setParent(this);
    folder_model = new VDirFilterProxyModel(ui.folderView);
    folder_model->setSourceModel(treemodel);
    icon_model = new IconViewProxyModel(ui.iconView);
    icon_model->show_thumbnails = render_thumbnails;
    icon_model->setSourceModel(treemodel);
    // A new model starts at the smallest size, wherever the slider stands.
    ui.thumbnailSlider->blockSignals(true);
    ui.thumbnailSlider->setValue(ui.thumbnailSlider->minimum());
    ui.thumbnailSlider->blockSignals(false);
    on_thumbnailSlider_valueChanged(ui.thumbnailSlider->minimum());

    ui.folderView->expand(folder_model->mapFromSource(treemodel->drive_dir()));
    ui.folderView->setRootIsDecorated(false);
    QModelIndex chosen = folder_model->mapFromSource(treemodel->drive_dir());
    if (const QModelIndex found = treemodel->recovery_dir(); found.isValid()) {
        chosen = folder_model->mapFromSource(found);
        ui.folderView->expand(chosen);
    }
    fit_folder_names();
    shown_folder = QPersistentModelIndex();
    // Shown once the page runs, unless the user has chosen a folder by then.
    QMetaObject::invokeMethod(this, "show_first_folder", Qt::QueuedConnection, Q_ARG(QModelIndex, chosen));
    connect_data_changed_slot();
    treemodel_data_changed({}, {});
    ui.iconView->setFocus(Qt::OtherFocusReason);
}

void ResultPage::fit_folder_names()
{
    // The folder names whole at the start ("Wiederhergestellte Dateien" is
    // long), as far as half the splitter; the user may move it after.
    QTreeView* folders = ui.folderView;
    // The tree's own measure (with the indentation), public in its base.
    int names = static_cast<QAbstractItemView*>(folders)->sizeHintForColumn(0) + 2 * folders->frameWidth();
    if (folders->verticalScrollBar()->maximum() > 0)
        names += folders->verticalScrollBar()->sizeHint().width();
    const int room = ui.splitter->width() - ui.splitter->handleWidth();
    if (names <= folders->width() || room <= 0)
        return;
    const int width = std::min(names, room / 2);
    ui.splitter->setSizes({width, room - width});
}

void ResultPage::on_thumbnailSlider_valueChanged(int value)
{
    if (!icon_model)
        return;
    icon_model->thumbnail_size = value;
    const QSize cell = icon_model->item_size();
    ui.iconView->setIconSize(QSize(value, value));
    ui.iconView->setGridSize(cell);
}

bool ResultPage::show_folder(const QModelIndex& index)
{
    // The index may come from a queued call made for models since replaced.
    if (leaving || !treemodel || !index.isValid() || index.model() != folder_model)
        return false;
    const QModelIndex source = folder_model->mapToSource(index);
    // Before it becomes the current folder, which would show it again.
    shown_folder = source;
    if (ui.folderView->visualRect(index).isValid())
        ui.folderView->scrollTo(index);
    else
        ui.folderView->scrollTo(index, QAbstractItemView::PositionAtTop);
    ui.folderView->setCurrentIndex(index);
    icon_model->set_walked_folder(QModelIndex());
    const QModelIndex root = icon_model->mapFromSource(source);
    const bool other_folder = ui.iconView->rootIndex() != root;
    ui.iconView->setRootIndex(root);
    if (other_folder)
        make_first_entry_current();
    if (render_thumbnails)
        pending_folder = treemodel->tw_path(source);
    return true;
}

void ResultPage::on_folderView_clicked(QModelIndex index)
{
    if (!show_folder(index))
        return;
    folder_settle.stop();
    walk_pending_folder();
}

void ResultPage::folder_current_changed(const QModelIndex& current)
{
    if (!treemodel || current.model() != folder_model || folder_model->mapToSource(current) == shown_folder)
        return;
    if (show_folder(current) && render_thumbnails)
        folder_settle.start();
}

void ResultPage::walk_settled_folder()
{
    if (result != 0 || leaving || !treemodel)
        return;
    walk_pending_folder();
}

void ResultPage::walk_pending_folder()
{
    if (!render_thumbnails || pending_folder.isEmpty())
        return;
    if (visit_idle)
        visit_pending_folder();
    else
        LibTidewhistle::lib->stop_tree(); // its end starts the pending folder's walk
}

void ResultPage::make_first_entry_current()
{
    QItemSelectionModel* selection = ui.iconView->selectionModel();
    if (!selection || !icon_model)
        return;
    // An entry of the folder shown before would send the first key astray.
    selection->setCurrentIndex(icon_model->index(0, 0, ui.iconView->rootIndex()), QItemSelectionModel::Clear);
}

void ResultPage::show_first_folder(QModelIndex index)
{
    if (!shown_folder.isValid())
        on_folderView_clicked(index);
}

void ResultPage::on_iconView_doubleClicked(QModelIndex index)
{
    if (!icon_model)
        return;
    const QModelIndex source = icon_model->mapToSource(index);
    if (!treemodel->is_folder(source))
        return;
    on_folderView_clicked(folder_model->mapFromSource(source));
}

bool ResultPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui.iconView && event->type() == QEvent::KeyPress && icon_model && treemodel && result == 0
        && is_return_key(static_cast<QKeyEvent*>(event))) {
        const QModelIndex current = ui.iconView->currentIndex();
        if (current.isValid() && current.parent() == ui.iconView->rootIndex()
            && treemodel->is_folder(icon_model->mapToSource(current))) {
            on_iconView_doubleClicked(current);
            return true;
        }
    }
    return TidewhistlePage::eventFilter(watched, event);
}

void ResultPage::visit_pending_folder()
{
    if (pending_folder.isEmpty() || !treemodel) {
        visit_idle = true;
        return;
    }
    const QString folder = pending_folder;
    pending_folder.clear();
    const SCalls<IDirFile> calls{SCall<IDirFile>(&IDirFile::thumbnailize, {})};
    if (!LibTidewhistle::lib->visit_tree(VDir(folder), calls, LibTidewhistle::FilesOnly)) {
        // A walk of someone else's still runs; no end signal will come for ours.
        qWarning("The thumbnails of %s were not started: a tree walk still runs", qPrintable(folder));
        visit_idle = true;
        return;
    }
    walking_folder = treemodel->index(folder);
    visit_idle = false;
}

void ResultPage::on_LibTidewhistle_tree_end()
{
    if (result != 0)
        return;
    // The end signal comes before the walk's thread has finished.
    LibTidewhistle::lib->cancel_tree();
    if (leaving) {
        visit_idle = true;
        if (advanced_recovery) {
            // Nothing reads the tree now: it can be put aside.
            keep_results_for_rerun();
            do_previous();
        } else {
            do_clicked_button();
        }
        return;
    }
    // A walk over the folder on show has ended: what it could not keep in
    // the cache shows its type icon.
    if (icon_model && pending_folder.isEmpty() && walking_folder.isValid() && walking_folder == shown_folder)
        icon_model->set_walked_folder(walking_folder);
    walking_folder = QPersistentModelIndex();
    // The keys still move through the folders: the one they stay on is
    // walked when it has settled.
    if (folder_settle.isActive()) {
        visit_idle = true;
        return;
    }
    visit_pending_folder();
}

void ResultPage::on_selectallButton_clicked()
{
    if (treemodel)
        treemodel->check_all(true);
}

void ResultPage::on_unselectallButton_clicked()
{
    if (treemodel)
        treemodel->check_all(false);
}

void ResultPage::treemodel_data_changed(const QModelIndex&, const QModelIndex&)
{
    const int total = LibTidewhistle::lib->get_total_file_count();
    const int checked = LibTidewhistle::lib->get_checked_file_count();
    ui.selectallButton->setEnabled(checked != total && !leaving);
    ui.unselectallButton->setEnabled(checked != 0 && !leaving);
    nextButton->setEnabled(checked != 0 && !leaving);
    ui.checkedLabel->setText(tr("%Ln file(s) selected of %L1", nullptr, checked).arg(total));
    // Hidden pictures are in no count above and never copied: said, not lost
    // without a word.
    const int hidden = LibTidewhistle::lib->get_hidden_file_count();
    ui.hiddenLabel->setVisible(hidden > 0);
    if (hidden > 0)
        ui.hiddenLabel->setText(
            tr("%Ln picture(s) that could not be shown are hidden and will not be copied.", nullptr, hidden));
}

void ResultPage::keep_results_for_rerun()
{
    // Until the rerun is done and the user has seen what it found.
    LibTidewhistle::lib->keep_results();
    kept_stopped = results_stopped;
}

void ResultPage::treemodel_reset()
{
    treemodel_data_changed({}, {});
}

void ResultPage::leave_after_walk()
{
    leaving = true;
    folder_settle.stop();
    enable_buttons(false);
    ui.selectallButton->setEnabled(false);
    ui.unselectallButton->setEnabled(false);
    refresh();
    // The walk's end, once the read in progress has returned, ends the page.
    LibTidewhistle::lib->stop_tree();
}

bool ResultPage::results_held()
{
    return LibTidewhistle::lib && LibTidewhistle::lib->get_total_file_count() > 0;
}

bool ResultPage::confirm_discard(bool going_back)
{
    return confirm_box(QMessageBox::Warning,
                       going_back ? tr("If you go back, all recovery results will be discarded.")
                                  : tr("If you end the recovery now, all recovery results will be discarded."),
                       tr("Do you want to continue?"), tr("&Discard results"));
}

void ResultPage::previousButton_clicked()
{
    if (leaving)
        return;
    if (!confirm_discard(true)) {
        clicked = nullptr;
        return;
    }
    if (leaving || result != 0)
        return;
    LibTidewhistle::lib->drop_kept_results();
    if (visit_idle)
        do_previous();
    else
        leave_after_walk();
}

void ResultPage::nextButton_clicked()
{
    if (leaving)
        return;
    // Without the FAT an advanced recovery would only run the same again.
    // The rerun replaces what may be an hour's results: only an explicit No
    // starts it; Escape or a closed box keeps them, as Yes does.
    const bool satisfied = !recover_fat
        || message_box(QMessageBox::Question, tr("Are you satisfied with the results?"),
                       tr("If you are not satisfied with the results, Tidewhistle will start an advanced recovery "
                          "which could improve recovery results. It looks for the files without the card's file "
                          "system: the results shown now, with their names and folders, will be replaced."),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, QMessageBox::Yes)
            != QMessageBox::No;
    if (leaving || result != 0)
        return;
    if (!satisfied) {
        advanced_recovery = true;
        clicked = previousButton;
    }
    if (!visit_idle) {
        leave_after_walk();
    } else if (advanced_recovery) {
        keep_results_for_rerun();
        do_previous();
    } else {
        do_next();
    }
}

void ResultPage::cancelButton_clicked()
{
    if (leaving)
        return;
    // A recovery can take an hour: Cancel, Escape or a closed window asks
    // first. The application's quit ends it without a word.
    if (may_ask() && results_held()) {
        if (!confirm_discard(false)) {
            clicked = nullptr;
            return;
        }
        if (leaving || result != 0)
            return;
    }
    if (visit_idle)
        do_cancel();
    else
        leave_after_walk();
}

void ResultPage::unexec()
{
    folder_settle.stop();
    ui.folderView->setModel(nullptr);
    ui.iconView->setModel(nullptr);
    delete folder_model;
    delete icon_model;
    delete treemodel;
    shown_folder = QPersistentModelIndex();
    walking_folder = QPersistentModelIndex();
}
