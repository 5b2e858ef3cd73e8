#pragma once
// The last page of the backup, erase and test tasks: a tall picture, the
// task's header and closing text, a thank-you line, the product's web page
// and the copyright line. Next reads "Finish"; Cancel is disabled. A page
// that needs more puts its own form into the empty `finalFrame`.

#include "ui_final_page.h"
#include "wizard/wizard_page.h"

class QPixmap;

class FinalPage : public WizardPage, public Ui::FinalPage {
    Q_OBJECT

public:
    FinalPage();

    // `final_text` may be rich text; card texts in it must be escaped by the caller.
    int exec(const QPixmap& icon, const QString& title, const QString& text, const QString& final_text);
};
