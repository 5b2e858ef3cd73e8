#include "wizard/recover_page.h"

#include "engine/io/drive.h"
#include "widgets/message_boxes.h"
#include "wizard/result_page.h"
#include "wizard/wizard.h"

#include <QMessageBox>
#include <QPixmap>
#include <QScrollBar>

RecoverPage::RecoverPage() : TidewhistlePage(SkipOnPrevious)
{
    set_header(tr("Picture recovery"), tr("Please wait while Tidewhistle recovers your pictures..."));
    Ui::RecoverPage::setupUi(wizardFrame);
    disconnect_child_signals();
}

bool RecoverPage::running() const
{
    return !stopping && result == 0;
}

void RecoverPage::connect_messages(bool on)
{
    LibTidewhistle* lib = LibTidewhistle::lib;
    if (on) {
        connect(lib, &LibTidewhistle::information, messageWidget, &MessageWidget::information);
        connect(lib, &LibTidewhistle::warning, messageWidget, &MessageWidget::warning);
        connect(lib, &LibTidewhistle::critical, messageWidget, &MessageWidget::critical);
        connect(lib, &LibTidewhistle::progress, progressBar, &QProgressBar::setValue);
    } else {
        disconnect(lib, nullptr, messageWidget, nullptr);
        disconnect(lib, nullptr, progressBar, nullptr);
    }
}

int RecoverPage::exec(const VDrive& drive, unsigned drive_size_, unsigned fat_type_, unsigned cluster_size_,
                      QFlags<LibTidewhistle::RecoveryOption> options)
{
    drive_size = drive_size_;
    fat_type = fat_type_;
    cluster_size = cluster_size_;
    connect_messages(true);
    animLabel->hide();
    messageWidget->clear();
    progressBar->setValue(0);
    previousButton->setEnabled(false);
    nextButton->setEnabled(false);
    stopping = false;
    stopped_early = false;
    open_failed = false;
    asking = false;
    ended_while_asking = false;
    show();

    // The library always measures the card itself; the size the user chose
    // travels as the drive's size.
    VDrive target = drive;
    if (!options.testFlag(LibTidewhistle::AutoSize)) {
        target.size = qint64(drive_size) * 1024000;
        options |= LibTidewhistle::AutoSize;
    }
    messageWidget->message(drive.icon(), tr("Analyzing %1...").arg(drive.nice_name()));

    if (!LibTidewhistle::lib->recover(target, options)) {
        if (!open_failed) {
            // Refused without a question: another task still runs.
            qWarning("The recovery of %s was refused: the library is busy", qPrintable(drive.name));
            critical_box(tr("Tidewhistle couldn't start the recovery."),
                         tr("Another task is still running. Please wait until it has ended and try again."));
        }
        connect_messages(false);
        do_cancel();
        return -1;
    }
    const int page_result = WizardPage::exec();
    connect_messages(false);
    return page_result == -1 ? -1 : LibTidewhistle::lib->get_total_file_count();
}

void RecoverPage::on_LibTidewhistle_validate_sizes(uint, uint, uint)
{
    LibTidewhistle::lib->sizes_validated(drive_size, fat_type, cluster_size);
}

void RecoverPage::on_LibTidewhistle_enable_shifting()
{
    // Where the files lie inside clusters, the default is the answer that
    // finds them.
    const bool advised = LibTidewhistle::lib->is_shifting_advised();
    QString informative =
        tr("Tidewhistle has detected that multiple passes could improve recovery results.\nHowever, deep recovery "
           "could increase recovery duration, memory and disk requirements and eventually lead to the abrupt "
           "termination of the recovery if the system runs short of resources.");
    if (advised)
        informative += QStringLiteral("\n\n") + tr("Few files were found so far: deep recovery is advised for this card.");
    const bool skip = yes_no_box(QMessageBox::Question, tr("Skip deep recovery mode?"), informative,
                                 advised ? QMessageBox::No : QMessageBox::Yes);
    // A stop meanwhile has answered the question itself.
    if (running())
        LibTidewhistle::lib->shifting_enabled(!skip);
}

void RecoverPage::on_LibTidewhistle_file_thumbnailed(QString, QImage thumbnail)
{
    if (stopping || thumbnail.isNull())
        return;
    if (animLabel->isHidden()) {
        animLabel->show();
        // The message list has just become shorter.
        messageWidget->scrollToBottom();
    }
    // Pictures coming faster than the strip slides would only be dropped.
    if (animLabel->queued() < DrawPixLabel::max_queued)
        animLabel->enqueueImage(QPixmap::fromImage(thumbnail));
}

void RecoverPage::on_LibTidewhistle_recovery_end(bool cancelled)
{
    if (result != 0)
        return;
    // A stop that came after the recovery's last read has stopped nothing:
    // the card was read to its end.
    if (!cancelled)
        stopped_early = false;
    if (asking) {
        ended_while_asking = true;
        return;
    }
    leave();
}

void RecoverPage::leave()
{
    stopping = true;
    enable_buttons(false);
    refresh();
    if (result != 0)
        return;
    animLabel->reset();
    // The end signal comes before the thread has finished, and a thumbnail
    // may still be read from the card: the page moves on once both have
    // ended, the window answering meanwhile.
    const int run = runs;
    LibTidewhistle::lib->after_recovery_ended(this, [this, run] {
        if (result != 0 || runs != run)
            return;
        // Results put aside before this rerun are still there to be offered.
        if (clicked == cancelButton && LibTidewhistle::lib->get_total_file_count() == 0
            && LibTidewhistle::lib->kept_file_count() < 0)
            do_cancel();
        else
            do_next();
    });
}

bool RecoverPage::ask_before_close()
{
    if (!wizard || !wizard->closing || !may_ask() || !ResultPage::results_held())
        return false;
    asking = true;
    const bool discard = ResultPage::confirm_discard(false);
    asking = false;
    if (discard || !wizard)
        return false;
    wizard->keep_open();
    clicked = nullptr;
    return true;
}

void RecoverPage::cancelButton_clicked()
{
    if (stopping || asking)
        return;
    const bool kept = ask_before_close();
    if (result != 0)
        return;
    if (ended_while_asking) {
        leave();
        return;
    }
    // The user keeps the window: nothing is stopped, and the recovery goes
    // on to the end of the card.
    if (kept)
        return;
    stopping = true;
    stopped_early = true;
    enable_buttons(false);
    refresh();
    if (result != 0)
        return; // its end came meanwhile
    if (LibTidewhistle::lib->get_total_file_count() == 0 && LibTidewhistle::lib->kept_file_count() < 0) {
        // Nothing to show: the wizard ends now. The library closes the card
        // once the recovery has stopped, however long the card takes to
        // answer the read in progress.
        LibTidewhistle::lib->close_drive_later();
        do_cancel();
        return;
    }
    // The recovery's end leads to the files found, or to those put aside
    // before this rerun; the window stays responsive meanwhile, however long
    // the recovery takes to stop.
    LibTidewhistle::lib->stop_recovery();
}

void RecoverPage::on_LibTidewhistle_error_handler(QString message, int code, QVariant arg)
{
    switch (code) {
    case -1: {
        const qint64 offset = arg.toLongLong() * 512;
        messageWidget->critical(QCoreApplication::translate("LibTidewhistle", "Read error at %1!")
                                    .arg(QString::number(offset, 16).rightJustified(8, QLatin1Char('0'))));
        LibTidewhistle::lib->error_handled(code);
        break;
    }
    case -5:
        open_failed = true;
        critical_box(QCoreApplication::translate("LibTidewhistle", "Tidewhistle couldn't access the card."), message);
        // Nothing found: the end of the recovery cancels the wizard.
        clicked = cancelButton;
        LibTidewhistle::lib->error_handled(code);
        break;
    default:
        // Not a question this page knows: the worker gets its own code back,
        // the recovery and its tree stay.
        qWarning("RecoverPage: unexpected error %d answered with its code: %s", code, qPrintable(message));
        LibTidewhistle::lib->error_handled(code);
    }
}

void RecoverPage::unexec()
{
    LibTidewhistle::lib->close_drive_later();
}
