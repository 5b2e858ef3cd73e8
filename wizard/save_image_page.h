#pragma once
// The card backup's progress page: it checks that the file fits where the
// user wants it, copies the card into it, and reports what went wrong with
// the card or the file. A backup that stops early leaves its file in place
// (a partial copy of a failing card may be all there is) and says so.

#include "library/backup_destination.h"
#include "wizard/visit_drive_page.h"

class SaveImagePage : public VisitDrivePage {
    Q_OBJECT

public:
    SaveImagePage();

    // Backs `drive` up into `path`; goes back to the page before when the
    // file would not fit. The caller reads the result from the wizard.
    void exec(const QString& path, const VDrive& drive);

    // Why a file of `file_size` bytes cannot be written at `path` (rich
    // text), or empty when it can.
    static QString space_problem(const QString& path, const BackupRoom& room, qint64 file_size);

public slots:
    void on_LibTidewhistle_error_handler(QString message, int code, QVariant arg);

private:
    // "Tidewhistle couldn't create card image backup" and the file's name.
    static QString failure_text(const QString& file);
    // Tells the name and size of the file a stopped backup left.
    void tell_partial_file() const;

    QString path;
    qint64 card_bytes = 0;
};
