#include "wizard/recovery_final_page.h"

#include "library/lib_tidewhistle.h"
#include "widgets/message_boxes.h"
#include "widgets/widget_resources.h"

#include <algorithm>
#include <climits>

RecoveryFinalPage::RecoveryFinalPage()
{
    Ui::RecoveryFinalPage::setupUi(finalFrame);
    disconnect_child_signals();
}

QString RecoveryFinalPage::closing_text(int found, const Outcome& outcome)
{
    if (found == 0)
        return QStringLiteral("<b>%1</b>").arg(tr("Unfortunately, it could not find any files on the card."));
    // A file with zeros in place of unreadable sectors is in the folder all
    // the same: it counts as recovered, and the lines below tell the rest.
    const int recovered = outcome.copied + outcome.zeroed;
    // Files found before a stop are not all the card holds: no "N out of N".
    QString text = QStringLiteral("<b>%1</b>").arg(
        outcome.recovery_stopped
            ? tr("It has recovered %Ln file(s) out of the %L1 found before the recovery was stopped.", nullptr,
                 recovered)
                  .arg(found)
            : tr("It has recovered %Ln file(s) out of %L1 from the card.", nullptr, recovered).arg(found));
    const auto line = [&text](const QString& sentence) { text += QStringLiteral("<br>") + sentence; };
    if (outcome.zeroed > 0) {
        const int sectors = int(std::min<qint64>(outcome.unreadable_sectors, INT_MAX));
        line(tr("%Ln file(s) could not be copied whole.", nullptr, outcome.zeroed) + QLatin1Char(' ')
             + tr("The copied files hold zeros in place of %Ln unreadable sector(s).", nullptr, sectors));
    }
    if (outcome.failed > 0)
        line(tr("%Ln file(s) could not be created.", nullptr, outcome.failed));
    if (outcome.cut > 0)
        line(tr("%Ln file(s) were truncated at a size limit: nothing on the card told where they ended.", nullptr, outcome.cut));
    if (outcome.incomplete > 0)
        line(tr("%Ln file(s) are incomplete: the card holds only part of them.", nullptr, outcome.incomplete));
    if (outcome.stopped) {
        // The chosen files the copy never reached: neither in the folder nor
        // among those it could not create.
        const int left_out = std::max(0, found - outcome.hidden - outcome.not_chosen - recovered - outcome.failed);
        QString stop = tr("The copy was stopped.");
        if (left_out > 0)
            stop += QLatin1Char(' ') + tr("%Ln chosen file(s) were not copied.", nullptr, left_out);
        line(stop);
    }
    if (outcome.not_chosen > 0)
        line(tr("%Ln file(s) were not chosen for copying.", nullptr, outcome.not_chosen));
    if (outcome.hidden > 0)
        line(tr("%Ln picture(s) that could not be shown were hidden and not copied.", nullptr, outcome.hidden));
    if (outcome.thumbnails_stopped)
        line(tr("The extraction of the embedded thumbnails was stopped."));
    if (outcome.thumbnails_failed > 0)
        line(tr("%Ln embedded thumbnail(s) could not be extracted.", nullptr, outcome.thumbnails_failed));
    return text;
}

QString RecoveryFinalPage::icon_name(int found, const Outcome& outcome)
{
    const bool whole = found > 0 && !outcome.recovery_stopped && !outcome.stopped && !outcome.thumbnails_stopped
        && outcome.zeroed == 0 && outcome.failed == 0 && outcome.thumbnails_failed == 0
        && outcome.cut == 0 && outcome.incomplete == 0 && outcome.copied > 0;
    return whole ? QStringLiteral(":/widgets/RecoveryFinalPage_iconLabel.png")
                 : QStringLiteral(":/widgets/RecoverPage_iconLabel.png");
}

int RecoveryFinalPage::exec(const QString& folder, const Outcome& copy_outcome)
{
    const LibTidewhistle& lib = *LibTidewhistle::lib;
    // The ticks cannot change between the copy and this page: what was not
    // ticked, and what was hidden, was never handed to the copy.
    Outcome outcome = copy_outcome;
    const int listed = lib.get_total_file_count();
    outcome.hidden = lib.get_hidden_file_count();
    outcome.not_chosen = std::max(0, listed - lib.get_checked_file_count());
    const int found = listed + outcome.hidden;
    folderBox->setVisible(outcome.copied + outcome.zeroed > 0);
    folderBox->setChecked(true);
    // Shown first: showing puts the page's stock picture in place.
    show();
    const int page_result =
        FinalPage::exec(resource_pixmap(icon_name(found, outcome)), tr("End of recovery"),
                        outcome.recovery_stopped ? tr("The recovery was stopped before the end of the card.")
                                                 : tr("Tidewhistle has finished recovery."),
                        closing_text(found, outcome));
    if (page_result == 2 && !folderBox->isHidden() && folderBox->isChecked() && !LibTidewhistle::lib->open_url(folder))
        warning_box(tr("Tidewhistle could not show the folder with the recovered files."),
                    QStringLiteral("<p>%1</p>").arg(tr("You will find them in \"%1\".").arg(folder.toHtmlEscaped())));
    return page_result;
}
