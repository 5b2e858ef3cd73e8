#pragma once
// One yes/no question as a page, its texts given by the caller each time.
// The choice is kept between runs of the same page.

#include "ui_yes_no_page.h"
#include "wizard/wizard_page.h"

class QPixmap;

class YesNoPage : public WizardPage, public Ui::YesNoPage {
    Q_OBJECT

public:
    enum Choice { Left = -1, No = 0, Yes = 1 };

    YesNoPage();

    // Yes or No after Next; Left after Previous or Cancel. The texts may be
    // rich text: card texts in them must be escaped by the caller. An empty
    // explanation leaves no gap under its choice.
    int exec(const QPixmap& icon, const QString& title, const QString& text, const QString& question,
             const QString& yes_text, const QString& no_text);
};
