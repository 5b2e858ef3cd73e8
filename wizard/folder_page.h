#pragma once
// Where the recovered files go: the user's pictures folder, a typed path or
// one chosen with Browse, and an optional check box whose meaning the caller
// gives ("Create folders" in the recovery). Next checks the folder first: a
// full local path, writable or creatable, and not on the card being
// recovered; a folder this recovery has already been copied into is asked
// about. exec() returns the folder after Next, a null string otherwise.

#include "ui_folder_page.h"
#include "wizard/wizard_page.h"

class FolderPage : public WizardPage, public Ui::FolderPage {
    Q_OBJECT

public:
    explicit FolderPage(const QString& check_text = QString());

    // `check_state` (may be null) sets the box and receives its state after Next.
    QString exec(bool* check_state);

    void nextButton_clicked() override;
    // Ending the recovery here throws its results away: asks first.
    void cancelButton_clicked() override;

    // Why the folder cannot receive the copy (title and explanation);
    // empty titles when it can.
    struct Refusal {
        QString title;
        QString text;
    };
    static Refusal check_destination(const QString& folder);

public slots:
    void on_browseButton_clicked();
};
