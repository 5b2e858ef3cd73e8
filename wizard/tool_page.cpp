/*
 * Builds the tools' first page, titled with the main window's button text, and turns its run into
 * a Choice.
 */
#include "wizard/tool_page.h"

#include "widgets/widget_resources.h"

#include <QCoreApplication>

ToolPage::ToolPage()
{
    // The title is the main window's button text.
    const QString title = QCoreApplication::translate("TidewhistleForm", "Tools");
    set_header(title, tr("Please select which tool you want to use."));
    Ui::ToolPage::setupUi(wizardFrame);
    disconnect_child_signals();
    indent_under_choice(label_3, testButton);
    indent_under_choice(erasetextLabel, eraseButton);
}

int ToolPage::exec()
{
    // Any result other than 2 gives Left, whichever button ended the page.
    if (WizardPage::exec() != 2)
        return Left;
    return eraseButton->isChecked() ? Erase : Test;
}
