#pragma once
// The progress page of every task that walks a whole card: erasing, the two
// tests and (as SaveImagePage) the card backup. It asks for confirmation
// first when the task writes to the card, naming the drive plainly; then it
// runs the library's operation and shows the moving digits, the progress,
// the remaining time and the speed until the library reports the end. Read
// and write errors are listed as they come and kept for the closing report;
// a card that cannot be reached ends the page as cancelled.

#include "ui_visit_drive_page.h"
#include "wizard/tidewhistle_page.h"
#include "wizard/visit_report.h"

#include "engine/io/drive.h"

#include <QPixmap>
#include <QStringList>
#include <QVariant>

#include <functional>

class LibTidewhistle;
class QTimer;
class WaitCursor;

class VisitDrivePage : public TidewhistlePage, public Ui::VisitDrivePage {
    Q_OBJECT

public:
    using Operation = bool (LibTidewhistle::*)(const VDrive&);

    // A null `icon` leaves the header icon to the widget resources; `left`
    // and `right` stand at the two ends of the moving digits.
    VisitDrivePage(const QPixmap& icon, const QString& title, const QString& text, const QPixmap& left,
                   const QPixmap& right);

    // With a `question`, asks it first (`action` names the button that goes
    // ahead) and goes back to the page before unless the user agrees. Then
    // runs `operation` on `drive` with the digits in `mode` until it ends.
    // The caller reads the page's result from the wizard and record().
    void exec(Operation operation, const VDrive& drive, char mode, const QString& question, const QString& action);

    // What the last run did; the library's figures only when it started.
    VisitRecord record() const;

    // The lines that tell which drive is meant: device, model, size, labels
    // (escaped rich text).
    static QString identity_text(const VDrive& drive);
    // "Read error at 0007d000 : ..." for a sector.
    static QString sector_line(int code, const QVariant& sector, const QString& message);

    void autoconnect() override;
    void autodisconnect() override;
    void cancelButton_clicked() override;
    void show() override;

    // Shows the box and ends the page as cancelled when the library reports the end.
    void critical_cancel(const QString& text, const QString& detail);
    // The same, but the page goes back to the one before, where the user can
    // choose again: for a task refused before it touched anything.
    void critical_back(const QString& text, const QString& detail);
    // Lists an error line.
    void critical_message(const QString& text);

    // The error lines of the current run, in order.
    QStringList critical_messages;
    QTimer* timer;
    // The page is ending: further clicks and late signals do nothing.
    bool stopping = false;

public slots:
    void on_timer_timeout();
    void on_LibTidewhistle_progress(int n);
    void on_LibTidewhistle_drive_end(bool cancelled);
    void error_handler(QString message, int code, QVariant arg);

protected:
    // Forgets the last run.
    void begin(const VDrive& drive);
    // Shows the page, calls `start` (which may ask for rights: the wait
    // cursor is on meanwhile) and runs the page until the operation ends.
    void run(const std::function<bool()>& start);
    // The run never reached the card (a refused destination, say): the
    // library's figures are not this run's.
    void mark_not_started();
    bool ran() const { return started; }

private:
    // While the window closes, a task that writes over the card asks
    // before it stops; false keeps it running.
    bool confirm_stop_on_close();

    VisitRecord::Outcome outcome = VisitRecord::Declined;
    bool started = false;
    bool user_cancelled = false;
    bool failed = false;
    bool back_on_end = false;
    bool writes_to_card = false;
    QString failure;
    qint64 drive_bytes = 0;
    WaitCursor* waiting = nullptr;
};
