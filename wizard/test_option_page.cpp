#include "wizard/test_option_page.h"

TestOptionPage::TestOptionPage()
{
    set_header(tr("Test options"), tr("Please select which test mode you want to use."));
    Ui::TestOptionPage::setupUi(wizardFrame);
    disconnect_child_signals();
}

bool TestOptionPage::exec()
{
    return WizardPage::exec() == 2 && readwriteButton->isChecked();
}
