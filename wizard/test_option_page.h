#pragma once
// The card test's mode: read-only (the card is left as it is) or read/write
// (every sector is overwritten).

#include "ui_test_option_page.h"
#include "wizard/wizard_page.h"

class TestOptionPage : public WizardPage, public Ui::TestOptionPage {
    Q_OBJECT

public:
    TestOptionPage();

    // True only after Next with the read/write mode chosen; the wizard's
    // status tells Next from Previous and Cancel.
    bool exec();
};
