#pragma once
// A wizard page that talks to the library: while it runs, its slots named
// on_LibTidewhistle_<signal> receive the library object's signals.

#include "wizard/wizard_page.h"

class TidewhistlePage : public WizardPage {
    Q_OBJECT

public:
    explicit TidewhistlePage(QFlags<WizardFlag> flags = {});

    void autoconnect() override;
    void autodisconnect() override;
};
