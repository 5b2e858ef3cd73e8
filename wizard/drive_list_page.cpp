#include "wizard/drive_list_page.h"

#include "library/lib_tidewhistle.h"
#include "widgets/command_line.h"
#include "widgets/file_dialogs.h"
#include "widgets/icon_drive_list_model.h"
#include "widgets/list_view.h"
#include "widgets/message_boxes.h"
#include "widgets/wait_cursor.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>

#include <memory>

DriveListPage::DriveListPage(bool with_image_button, bool ejectable_only, bool analyzable_only)
    : ejectable_only(ejectable_only), analyzable_only(analyzable_only)
{
    set_header(tr("Media selection"), tr("Please select a digital camera card."));
    Ui::DriveListPage::setupUi(wizardFrame);
    Ui::DriveListPage::vboxLayout->setAlignment(Qt::AlignCenter);
    const int large = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, drivelistView);
    drivelistView->setIconSize(QSize(large, large));
    drivelistView->verticalHeader()->hide();
    // Rows tall enough for the drive icons.
    drivelistView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    drivelistView->verticalHeader()->setDefaultSectionSize(std::max(large, fontMetrics().height()) + 8);
    drivelistView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    drivelistView->horizontalHeader()->setHighlightSections(false);
    cibButton->setVisible(with_image_button);
    // The form connects by name to the frame; the page connects only while it runs.
    disconnect_child_signals();
}

VDriveListModel* DriveListPage::model() const
{
    return dynamic_cast<VDriveListModel*>(drivelistView->model());
}

void DriveListPage::watch_selection()
{
    if (QItemSelectionModel* selection = drivelistView->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                &DriveListPage::drivelistView_selection_changed, Qt::UniqueConnection);
}

void DriveListPage::enable_next_for_selection()
{
    const VDriveListModel* shown = model();
    nextButton->setEnabled(shown && shown->selected().kind != VDrive::NoDrive);
}

void DriveListPage::on_refreshButton_clicked()
{
    WaitCursor wait(this);
    nextButton->setEnabled(false);
    refresh();
    const bool physical = command_line_has(QStringLiteral("-physical"));

    // What to keep across the rescan: the chosen drive, and card images the
    // user loaded (the machine's list does not hold them).
    VDrive chosen;
    VDriveList loaded_images;
    if (const VDriveListModel* old = model()) {
        chosen = old->selected();
        for (const VDrive& listed : old->drives())
            if (listed.kind == VDrive::ImageDrive && QFileInfo(listed.name).isFile())
                loaded_images.append(listed);
    }

    bool warned = false;
    VDriveListModel* rescanned = nullptr;
    for (;;) {
        rescanned = new IconDriveListModel(drivelistView, physical, ejectable_only, analyzable_only);
        for (const VDrive& image : std::as_const(loaded_images))
            if (rescanned->row_of(image) < 0)
                *rescanned << image;
        watch_selection();
        if (rescanned->rowCount() > 0 || warned)
            break;
        wait.release();
        warning_box(tr("Tidewhistle couldn't detect a compatible medium."),
                    tr("Please ensure your card reader is correctly connected to your computer and the memory card "
                       "is properly inserted."));
        warned = true;
        wait.again();
    }
    const int row = rescanned->row_of(chosen);
    if (chosen.kind != VDrive::NoDrive && row >= 0)
        VListView(drivelistView).select(row);
    else
        VListView(drivelistView).select(rescanned->drives().first_analyzable());
    enable_next_for_selection();
    refresh();
    drivelistView->setFocus(Qt::OtherFocusReason);
}

void DriveListPage::show()
{
    WizardPage::show();
    // On the chosen drive, the arrows choose another and Return, which the
    // list leaves to the page, presses Next: the focus on Next would have
    // the arrows move it to Cancel.
    drivelistView->setFocus(Qt::OtherFocusReason);
}

void DriveListPage::on_cibButton_clicked()
{
    // A documents folder the desktop names but nobody made would only put
    // its name into the dialog's file name field.
    QString folder = LibTidewhistle::get_document_folder();
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    const QString path = open_file_name(this, QString(), folder,
                                        tr("Card Image Backup (*.cib);;Binary image (*.bin *.dd *.img);;All files (*)"));
    if (path.isEmpty())
        return;
    // Measured off the interface thread: a card image on a slow medium
    // answers its first read in seconds. Cancel and closing the window
    // still act meanwhile.
    struct Measured {
        VDrive image;
        bool loaded = false;
    };
    auto measured = std::make_shared<Measured>();
    const int run = runs;
    const int before = result;
    set_header(tr("Media selection"), tr("Reading the card image..."));
    waiting_for_image = true;
    QList<std::pair<QWidget*, bool>> enabled;
    for (QWidget* widget : std::initializer_list<QWidget*>{previousButton, nextButton, refreshButton, cibButton, drivelistView}) {
        enabled.append({widget, widget->isEnabled()});
        widget->setEnabled(false);
    }
    const bool answered =
        LibTidewhistle::look_into([measured, path] { measured->loaded = measured->image.load_from(path); });
    waiting_for_image = false;
    set_header(tr("Media selection"), tr("Please select a digital camera card."));
    for (const auto& [widget, on] : std::as_const(enabled))
        widget->setEnabled(on);
    // Left meanwhile (Cancel, the window closed, the application's exit).
    if (!answered || result != before || runs != run)
        return;
    const VDrive image = measured->image;
    const bool loaded = measured->loaded;
    // An empty file holds no card to recover from.
    if (!loaded || image.size <= 0) {
        const QString name = QFileInfo(path).fileName().toHtmlEscaped();
        const QString why = loaded ? tr("\"%1\" is empty. Please choose another file.").arg(name)
                            : !image.refused.isEmpty() ? image.refused.toHtmlEscaped()
                                                       : tr("Tidewhistle could not open \"%1\". Please choose another file.").arg(name);
        warning_box(tr("This file cannot be used as a card image."), QStringLiteral("<p>%1</p>").arg(why));
        return;
    }
    drive = image;
    // Listed and selected, so that coming back to the page shows it chosen.
    if (VDriveListModel* shown = model()) {
        const int row = shown->row_of(image);
        if (row >= 0)
            VListView(drivelistView).select(row);
        else
            *shown << image;
    }
    do_next();
}

void DriveListPage::cancelButton_clicked()
{
    // The page is left at once; the card image's measuring runs on.
    if (waiting_for_image)
        LibTidewhistle::give_up_looking();
    WizardPage::cancelButton_clicked();
}

void DriveListPage::drivelistView_selection_changed(const QItemSelection& selected, const QItemSelection&)
{
    nextButton->setEnabled(!selected.isEmpty());
}

VDrive DriveListPage::exec()
{
    drive = VDrive();
    if (must_reset() || !model()) {
        show();
        on_refreshButton_clicked();
    } else {
        watch_selection();
        enable_next_for_selection();
        // Back on the page (a refused confirmation leaves Next focused).
        drivelistView->setFocus(Qt::OtherFocusReason);
    }
    const int result = WizardPage::exec();
    if (result == 2 && drive.kind == VDrive::NoDrive) {
        if (const VDriveListModel* shown = model())
            drive = shown->selected();
    }
    return drive;
}
