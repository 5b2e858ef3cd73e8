#include "wizard/save_page.h"

#include "library/file_names.h"
#include "library/lib_tidewhistle.h"
#include "library/vdir.h"
#include "library/vfile.h"
#include "widgets/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QStyle>

#include <algorithm>
#include <climits>

SavePage::SavePage() : TidewhistlePage(SkipOnPrevious)
{
    Ui::SavePage::setupUi(wizardFrame);
    animLabel->setSpeedThumbSize();
    disconnect_child_signals();
}

int SavePage::exec(const QString& title, const QString& text, const SCalls<IDirFile>& calls,
                   const QSet<QString>& passed_over)
{
    set_header(title, text);
    LibTidewhistle* lib = LibTidewhistle::lib;
    ignore_errors = false;
    visited_count = copied_count = zeroed_count = failed_count = 0;
    unreadable_sectors = 0;
    user_stopped = false;
    stopped = false;
    saved_at_start = lib->saved_files.load();
    zeroed_at_start = lib->zeroed_files.load();
    sectors_at_start = lib->zeroed_sectors.load();
    failed_at_start = lib->failed_saves.load();
    // Every call takes the destination folder first.
    destination = calls.isEmpty() ? QString() : calls.first().args.toList().value(0).toString();
    progressBar->setRange(0, std::max(1, lib->get_checked_file_count() - int(passed_over.size())));
    progressBar->setValue(0);
    previousButton->setEnabled(false);
    nextButton->setEnabled(false);
    stopping = false;
    show();
    if (!lib->visit_tree(VDir(), calls, LibTidewhistle::CheckedOnly, passed_over)) {
        // A walk still runs and ours did not start: no end will come for it.
        qWarning("The copy was not started: a tree walk still runs");
        critical_box(tr("Tidewhistle couldn't start copying."),
                     tr("Another task is still running. Please wait until it has ended and try again."));
        do_cancel();
        return -1;
    }
    return WizardPage::exec();
}

void SavePage::on_LibTidewhistle_file_visited(QString file)
{
    if (stopping)
        return;
    ++visited_count;
    progressBar->setValue(std::min(visited_count, progressBar->maximum()));
    // The strip shows what it can slide in; more would only be dropped.
    if (animLabel->queued() >= DrawPixLabel::max_queued)
        return;
    const VFile done(file);
    const QImage thumbnail = done.thumbnail();
    QPixmap pixmap;
    if (thumbnail.isNull()) {
        const int side = style()->pixelMetric(QStyle::PM_LargeIconSize);
        pixmap = done.icon().pixmap(QSize(side, side));
    } else {
        pixmap = QPixmap::fromImage(thumbnail);
    }
    if (!pixmap.isNull())
        animLabel->enqueueImage(pixmap);
}

void SavePage::count_outcomes()
{
    // Counted where the files are written: a file whose write error was
    // answered with Yes is reported done all the same, yet is no copy. The
    // unreadable sectors are those each copied file holds as zeros, whether
    // the analysis or the copy met them first.
    LibTidewhistle* lib = LibTidewhistle::lib;
    copied_count = lib->saved_files.load() - saved_at_start;
    zeroed_count = lib->zeroed_files.load() - zeroed_at_start;
    unreadable_sectors = lib->zeroed_sectors.load() - sectors_at_start;
    failed_count = lib->failed_saves.load() - failed_at_start;
}

void SavePage::on_LibTidewhistle_tree_end()
{
    if (result != 0)
        return;
    if (user_stopped) {
        LibTidewhistle::lib->cancel_tree();
        count_outcomes();
        // What was copied before the stop is reported like any copy's.
        do_next();
        return;
    }
    stopping = true;
    enable_buttons(false);
    refresh();
    if (result != 0)
        return;
    animLabel->reset();
    // The end signal comes before the walk's thread has finished.
    LibTidewhistle::lib->cancel_tree();
    count_outcomes();
    do_next();
}

void SavePage::cancelButton_clicked()
{
    if (stopping)
        return;
    LibTidewhistle* lib = LibTidewhistle::lib;
    // The walk stays paused from the question until the stop has reached
    // it: after Yes, no file is begun (the box's own pause ends when it
    // closes, before the stop is asked for).
    lib->suspend();
    const bool stop = yes_no_box(QMessageBox::Warning, tr("You are currently copying files to the chosen location."),
                                 tr("Do you want to stop copying them?"), QMessageBox::No);
    if (!stop || stopping || result != 0) {
        lib->resume();
        return;
    }
    stopping = true;
    user_stopped = true;
    stopped = true;
    enable_buttons(false);
    refresh();
    animLabel->reset();
    // Releases the paused walk to its end, which comes once the card has
    // answered the read in progress (the end signal then finishes the page).
    lib->stop_tree();
    lib->resume();
}

QString SavePage::question_text(const QVariant& arg, const QString& fallback_name)
{
    const bool zeroed = arg.canConvert<CopiedWithZeros>();
    QString name = zeroed ? arg.value<CopiedWithZeros>().name : arg.toString();
    // A folder's report may name none: the destination then.
    if (name.isEmpty())
        name = fallback_name;
    const QString shown = shown_file_name(name).toHtmlEscaped();
    if (zeroed) {
        // Written, whole but for the sectors the card could not give.
        const int sectors = int(std::min<qint64>(arg.value<CopiedWithZeros>().sectors, INT_MAX));
        return tr("Tidewhistle copied %1 with %Ln unreadable sector(s) written as zeros. Do you want to continue?",
                  nullptr, sectors)
            .arg(shown);
    }
    return tr("Tidewhistle couldn't create %1. Do you want to continue?").arg(shown);
}

void SavePage::on_LibTidewhistle_error_handler(QString message, int code, QVariant arg)
{
    LibTidewhistle* lib = LibTidewhistle::lib;
    if (ignore_errors) {
        lib->error_handled(0);
        return;
    }
    if (code == -1) {
        lib->error_handled(-1);
        return;
    }
    if (code != -14) {
        // Not a question this page knows: the worker gets its own code back,
        // the copy and the recovered tree stay.
        qWarning("SavePage: unexpected error %d answered with its code: %s", code, qPrintable(message));
        lib->error_handled(code);
        return;
    }
    // A file copied with zeros has its count in the question: the detail
    // tells what the rest of it is. It was copied, so the box warns; a file
    // that could not be created is a failure.
    const bool zeroed = arg.canConvert<CopiedWithZeros>();
    const QString detail = zeroed ? tr("Everything else in the file was copied as it is on the card.") : message;
    const int button = message_box(zeroed ? QMessageBox::Warning : QMessageBox::Critical,
                                   question_text(arg, destination), detail,
                                   QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::Cancel, QMessageBox::Yes,
                                   QMessageBox::Cancel);
    // A stop meanwhile has answered the question itself.
    if (stopping || result != 0)
        return;
    switch (button) {
    case QMessageBox::Yes:
        lib->error_handled(0);
        break;
    case QMessageBox::YesToAll:
        ignore_errors = true;
        lib->error_handled(0);
        break;
    case QMessageBox::Cancel:
        // The walk ends at this entry.
        stopped = true;
        lib->error_handled(-14);
        break;
    default:
        qFatal("SavePage::on_LibTidewhistle_error_handler()");
    }
}
