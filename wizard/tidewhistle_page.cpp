/*
 * Connects the page to the library object while it runs, or falls back to the plain page's wiring
 * when no library object exists.
 */
#include "wizard/tidewhistle_page.h"

#include "library/lib_tidewhistle.h"

TidewhistlePage::TidewhistlePage(QFlags<WizardFlag> flags) : WizardPage(flags) {}

void TidewhistlePage::autoconnect()
{
    if (LibTidewhistle::lib)
        LibTidewhistle::lib->connect(*this);
    else
        WizardPage::autoconnect();
}

void TidewhistlePage::autodisconnect()
{
    if (LibTidewhistle::lib)
        QObject::disconnect(LibTidewhistle::lib, nullptr, this, nullptr);
    disconnect_child_signals();
}
