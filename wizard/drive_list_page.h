#pragma once
// The first page of every task: the user picks the card (a drive of the
// machine) or, in a recovery, loads a card image file instead. The list is
// rescanned when the page is reached going forward and on Refresh, which
// keeps the chosen drive selected while it is still there. exec() returns
// the chosen drive, or an empty one after Previous or Cancel. A card image
// loaded is measured off the interface thread, the page saying so meanwhile.

#include "engine/io/drive.h"
#include "ui_drive_list_page.h"
#include "wizard/wizard_page.h"

class QItemSelection;
class VDriveListModel;

class DriveListPage : public WizardPage, public Ui::DriveListPage {
    Q_OBJECT

public:
    DriveListPage(bool with_image_button, bool ejectable_only, bool analyzable_only);

    VDrive exec();
    void show() override;
    void cancelButton_clicked() override;

    // The model the list shows now (it is replaced by every rescan).
    VDriveListModel* model() const;

public slots:
    void on_refreshButton_clicked();
    void on_cibButton_clicked();
    void drivelistView_selection_changed(const QItemSelection& selected, const QItemSelection& deselected);

private:
    void watch_selection();
    void enable_next_for_selection();

    bool ejectable_only;
    bool analyzable_only;
    VDrive drive;
    // A card image chosen with Load card backup... is being measured.
    bool waiting_for_image = false;
};
