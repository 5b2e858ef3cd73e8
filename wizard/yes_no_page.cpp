/*
 * Builds the yes/no page inside the wizard frame and runs it, each call setting the texts and
 * turning the base page's result into the caller's choice.
 */
#include "wizard/yes_no_page.h"

#include "widgets/widget_resources.h"

#include <QCoreApplication>

YesNoPage::YesNoPage()
{
    Ui::YesNoPage::setupUi(wizardFrame);
    // Leaves the new children unconnected, since the page connects them only while it runs.
    disconnect_child_signals();
    indent_under_choice(yesLabel, yesButton);
    indent_under_choice(noLabel, noButton);
    // Not the boxes' "&No": its letter would be the Next button's.
    yesButton->setText(tr("&Yes"));
    noButton->setText(tr("N&o"));
}

int YesNoPage::exec(const QPixmap& icon, const QString& title, const QString& text, const QString& question,
                    const QString& yes_text, const QString& no_text)
{
    set_pixmap(iconLabel, icon);
    set_header(title, text);
    questionLabel->setText(question);
    yesLabel->setText(yes_text);
    noLabel->setText(no_text);
    yesLabel->setVisible(!yes_text.isEmpty());
    noLabel->setVisible(!no_text.isEmpty());
    // Previous (1) and Cancel (-1) both give Left; the buttons are left as they are, so the choice
    // stays for the next run.
    if (WizardPage::exec() != 2)
        return Left;
    return yesButton->isChecked() ? Yes : No;
}
