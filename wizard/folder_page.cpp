/*
 * Asks where the recovered files go and refuses an unusable folder before the wizard moves on.
 * exec() fills the field with the pictures folder only when it is empty, loads the optional check
 * box from the caller, and returns the cleaned path after Next. Next first runs check_destination.
 * When the library already holds a copy in that folder, it then asks through
 * ask_about_earlier_copy whether to copy everything or only the rest, and records the answer in
 * rest_only. Cancel asks before any results that ResultPage holds are thrown away.
 */
#include "wizard/folder_page.h"

#include "engine/io/drive.h"
#include "library/folder_on_drive.h"
#include "library/lib_tidewhistle.h"
#include "library/tw_file_engine.h"
#include "widgets/file_dialogs.h"
#include "widgets/message_boxes.h"
#include "wizard/result_page.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

FolderPage::FolderPage(const QString& check_text)
{
    set_header(tr("Picture destination folder"), tr("Please select a destination folder for your pictures."));
    Ui::FolderPage::setupUi(wizardFrame);
    checkBox->setText(check_text);
    // Without a check text the box is hidden, though exec() still sets it and reads it back.
    checkBox->setVisible(!check_text.isEmpty());
    disconnect_child_signals();
}

QString FolderPage::exec(bool* check_state)
{
    // The pictures folder at first; a folder the user typed or chose stays
    // when the page comes again, also forward from the results after a
    // look back at them.
    if (folderEdit->text().trimmed().isEmpty())
        folderEdit->setText(QDir::toNativeSeparators(LibTidewhistle::get_picture_folder()));
    if (check_state)
        checkBox->setChecked(*check_state);
    // Cleared on every visit, so an earlier "rest only" answer does not carry over to a new
    // choice.
    rest_only = false;
    show();
    folderEdit->setFocus(Qt::OtherFocusReason);
    // WizardPage::exec() gives 2 for Next. Previous or Cancel leave check_state untouched and
    // return a null string.
    if (WizardPage::exec() != 2)
        return QString();
    if (check_state)
        *check_state = checkBox->isChecked();
    // The text is trimmed, then cleaned: " /home/u/Pictures/../out/ " becomes "/home/u/out".
    return QDir::cleanPath(folderEdit->text().trimmed());
}

// Checks run in order and the first failure is returned: a scheme, an empty or relative path, an
// unwritable nearest folder, then a folder on the drive being recovered.
FolderPage::Refusal FolderPage::check_destination(const QString& typed)
{
    const QString folder = QDir::cleanPath(typed.trimmed());
    // "tidewhistle:" names the recovered files themselves; other schemes
    // (smb://, sftp://) are not folders of this computer.
    if (folder.startsWith(tw_scheme) || QUrl(typed.trimmed()).scheme().size() > 1)
        return {tr("Recovered files cannot be copied there."), tr("Please choose a folder on this computer.")};
    if (typed.trimmed().isEmpty() || !QDir::isAbsolutePath(folder))
        return {tr("Please give the full path of a folder."),
                tr("A full path starts with \"/\", for example %1.").arg(LibTidewhistle::get_picture_folder())};
    // The folder, or the nearest existing folder above it, must take new files.
    QFileInfo existing(folder);
    // A folder not made yet is judged by its nearest existing ancestor. For "/home/u/new/sub" with
    // only "/home/u" existing, the loop tries "/home/u/new" and stops at "/home/u". The root check
    // ends the climb even when nothing exists.
    while (!existing.exists() && !existing.isRoot())
        existing = QFileInfo(existing.absolutePath());
    // A file met on the way up also causes a refusal, because it is not a directory.
    if (!existing.isDir() || !existing.isWritable())
        return {tr("Tidewhistle cannot write into this folder."),
                tr("Please choose a folder in which you may create files.")};
    // Without a library, a default VDrive is used for the comparison.
    const VDrive& drive = LibTidewhistle::lib ? LibTidewhistle::lib->get_current_drive() : VDrive();
    if (folder_on_drive(folder, drive))
        return {drive.kind == VDrive::ImageDrive ? tr("This folder is inside the card image being recovered.")
                                                 : tr("This folder is on the card being recovered."),
                tr("Copying there could overwrite the pictures you want back. Please choose a folder on another "
                   "disk.")};
    return {};
}

void FolderPage::nextButton_clicked()
{
    const Refusal refusal = check_destination(folderEdit->text());
    if (!refusal.title.isEmpty()) {
        warning_box(refusal.title, refusal.text);
        folderEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Back here after a copy: a file copied into the same folder again
    // would get a second copy beside the first, under a new name.
    const QString folder = QDir::cleanPath(folderEdit->text().trimmed());
    const LibTidewhistle* lib = LibTidewhistle::lib;
    // there counts the chosen files found in the folder, and only when the library holds a copy
    // there. Without a library both counts are 0, so no question is asked.
    const int there = lib && lib->holds_copy(folder) ? int(lib->chosen_files_in(folder).size()) : 0;
    const Copy copy = ask_about_earlier_copy(there, lib ? lib->get_checked_file_count() : 0);
    if (copy == Copy::Nothing) {
        // Clearing clicked and giving the field focus keeps the page as it was, the same as a
        // refused discard on Cancel.
        clicked = nullptr;
        folderEdit->setFocus(Qt::OtherFocusReason);
        return;
    }
    rest_only = copy == Copy::OnlyTheRest;
    do_next();
}

// With no earlier files, everything is copied without a question. When all the chosen files or
// more are there, one yes/no question is asked. Otherwise there are three ways: with there 3 and
// chosen 8, the texts read 3 of the 8 and offer the 5 not there yet. Closing the box gives
// Nothing.
FolderPage::Copy FolderPage::ask_about_earlier_copy(int there, int chosen)
{
    if (there <= 0)
        return Copy::Everything;
    if (there >= chosen)
        return confirm_box(QMessageBox::Question, tr("This folder already holds the files copied from this recovery."),
                           tr("Copying them again puts a second copy of each file beside the first, under a new "
                              "name. Do you want to copy them again?"),
                           tr("&Copy again"))
            ? Copy::Everything
            : Copy::Nothing;
    // A stopped copy: the rest can follow the files it wrote.
    switch (choice_box(
        QMessageBox::Question,
        tr("This folder already holds %L1 of the %Ln chosen files, copied from this recovery.", nullptr, chosen)
            .arg(there),
        tr("Do you want to copy only the %Ln chosen file(s) not there yet? Copying all of them again puts a "
           "second copy of each file already there beside the first, under a new name.",
           nullptr, chosen - there),
        tr("Copy the &rest"), tr("Copy &all again"))) {
    case QMessageBox::Yes:
        return Copy::OnlyTheRest;
    case QMessageBox::YesToAll:
        return Copy::Everything;
    default:
        return Copy::Nothing;
    }
}

void FolderPage::cancelButton_clicked()
{
    // The question comes only when may_ask() allows it and ResultPage holds results. Refusing the
    // discard keeps the page open.
    if (may_ask() && ResultPage::results_held() && !ResultPage::confirm_discard(false)) {
        clicked = nullptr;
        return;
    }
    do_cancel();
}

void FolderPage::on_browseButton_clicked()
{
    // Browse starts from the typed folder if it is an existing directory, else from the pictures
    // folder. A cancelled dialog leaves the field as it was.
    QString start = QDir::cleanPath(folderEdit->text().trimmed());
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = LibTidewhistle::get_picture_folder();
    const QString chosen = existing_folder(this, QString(), QFileInfo(start).absoluteFilePath());
    if (!chosen.isEmpty())
        folderEdit->setText(QDir::toNativeSeparators(chosen));
}
