/*
 * A wizard page widget with Previous, Next and Cancel buttons. exec() shows the page and runs a
 * local event loop until a button ends it with a result: -1 for cancel, 1 for previous, 2 for
 * next. Clicks pass through the on_*_clicked slots, which record the button and call handlers that
 * by default go to do_previous, do_next or do_cancel. These call finish(), which moves the wizard
 * and leaves the loop. By-name slots are connected only from before_exec() until finish(), so a
 * page that is not running ignores its buttons.
 */
#include "wizard/wizard_page.h"

#include "widgets/message_boxes.h"
#include "widgets/tooltip_form.h"
#include "widgets/tooltip_widget.h"
#include "widgets/widget_resources.h"
#include "wizard/return_key.h"
#include "wizard/wizard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QtDebug>

WizardPage::WizardPage(QFlags<WizardFlag> flags) : QWidget(nullptr), flags(flags)
{
    setupUi(this);
    // setupUi connects by name; a page is connected only while it runs.
    disconnect_child_signals();
    panel(headerFrame, pcLine);
    auto* help = new TooltipWidget(this, true, QString());
    help->setObjectName(QStringLiteral("tooltipWidget"));
    vboxLayout2->insertWidget(0, help);
    line->setFrameShadow(QFrame::Sunken);
    // The text gives Cancel its Alt+letter; Escape presses it too.
    cancelButton->setText(standard_button_text(QMessageBox::Cancel));
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // The click goes through only while Cancel is enabled, so Escape does nothing on a final page,
    // whose Cancel stays disabled.
    connect(escape, &QShortcut::activated, cancelButton, [this] {
        if (cancelButton->isEnabled())
            cancelButton->animateClick();
    });
    set_white_background(headerFrame);
    hide();
}

int WizardPage::exec()
{
    QStackedWidget* stack = wizard ? wizard->stacked_widget() : nullptr;
    // show() runs only when the page is not already current, so its widgets are not set up again.
    if (!stack || stack->currentWidget() != this)
        show();
    if (QWidget* window = main_widget()) {
        if (auto* help = window->findChild<TooltipForm*>()) {
            // Without a language chosen (LANG=C) the interface is English.
            const QString language = resource_language.isEmpty() ? QStringLiteral("en") : resource_language;
            // The help file path is the resource root, the class name, "_tooltipForm_" and the
            // language. For example, a class ErasePage with en gives
            // <root>/ErasePage_tooltipForm_en.html.
            set_html(help, resource_root().absolutePath() + QLatin1Char('/')
                               + QString::fromLatin1(metaObject()->className()) + QStringLiteral("_tooltipForm_")
                               + language + QStringLiteral(".html"));
        }
    }
    clicked = nullptr;
    // If the page was already finished, for example by a handler called before exec, the loop is
    // not entered and runs is not counted.
    if (result == 0) {
        ++runs;
        loop.exec();
    }
    if (result == 0) {
        // The loop was ended from outside: after the application's exit()
        // no loop runs again, so nobody could answer this page.
        clicked = cancelButton;
        do_cancel();
    }
    // The flow reads the result through status as well as through the return value.
    if (wizard)
        wizard->status = result;
    return result;
}

void WizardPage::show()
{
    init_widgets_from_resources(this);
    if (QStackedWidget* stack = wizard ? wizard->stacked_widget() : nullptr)
        stack->setCurrentWidget(this);
    refresh();
}

void WizardPage::before_exec()
{
    result = 0;
    autodisconnect();
    enable_buttons(true);
    autoconnect();
}

void WizardPage::finish(int page_result)
{
    // The slots are disconnected before the wizard moves, so a second click arriving during
    // refresh cannot finish the page again.
    autodisconnect();
    result = page_result;
    // Any result other than 1 or 2, including -1, cancels every page of the wizard.
    if (wizard) {
        if (page_result == 1)
            wizard->previous_page();
        else if (page_result == 2)
            wizard->next_page();
        else
            wizard->cancel_pages();
    }
    refresh();
    loop.exit(0);
}

void WizardPage::do_previous()
{
    finish(1);
}

void WizardPage::do_next()
{
    finish(2);
}

void WizardPage::do_cancel()
{
    finish(-1);
}

// clicked must be one of the three buttons; any other value stops the program with qFatal.
void WizardPage::do_clicked_button()
{
    if (clicked == previousButton)
        do_previous();
    else if (clicked == nextButton)
        do_next();
    else if (clicked == cancelButton)
        do_cancel();
    else
        qFatal("WizardPage::do_clicked_button()");
}

void WizardPage::on_previousButton_clicked()
{
    // The button is recorded before its handler runs, so a handler that only asks the user can end
    // the page later through do_clicked_button.
    clicked = previousButton;
    previousButton_clicked();
}

void WizardPage::on_nextButton_clicked()
{
    clicked = nextButton;
    nextButton_clicked();
}

void WizardPage::on_cancelButton_clicked()
{
    clicked = cancelButton;
    cancelButton_clicked();
}

void WizardPage::previousButton_clicked()
{
    do_previous();
}

void WizardPage::nextButton_clicked()
{
    do_next();
}

void WizardPage::cancelButton_clicked()
{
    do_cancel();
}

// By default, leaving a page undoes nothing.
void WizardPage::unexec() {}

void WizardPage::keyPressEvent(QKeyEvent* event)
{
    if (!is_return_key(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // The page's action has been taken: a late key acts on nothing.
    if (result != 0) {
        event->accept();
        return;
    }
    // Return presses Next while the page is still waiting for an answer.
    press_button_on_return(event, this, nextButton);
}

void WizardPage::refresh()
{
    QWidget* focus = QApplication::focusWidget();
    // Focus on any other widget is treated as none, so the focus is cleared only when it sits on
    // Previous or Cancel.
    if (focus != previousButton && focus != nextButton && focus != cancelButton)
        focus = nullptr;
    // A page that ends before it was shown (a refused confirmation) leaves
    // the focus where it is: on a hidden page it would be lost.
    if (focus != nextButton && !isHidden()) {
        // An enabled Next takes the focus and becomes the button Return acts on.
        if (nextButton->isEnabled()) {
            nextButton->setAutoDefault(true);
            nextButton->setFocus(Qt::OtherFocusReason);
        } else if (focus) {
            focus->clearFocus();
        }
    }
    // Pending non-input events are handled so the page repaints, while user input waits for the
    // page's loop.
    loop.processEvents(QEventLoop::ExcludeUserInputEvents);
}

void WizardPage::enable_buttons(bool on)
{
    previousButton->setEnabled(on);
    nextButton->setEnabled(on);
    // A final page keeps Cancel disabled, whatever enable_buttons is given.
    if (!final)
        cancelButton->setEnabled(on);
}

void WizardPage::set_final()
{
    final = true;
    nextButton->setText(tr("&Finish"));
    cancelButton->setEnabled(false);
}

bool WizardPage::must_reset() const
{
    // A page without a wizard always resets, as if it were reached going forward.
    return wizard ? wizard->forward : true;
}

bool WizardPage::may_ask() const
{
    // A page may ask the user unless the application is quitting.
    return !(wizard && wizard->quitting);
}

void WizardPage::set_header(const QString& title, const QString& text)
{
    // Title and text are inserted unescaped, as rich text.
    titleLabel->setText(QStringLiteral("<h3>%1</h3>%2").arg(title, text));
}

void WizardPage::disconnect_child_signals()
{
    // Cuts only connections whose receiver is the page. The Escape shortcut, whose context is the
    // Cancel button, survives this.
    const QList<QObject*> children = findChildren<QObject*>();
    for (QObject* child : children)
        QObject::disconnect(child, nullptr, this, nullptr);
}

void WizardPage::autoconnect()
{
    // Links the page's on_<child>_<signal> slots. before_exec disconnects them first, so they are
    // never connected twice.
    QMetaObject::connectSlotsByName(this);
}

void WizardPage::autodisconnect()
{
    disconnect_child_signals();
}
