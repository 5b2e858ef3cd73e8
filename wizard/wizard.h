#pragma once
// A task as a list of pages shown one at a time in the main window's stacked
// widget. A flow function builds the pages and the wizard, then loops: it
// takes the current page from exec(), runs that page's own exec(...) and acts
// on its result, until exec() hands out no page. Next moves along the list,
// Previous back along the history, Cancel ends the wizard; pages left
// backward or cancelled get unexec(). Closing the window while a wizard runs
// is turned into the current page's Cancel.

#include <QList>
#include <QObject>
#include <QPointer>

class QStackedWidget;
class QWidget;
class WizardPage;

class Wizard : public QObject {
    Q_OBJECT

public:
    explicit Wizard(QStackedWidget* stack);
    ~Wizard() override;

    Wizard& operator<<(WizardPage& page);
    // The page to run next, or null when the wizard has ended.
    WizardPage* exec();
    void next_page();
    void previous_page();
    // While the window closes, a selection ends the wizard, unless the page
    // must be seen all the same (how far a stopped task wrote over the card,
    // what a stopped copy wrote): it is shown and the window closes after
    // it. The application's quit shows nothing.
    void select(const WizardPage& page, bool shown_while_closing = false);
    // The pages Previous goes back through from here, the last first,
    // whatever way the current page was reached (a task that ended, was
    // stopped or refused leads back to the same page).
    void set_way_back(const QList<const WizardPage*>& back);
    void cancel_pages();
    // The window is being closed: the current page handles it as its Cancel,
    // and every later move ends the wizard. The pages are undone when the
    // flow asks for its next page, so that a page shown while closing (the
    // report of a stopped task) still finds what they hold.
    void close();
    // The page asked about a close and the user kept the window: the task
    // goes on where the page leads.
    void keep_open();

    QStackedWidget* stacked_widget() const;
    QWidget* parent_window() const;

    // The result the last page stored: -1 cancel, 1 previous, 2 next, 0 none.
    int status = 0;
    int current = 0;
    bool forward = true;
    bool closing = false;
    // The application is quitting (its quit(), the desktop session's end):
    // the close comes from outside, and pages end without asking.
    bool quitting = false;

private:
    WizardPage* page_at(int index) const;

    // A move while closing ended the wizard: the pages are cancelled in
    // exec(), unless a page to be seen is selected first.
    bool ending = false;

    QList<QPointer<WizardPage>> pages;
    QList<int> history;
};
