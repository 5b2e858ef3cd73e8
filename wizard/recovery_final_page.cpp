#include "wizard/recovery_final_page.h"

#include "library/lib_tidewhistle.h"
#include "widgets/message_boxes.h"
#include "widgets/widget_resources.h"

RecoveryFinalPage::RecoveryFinalPage()
{
    Ui::RecoveryFinalPage::setupUi(finalFrame);
    disconnect_child_signals();
}

QString RecoveryFinalPage::closing_text(int found, const Outcome& outcome)
{
    QString sentence;
    if (found == 0)
        sentence = tr("Unfortunately, it could not find any files on the card.");
    else if (outcome.copied == 0)
        sentence = tr("It could not copy any of the %1 files found on the card.").arg(found);
    else if (outcome.copied == 1)
        sentence = tr("It has recovered 1 file out of %1 from the card.").arg(found);
    else
        sentence = tr("It has recovered %1 files out of %2 from the card.").arg(outcome.copied).arg(found);
    QString text = QStringLiteral("<b>%1</b>").arg(sentence);
    if (outcome.failed == 1)
        text += QStringLiteral("<br>") + tr("1 file could not be copied whole.");
    else if (outcome.failed > 1)
        text += QStringLiteral("<br>") + tr("%1 files could not be copied whole.").arg(outcome.failed);
    if (outcome.unreadable_sectors > 0)
        text += QStringLiteral("<br>")
                + tr("Unreadable sectors met: %1. The files that touch them hold zeros there.")
                      .arg(outcome.unreadable_sectors);
    return text;
}

int RecoveryFinalPage::exec(const QString& folder, const Outcome& outcome)
{
    const int found = LibTidewhistle::lib->get_total_file_count();
    folderBox->setVisible(outcome.copied > 0);
    folderBox->setChecked(true);
    const int page_result =
        FinalPage::exec(resource_pixmap(QStringLiteral(":/widgets/RecoveryFinalPage_iconLabel.png")),
                        tr("End of recovery"), tr("Tidewhistle has finished recovery."),
                        closing_text(found, outcome));
    if (page_result == 2 && !folderBox->isHidden() && folderBox->isChecked() && !LibTidewhistle::lib->open_url(folder))
        warning_box(tr("Tidewhistle could not show the folder with the recovered files."),
                    QStringLiteral("<p>%1</p>").arg(tr("You will find them in \"%1\".").arg(folder.toHtmlEscaped())));
    return page_result;
}
