#pragma once
// One page of a wizard: a header with icon and title, the page's own frame,
// and Previous, Next and Cancel. A page runs in its own event loop until one
// of its actions moves the wizard; it is connected to its children (and, for
// a TidewhistlePage, to the library) only while it runs.

#include "ui_wizard_page.h"

#include <QEventLoop>
#include <QFlags>
#include <QPointer>
#include <QWidget>

class Wizard;

class WizardPage : public QWidget, public Ui::WizardPage {
    Q_OBJECT

public:
    enum WizardFlag {
        // Going back passes over this page (pages that run work).
        SkipOnPrevious = 0x1,
    };
    Q_DECLARE_FLAGS(WizardFlags, WizardFlag)

    explicit WizardPage(QFlags<WizardFlag> flags = {});

    // Shows the page and runs it until an action; -1 cancel, 1 previous,
    // 2 next. A loop ended from outside (the application's exit) counts as
    // Cancel, so a flow never waits on a page nobody can answer.
    int exec();
    void before_exec();
    void enable_buttons(bool on);
    // The last page: Next reads "Finish" and Cancel stays disabled.
    void set_final();
    // Lets pending events run (no user input) and puts the focus on Next.
    void refresh();
    // Whether the page was reached going forward and should reset itself.
    bool must_reset() const;
    // Whether the page may ask before it throws work away: not while the
    // application quits.
    bool may_ask() const;
    void set_header(const QString& title, const QString& text);
    // Disconnects every descendant's signals from this page.
    void disconnect_child_signals();

    virtual void autoconnect();
    virtual void autodisconnect();
    virtual void previousButton_clicked();
    virtual void nextButton_clicked();
    virtual void cancelButton_clicked();
    // Undoes what the page did when it is left backward or cancelled.
    virtual void unexec();
    // Decorates the page and makes it the stacked widget's current one.
    virtual void show();

    QPushButton* clicked = nullptr;
    QPointer<Wizard> wizard;
    QFlags<WizardFlag> flags;
    QEventLoop loop;
    // Loops run so far: tells one run of the page from the next, also when
    // the page is shown again without another page in between.
    int runs = 0;
    int result = 0;
    bool final = false;

public slots:
    void do_previous();
    void do_next();
    void do_cancel();
    // Carries out the action of `clicked`, for pages that ask or stop work
    // before they let a button act.
    void do_clicked_button();
    void on_previousButton_clicked();
    void on_nextButton_clicked();
    void on_cancelButton_clicked();

protected:
    // Return or Enter that the focused widget left unhandled presses the
    // focused push button, else Next (Finish on a final page) when it is
    // enabled: the pages live in the main window, where no dialog does it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finish(int page_result);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(WizardPage::WizardFlags)
