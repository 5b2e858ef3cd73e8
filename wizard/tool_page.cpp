#include "wizard/tool_page.h"

#include <QCoreApplication>

ToolPage::ToolPage()
{
    set_header(QCoreApplication::translate("TidewhistleForm", "Tools"),
               tr("Please select which tool you want to use."));
    Ui::ToolPage::setupUi(wizardFrame);
    disconnect_child_signals();
}

int ToolPage::exec()
{
    if (WizardPage::exec() != 2)
        return Left;
    return eraseButton->isChecked() ? Erase : Test;
}
