#include "wizard/visit_drive_page.h"

#include "library/drive_identity.h"
#include "library/lib_tidewhistle.h"
#include "widgets/message_boxes.h"
#include "widgets/wait_cursor.h"
#include "widgets/widget_resources.h"
#include "wizard/wizard.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtDebug>

VisitDrivePage::VisitDrivePage(const QPixmap& icon, const QString& title, const QString& text, const QPixmap& left,
                               const QPixmap& right)
    : TidewhistlePage(WizardPage::SkipOnPrevious)
{
    if (!icon.isNull())
        set_pixmap(iconLabel, icon);
    set_header(title, text);
    Ui::VisitDrivePage::setupUi(wizardFrame);
    disconnect_child_signals();
    messageWidget->hide();
    animLabel->setIcons(left, right);
    animLabel->setSpeedDigit();
    timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("timer"));
}

QString VisitDrivePage::identity_text(const VDrive& drive)
{
    const DriveIdentity identity = identify_drive(drive);
    QStringList lines;
    if (drive.kind == VDrive::ImageDrive)
        lines << tr("File: %1").arg(identity.device.toHtmlEscaped());
    else
        lines << tr("Device: %1").arg(identity.device.toHtmlEscaped());
    if (!identity.model.isEmpty())
        lines << tr("Model: %1").arg(identity.model.toHtmlEscaped());
    lines << tr("Size: %1").arg(identity.size.toHtmlEscaped());
    if (!identity.labels.isEmpty())
        lines << tr("Label: %1").arg(identity.labels.join(QStringLiteral(", ")).toHtmlEscaped());
    return lines.join(QStringLiteral("<br>"));
}

QString VisitDrivePage::sector_line(int code, const QVariant& sector, const QString& message)
{
    const QString offset = QStringLiteral("%1").arg(sector.toLongLong() * 512, 8, 16, QLatin1Char('0'));
    const QString where = code == -2 ? QCoreApplication::translate("LibTidewhistle", "Write error at %1").arg(offset)
                                     : QCoreApplication::translate("LibTidewhistle", "Read error at %1").arg(offset);
    // The read/write test tells a mismatch by an empty message.
    const QString why = message.isEmpty() ? QCoreApplication::translate(
                                                "LibTidewhistle", "the data read back differs from the data written")
                                          : message;
    return QCoreApplication::translate("LibTidewhistle", "%1: %2", "where an error happened, and why").arg(where, why);
}

void VisitDrivePage::begin(const VDrive& drive)
{
    outcome = VisitRecord::Declined;
    started = false;
    user_cancelled = false;
    failed = false;
    back_on_end = false;
    failure.clear();
    writes_to_card = false;
    drive_bytes = drive.size;
    critical_messages.clear();
}

void VisitDrivePage::exec(Operation operation, const VDrive& drive, char mode, const QString& question,
                          const QString& action)
{
    begin(drive);
    // Only the tasks that write over the card ask before they start.
    writes_to_card = !question.isEmpty();
    if (!question.isEmpty()) {
        // The question's first bold part is the box's title; the drive's
        // identity goes under the rest.
        if (!confirm_box(QMessageBox::Warning, question + QStringLiteral("<br><br>") + identity_text(drive), QString(),
                         action)) {
            do_previous();
            if (wizard)
                wizard->status = result;
            return;
        }
    }
    LibTidewhistle* lib = LibTidewhistle::lib;
    const QMetaObject::Connection errors
        = connect(lib, &LibTidewhistle::error_handler, this, &VisitDrivePage::error_handler);
    animLabel->mode = mode;
    run([lib, operation, &drive] { return (lib->*operation)(drive); });
    disconnect(errors);
}

void VisitDrivePage::run(const std::function<bool()>& start)
{
    outcome = VisitRecord::Failed;
    show();
    {
        // Writing visits unmount the card first, which may ask for rights.
        WaitCursor wait(this);
        waiting = &wait;
        started = start();
        waiting = nullptr;
    }
    if (!started) {
        // The library has told why through its error question.
        animLabel->reset();
        do_cancel();
        if (wizard)
            wizard->status = result;
        return;
    }
    WizardPage::exec();
}

void VisitDrivePage::mark_not_started()
{
    started = false;
}

VisitRecord VisitDrivePage::record() const
{
    VisitRecord record;
    record.outcome = outcome;
    record.failure = failure;
    record.bytes = drive_bytes;
    record.messages = critical_messages;
    const LibTidewhistle* lib = LibTidewhistle::lib;
    if (!started || !lib)
        return record;
    record.read_errors = lib->get_read_errors();
    record.write_errors = lib->get_write_errors();
    record.start = lib->visit_start;
    record.end = lib->visit_end;
    record.speed = lib->speed;
    record.written = lib->visit_written;
    // The walk measures whole seconds; the whole card over the whole time is
    // the true average, also for a run shorter than a second.
    const qint64 ms = record.start.msecsTo(record.end);
    if (outcome == VisitRecord::Finished && ms > 0)
        record.speed = drive_bytes * 1000 / ms;
    return record;
}

void VisitDrivePage::show()
{
    messageWidget->hide();
    progressBar->setValue(0);
    leftLabel->clear();
    rightLabel->clear();
    previousButton->setEnabled(false);
    nextButton->setEnabled(false);
    stopping = false;
    animLabel->start(50);
    WizardPage::show();
}

void VisitDrivePage::autoconnect()
{
    TidewhistlePage::autoconnect();
    if (LibTidewhistle* lib = LibTidewhistle::lib)
        connect(lib, &LibTidewhistle::progress, progressBar, &QProgressBar::setValue);
    timer->start(1000);
}

void VisitDrivePage::autodisconnect()
{
    timer->stop();
    if (LibTidewhistle* lib = LibTidewhistle::lib)
        disconnect(lib, nullptr, progressBar, nullptr);
    TidewhistlePage::autodisconnect();
}

void VisitDrivePage::on_timer_timeout()
{
    on_LibTidewhistle_progress(-1);
}

void VisitDrivePage::on_LibTidewhistle_progress(int)
{
    const LibTidewhistle* lib = LibTidewhistle::lib;
    if (!lib)
        return;
    // Until a second has passed nothing is measured yet.
    const int speed = lib->speed;
    if (speed <= 0) {
        leftLabel->clear();
        rightLabel->clear();
        return;
    }
    leftLabel->setText(QCoreApplication::translate("LibTidewhistle", "%1 remaining",
                                                   "remaining time during card testing: 00:01:23 remaining")
                           .arg(duration_text(lib->remaining)));
    rightLabel->setText(speed_text(speed));
}

bool VisitDrivePage::confirm_stop_on_close()
{
    // Cancel is plain; a closed window would quit without the page that
    // tells how far the card was overwritten: ask first.
    if (!writes_to_card || !wizard || !wizard->closing || !may_ask())
        return true;
    const bool stop = confirm_box(QMessageBox::Warning, tr("Tidewhistle is still writing to the card."),
                                  tr("If you stop now, the card keeps its old data only beyond the part already "
                                     "written. Tidewhistle will tell how far it wrote, then close. Do you want to "
                                     "stop?"),
                                  tr("&Stop"));
    return stop && !stopping && result == 0;
}

void VisitDrivePage::cancelButton_clicked()
{
    if (stopping)
        return;
    if (!confirm_stop_on_close()) {
        // The window stays open and the task goes on.
        if (!stopping && result == 0)
            clicked = nullptr;
        return;
    }
    stopping = true;
    user_cancelled = true;
    enable_buttons(false);
    refresh();
    animLabel->reset();
    if (LibTidewhistle* lib = LibTidewhistle::lib) {
        // Still waiting for the card to end a stopped task: it never starts.
        if (lib->is_start_waiting())
            mark_not_started();
        // The end signal follows once the card has answered the read or
        // write in progress, which may take as long as a failing card does.
        lib->stop_drive();
    }
}

void VisitDrivePage::on_LibTidewhistle_drive_end(bool cancelled)
{
    if (result != 0)
        return;
    stopping = true;
    enable_buttons(false);
    animLabel->reset();
    if (user_cancelled || failed || cancelled) {
        // The end signal comes just before the walk's thread has finished.
        if (LibTidewhistle* lib = LibTidewhistle::lib; lib && user_cancelled)
            lib->cancel_drive();
        outcome = user_cancelled ? VisitRecord::Cancelled : started ? VisitRecord::Stopped : VisitRecord::Failed;
        if (back_on_end && !user_cancelled)
            do_previous();
        else
            do_cancel();
        return;
    }
    refresh();
    if (LibTidewhistle* lib = LibTidewhistle::lib)
        lib->cancel_drive();
    outcome = VisitRecord::Finished;
    do_next();
}

void VisitDrivePage::error_handler(QString message, int code, QVariant arg)
{
    switch (code) {
    case -1:
    case -2:
        critical_message(sector_line(code, arg, message));
        break;
    case -5:
        // Also when the visit waited for a stopped task: it never started.
        mark_not_started();
        critical_cancel(QCoreApplication::translate("LibTidewhistle", "Tidewhistle couldn't access the card."), message);
        break;
    default:
        // Not one of ours: noted, answered, and the work goes on.
        qWarning().noquote() << "VisitDrivePage: unexpected error" << code << message;
        break;
    }
    if (LibTidewhistle* lib = LibTidewhistle::lib)
        lib->error_handled(code);
}

void VisitDrivePage::critical_cancel(const QString& text, const QString& detail)
{
    animLabel->reset();
    failed = true;
    failure = detail;
    stopping = true;
    enable_buttons(false);
    if (waiting)
        waiting->release();
    critical_box(text, detail.isEmpty() ? QString() : QStringLiteral("<p>%1</p>").arg(detail.toHtmlEscaped()));
    if (waiting)
        waiting->again();
    clicked = cancelButton;
}

void VisitDrivePage::critical_back(const QString& text, const QString& detail)
{
    // Set before the box: the end may be reported while it is open.
    back_on_end = true;
    critical_cancel(text, detail);
    clicked = previousButton;
}

void VisitDrivePage::critical_message(const QString& text)
{
    critical_messages.append(text);
    if (messageWidget->isHidden())
        messageWidget->show();
    messageWidget->critical(text);
}
