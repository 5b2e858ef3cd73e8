#pragma once
// The tools' first page: test the card or erase it.

#include "ui_tool_page.h"
#include "wizard/wizard_page.h"

class ToolPage : public WizardPage, public Ui::ToolPage {
    Q_OBJECT

public:
    enum Choice { Left = -1, Test = 0, Erase = 1 };

    ToolPage();

    // Test or Erase after Next; Left after Previous or Cancel.
    int exec();
};
