/*
 * Steps through the pages held in the stacked widget that owns the wizard. Pages are added with
 * <<. The flow calls exec() to get the page to run, and the page's result then calls next_page,
 * previous_page or cancel_pages to move current. current indexes pages, and -1 means the wizard
 * has ended: the next exec() resets it to 0 and returns null. history keeps the indices that were
 * left, for Previous. While closing, moves set ending instead of moving, and exec() undoes the
 * pages before it ends.
 */
#include "wizard/wizard.h"

#include "widgets/tooltip_form.h"
#include "widgets/widget_resources.h"
#include "wizard/close_event_filter.h"
#include "wizard/wizard_page.h"

#include <QStackedWidget>

// The stack becomes the QObject parent, which is how stacked_widget() finds it again.
Wizard::Wizard(QStackedWidget* stack) : QObject(stack)
{
    CloseEventFilter::instance().install(this);
}

Wizard::~Wizard()
{
    // Only uninstalls when this wizard is the one installed, so another wizard's installation is
    // left in place.
    if (CloseEventFilter::instance().installed() == this)
        CloseEventFilter::instance().uninstall();
    QStackedWidget* stack = stacked_widget();
    // Pages that were deleted are null through QPointer and are skipped; the others are only taken
    // out of the stack, not deleted.
    for (const QPointer<WizardPage>& page : std::as_const(pages)) {
        if (page && stack)
            stack->removeWidget(page);
    }
    // The close that was turned into a Cancel goes through now.
    if (closing) {
        if (QWidget* window = parent_window())
            window->close();
    }
}

Wizard& Wizard::operator<<(WizardPage& page)
{
    page.wizard = this;
    stacked_widget()->addWidget(&page);
    pages.append(&page);
    return *this;
}

WizardPage* Wizard::page_at(int index) const
{
    // An index out of range, including -1, and a page that was deleted both give null.
    return index >= 0 && index < pages.size() ? pages[index].data() : nullptr;
}

WizardPage* Wizard::exec()
{
    if (ending) {
        ending = false;
        cancel_pages();
    }
    // The wizard has ended: current is reset so the same wizard can run again from its first page.
    if (current == -1) {
        if (QWidget* window = main_widget()) {
            if (auto* help = window->findChild<TooltipForm*>())
                help->hide();
        }
        current = 0;
        return nullptr;
    }
    WizardPage* page = page_at(current);
    if (!page) {
        // Every page from here on is gone.
        current = 0;
        return nullptr;
    }
    page->before_exec();
    // status is cleared, so the flow never reads the previous page's result as this one's.
    status = 0;
    return page;
}

void Wizard::next_page()
{
    // While closing, Next does not move; ending makes the next exec() cancel every page.
    if (closing) {
        ending = true;
        return;
    }
    history.append(current);
    // Skips deleted pages. Going past the last page sets current to -1, which ends the wizard at
    // the next exec().
    do {
        ++current;
    } while (current < pages.size() && !pages[current]);
    if (current >= pages.size())
        current = -1;
    forward = true;
}

void Wizard::previous_page()
{
    if (closing) {
        ending = true;
        return;
    }
    if (WizardPage* page = page_at(current))
        page->unexec();
    // Pops history until a live page without SkipOnPrevious is found. Entries for deleted pages
    // are dropped, each skipped page is undone, and an empty history ends the wizard.
    for (;;) {
        if (history.isEmpty()) {
            current = -1;
            break;
        }
        current = history.takeLast();
        WizardPage* page = page_at(current);
        if (!page)
            continue;
        if (!page->flags.testFlag(WizardPage::SkipOnPrevious))
            break;
        page->unexec();
    }
    forward = false;
}

void Wizard::select(const WizardPage& page, bool shown_while_closing)
{
    // While closing, only a select marked shown_while_closing goes through, and not while
    // quitting. Clearing ending then keeps the pages for the page that is shown.
    if (closing && !(shown_while_closing && !quitting)) {
        ending = true;
        return;
    }
    ending = false;
    // A page not in the list leaves current unchanged.
    for (int i = 0; i < pages.size(); ++i) {
        if (pages[i] == &page) {
            current = i;
            break;
        }
    }
    forward = true;
}

void Wizard::set_way_back(const QList<const WizardPage*>& back)
{
    // An ending wizard undoes its pages; nothing leads back any more.
    if (ending)
        return;
    history.clear();
    for (const WizardPage* page : back) {
        // Pages not in the list are dropped and the order is kept, so the last entry is the first
        // page Previous returns to.
        for (int i = 0; i < pages.size(); ++i) {
            if (pages[i] == page) {
                history.append(i);
                break;
            }
        }
    }
}

void Wizard::cancel_pages()
{
    // Already ended: returning here keeps a second call from undoing the pages twice.
    if (current == -1)
        return;
    if (WizardPage* page = page_at(current))
        page->unexec();
    // Undoes pages from the most recently left back to the first.
    while (!history.isEmpty()) {
        if (WizardPage* page = page_at(history.takeLast()))
            page->unexec();
    }
    current = -1;
}

void Wizard::close()
{
    closing = true;
    // Between the action that ended the wizard and the flow's next exec()
    // there is no page to ask: the flow ends on its own.
    WizardPage* page = page_at(current);
    if (ending || current == -1 || !page)
        return;
    // QPointer notices if the page is deleted while it handles Cancel.
    QPointer<WizardPage> asked = page;
    // clicked is set first, so the page's Cancel handling and do_clicked_button see Cancel as the
    // button that was pressed.
    page->clicked = page->cancelButton;
    page->cancelButton_clicked();
    // The page asked and the user kept it (its clicked button cleared): the
    // window stays open and the task goes on.
    if (asked && asked->result == 0 && !asked->clicked)
        closing = false;
}

void Wizard::keep_open()
{
    closing = false;
}

QStackedWidget* Wizard::stacked_widget() const
{
    return qobject_cast<QStackedWidget*>(parent());
}

QWidget* Wizard::parent_window() const
{
    QWidget* widget = stacked_widget();
    // Walks up the parents to the first top-level window; the result is null when there is no
    // stack.
    while (widget && !(widget->windowType() & Qt::Window))
        widget = widget->parentWidget();
    return widget;
}
