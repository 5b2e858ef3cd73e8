/*
 * Checks that the backup file fits before copying, runs the library's drive copy, sends each
 * library error code to a cancel, a way back or the base page, and reports a file that a stopped
 * copy left. A failed space check goes back at once and writes the status into the wizard itself;
 * the partial-file report follows only a run that ended with -1.
 */
#include "wizard/save_image_page.h"

#include "library/lib_tidewhistle.h"
#include "widgets/message_boxes.h"
#include "widgets/widget_resources.h"
#include "wizard/wizard.h"

#include <QFileInfo>
#include <QLocale>
#include <QtDebug>

SaveImagePage::SaveImagePage()
    : VisitDrivePage(QPixmap(), tr("Backing up card"),
                     tr("Please wait while Tidewhistle creates an image file of your card..."),
                     resource_pixmap(QStringLiteral(":/widgets/leftBinLabel.png")),
                     resource_pixmap(QStringLiteral(":/widgets/rightBinLabel.png")))
{
}

QString SaveImagePage::space_problem(const QString& path, const BackupRoom& room, qint64 file_size)
{
    // Escaped once here, since every message built below is rich text shown in a box.
    const QString folder = QFileInfo(path).absolutePath().toHtmlEscaped();
    switch (judge_backup_space(room, file_size)) {
    case BackupSpace::Enough:
        return {};
    case BackupSpace::NotAbsolute:
        return tr("Please give the full path of the file, starting with \"/\".");
    case BackupSpace::NoFolder:
        return tr("The folder %1 does not exist.").arg(folder);
    case BackupSpace::CannotCreate:
        if (!room.stores_files)
            return tr("The folder %1 is not on a disk: no file can be made there.").arg(folder);
        return tr("No file can be made in the folder %1: %2").arg(folder, backup_error_text(room.create_error));
    case BackupSpace::TooLargeForFat:
        return tr("The backup needs a file of %1, but the disk of %2 has a FAT file system, whose files cannot reach "
                  "4 GB. Please choose a place on another disk.")
            .arg(LibTidewhistle::str_size(file_size), folder);
    case BackupSpace::Unknown:
        return tr("Tidewhistle cannot tell the free space of %1.").arg(folder);
    case BackupSpace::TooLittle:
        // The free figure shown is room.free plus room.existing, not room.free alone.
        return tr("Sorry, not enough free disk space to back up the card.") + QStringLiteral("<br><br>")
            + tr("The backup needs %1 and some room to spare; %2 are free.")
                  .arg(LibTidewhistle::str_size(file_size), LibTidewhistle::str_size(room.free + room.existing));
    }
    // Reached only when judge_backup_space returns a value outside the cases listed above.
    return {};
}

void SaveImagePage::exec(const QString& path_, const VDrive& drive)
{
    begin(drive);
    path = path_;
    card_bytes = drive.size;
    // The size needed comes from backup_file_size with the path as well, so it may differ from
    // drive.size.
    const QString problem = space_problem(path, examine_backup_room(path), backup_file_size(path, drive.size));
    if (!problem.isEmpty()) {
        critical_box(failure_text(path), QStringLiteral("<p>%1</p>").arg(problem));
        do_previous();
        // The early return skips run(), so the status the caller reads from the wizard is copied
        // here by hand.
        if (wizard)
            wizard->status = result;
        return;
    }
    LibTidewhistle* lib = LibTidewhistle::lib;
    // The lambda reads path through this and drive by reference, so both must stay valid until
    // run() returns.
    run([lib, &drive, this] { return lib->save_drive(path, drive, 0, -1); });
    // Only a run that actually started and ended with -1 can have left a file; tell_partial_file
    // still checks that it exists.
    if (result == -1 && ran())
        tell_partial_file();
}

void SaveImagePage::on_LibTidewhistle_error_handler(QString message, int code, QVariant arg)
{
    switch (code) {
    // Code -2 ends the page with a cancel; arg names the file for the message.
    case -2:
        critical_cancel(failure_text(arg.toString()), message);
        break;
    case -5:
        if (arg.toString().isEmpty()) {
            // The card itself.
            VisitDrivePage::error_handler(message, code, arg);
            return;
        }
        // The file was refused or not created: nothing of it was touched,
        // and the user may name another.
        mark_not_started();
        // Unlike -2, this sends the user back to name another file.
        critical_back(failure_text(arg.toString()), message);
        break;
    // Code -1, like the card's own -5, returns before the error_handled call below.
    case -1:
        VisitDrivePage::error_handler(message, code, arg);
        return;
    default:
        qWarning().noquote() << "SaveImagePage: unexpected error" << code << message;
        break;
    }
    // Every other code, unexpected ones included, is answered with its own code, once a library
    // exists.
    if (LibTidewhistle* lib = LibTidewhistle::lib)
        lib->error_handled(code);
}

QString SaveImagePage::failure_text(const QString& file)
{
    return tr("Tidewhistle couldn't create card image backup %1.").arg(QFileInfo(file).fileName().toHtmlEscaped());
}

void SaveImagePage::tell_partial_file() const
{
    const QFileInfo file(path);
    if (!file.isFile())
        return;
    // The exact byte count in the locale's digit grouping, while the card's size goes through
    // str_size.
    const QString size = QLocale().toString(file.size());
    QString text = tr("The file %1 holds the %2 bytes copied before the backup stopped; the card holds %3.")
                       .arg(path.toHtmlEscaped(), size, LibTidewhistle::str_size(card_bytes));
    text += QLatin1Char(' ');
    text += is_card_image_name(path)
        ? tr("It is marked as an incomplete card image.")
        : tr("Nothing in the file tells that it is incomplete: do not take it for a whole copy of the card.");
    text += QLatin1Char(' ');
    text += tr("Tidewhistle has kept it, as a partial copy of a failing card may be all that is left of it.");
    warning_box(tr("The card image backup is incomplete."), QStringLiteral("<p>%1</p>").arg(text));
}
