/*
 * Builds the card test's mode page and boils its run down to one answer.
 */
#include "wizard/test_option_page.h"

#include "widgets/widget_resources.h"

TestOptionPage::TestOptionPage()
{
    set_header(tr("Test options"), tr("Please select which test mode you want to use."));
    Ui::TestOptionPage::setupUi(wizardFrame);
    disconnect_child_signals();
    indent_under_choice(label, readButton);
    indent_under_choice(readwriteLabel, readwriteButton);
}

bool TestOptionPage::exec()
{
    // 2 is the page's result after Next; any other result gives false whatever is ticked.
    return WizardPage::exec() == 2 && readwriteButton->isChecked();
}
