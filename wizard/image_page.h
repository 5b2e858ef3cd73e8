#pragma once
// Where the card backup goes: the user names the file and its folder,
// typing it or choosing it in the save dialog. Next checks the name before
// anything starts: a full path in an existing folder, not a folder, not a
// place the backup must not write to, and an existing file replaced only
// when the user agrees.

#include "engine/io/drive.h"
#include "ui_image_page.h"
#include "wizard/wizard_page.h"

class ImagePage : public WizardPage, public Ui::ImagePage {
    Q_OBJECT

public:
    ImagePage();

    // The path after Next, empty after Previous or Cancel. Reached going
    // forward the page offers "card_image.cib" in the documents folder;
    // coming back it keeps what the user typed. `drive` is the card to back up.
    QString exec(const VDrive& drive);

    void nextButton_clicked() override;

    // The name the save dialog's answer becomes: with the card image filter
    // chosen, a name without an extension gets ".cib" (otherwise the backup
    // would silently be a raw copy).
    static QString chosen_name(const QString& path, const QString& filter);

    // The save dialog's filter of card image files, and all its filters.
    static QString card_image_filter();
    static QString filters();

public slots:
    void on_browseButton_clicked();

private:
    VDrive drive;
};
