#pragma once
// Where the recovered files go: the user's pictures folder, a typed path or
// one chosen with Browse, and an optional check box whose meaning the caller
// gives ("Create folders" in the recovery). Next checks the folder first: a
// full local path, writable or creatable, and not on the card being
// recovered; a folder that already holds chosen files of this recovery is
// asked about: copy all of them again, or only those it lacks (after a
// stopped copy). exec() returns the folder after Next, a null string
// otherwise.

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

    // Next chose to copy only the chosen files the folder does not hold yet.
    bool rest_only = false;

    // What to copy into a folder that holds `there` of the `chosen` files
    // of this recovery: asked when a file would get a second copy there.
    enum class Copy { Everything, OnlyTheRest, Nothing };
    static Copy ask_about_earlier_copy(int there, int chosen);

public slots:
    void on_browseButton_clicked();
};
