// The wizard framework driven by a flow over stub pages: every way of leaving
// a page (Next, Previous, Cancel, a selection, closing the window, the
// application's quit() and exit(), the session's end, an exit() while a box
// is open) gives the right wizard status, page order and order of unexec,
// and nothing hangs. A page that asks before Cancel keeps the window and
// the task when the user says No to a close, and is not asked when the
// application quits.

#include "ui_support.h"
#include "app/translations.h"
#include "widgets/dialog_script.h"
#include "widgets/message_boxes.h"
#include "wizard/wizard.h"
#include "wizard/wizard_page.h"

#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <deque>
#include <memory>

namespace {

// Every unexec appends the page's number to the shared log, so the log shows the order of unexec,
// for example "3","2","1","0" after a Cancel on page 3 of four.
class StubPage : public WizardPage {
    Q_OBJECT

public:
    // The log is held by reference, so the list must outlive the page; in run_flow it is
    // run.unexecs, which is declared before the pages.
    StubPage(int number, QFlags<WizardFlag> flags, QStringList& log) : WizardPage(flags), number(number), log(log) {}

    void unexec() override { log.append(QString::number(number)); }

    // With ask_on_next, Next asks first and goes on only after Yes.
    void nextButton_clicked() override
    {
        if (ask_on_next) {
            // The answer is kept even when it is No, so a test can read it after the page run
            // ends.
            answer_was_yes = yes_no_box(QMessageBox::Question, QStringLiteral("Go on?"), QString(), QMessageBox::Yes);
            if (!answer_was_yes)
                return;
        }
        do_clicked_button();
    }

    // With ask_on_cancel, Cancel (and so a close) asks first, unless the
    // application quits; No keeps the page.
    void cancelButton_clicked() override
    {
        if (ask_on_cancel && may_ask()
            && !yes_no_box(QMessageBox::Warning, QStringLiteral("Leave?"), QString(), QMessageBox::No)) {
            clicked = nullptr;
            return;
        }
        do_clicked_button();
    }

    // Also the page's index in run_flow's pages vector, which a "selectN" action relies on.
    const int number;
    bool ask_on_next = false;
    bool ask_on_cancel = false;
    // Starts true, so a page that never asked reads as answered Yes.
    bool answer_was_yes = true;

private:
    QStringList& log;
};

// One run's result: status is the wizard's final status, visits holds the numbers of the pages
// exec() handed out in order, and unexecs is filled by StubPage::unexec through its log reference.
struct FlowRun {
    int status = 0;
    QStringList visits;
    QStringList unexecs;
};

// The shape every flow has: run the page handed out, act on its result,
// until the wizard hands out none. Each page run gets the next action.
FlowRun run_flow(QWidget& window, QStackedWidget& stack, const QString& flags, QStringList actions)
{
    FlowRun run;
    std::vector<std::unique_ptr<StubPage>> pages;
    // One page per letter: 'S' gives SkipOnPrevious and any other letter no flags, so "-S--" makes
    // pages 0 to 3 with only page 1 skipped on Previous.
    for (int i = 0; i < flags.size(); ++i) {
        const QFlags<WizardPage::WizardFlag> page_flags
            = flags[i] == QLatin1Char('S') ? WizardPage::SkipOnPrevious : QFlags<WizardPage::WizardFlag>();
        pages.push_back(std::make_unique<StubPage>(i, page_flags, run.unexecs));
    }
    auto wizard = std::make_unique<Wizard>(&stack);
    for (auto& page : pages)
        *wizard << *page;
    while (WizardPage* handed = wizard->exec()) {
        auto* page = static_cast<StubPage*>(handed);
        run.visits.append(QString::number(page->number));
        // Aborting the process makes a flow that runs more pages than it has actions fail at once
        // instead of waiting forever.
        if (actions.isEmpty())
            qFatal("the flow ran out of actions on page %d", page->number);
        const QString steps = actions.takeFirst();
        // "a+b" takes a and then b on the same run of the page.
        QTimer::singleShot(0, page, [page, steps, &window] {
            for (const QString& action : steps.split(QLatin1Char('+'))) {
                if (action == QLatin1String("asking"))
                    page->ask_on_cancel = true;
                else if (action == QLatin1String("close-no") || action == QLatin1String("close-yes")) {
                    page->ask_on_cancel = true;
                    // The answer is queued before the close, so the box that Cancel shows on this
                    // asking page is answered rather than left waiting.
                    DialogScript::answer_box(action.endsWith(QLatin1String("yes")) ? QMessageBox::Yes : QMessageBox::No);
                    window.close();
                } else if (action == QLatin1String("session-end")) {
                    // What the session manager sends when the desktop logs out.
                    QEvent quit(QEvent::Quit);
                    // Sent directly to the application, this runs now, within this step.
                    QCoreApplication::sendEvent(qApp, &quit);
                } else if (action == QLatin1String("next") || action.startsWith(QLatin1String("select")))
                    page->nextButton->click();
                else if (action == QLatin1String("previous"))
                    page->previousButton->click();
                else if (action == QLatin1String("cancel"))
                    page->cancelButton->click();
                else if (action == QLatin1String("close"))
                    window.close();
                else if (action == QLatin1String("quit"))
                    QCoreApplication::quit();
                else if (action == QLatin1String("exit"))
                    QCoreApplication::exit(0);
                else if (action == QLatin1String("box-exit")) {
                    // Next now opens a box, and the scripted answer calls exit() while that box is
                    // still open, returning no button.
                    page->ask_on_next = true;
                    DialogScript::answer_box([](QMessageBox&) {
                        QCoreApplication::exit(0);
                        return QMessageBox::NoButton;
                    });
                    page->nextButton->click();
                }
            }
        });
        const int result = page->exec();
        // The jump happens only when the run ended with result 2; mid(6) drops "select", so
        // "select3" selects pages[3], as in the selection row, which visits 0, 1, 3 and then 1
        // again.
        if (steps.startsWith(QLatin1String("select")) && result == 2)
            wizard->select(*pages[steps.mid(6).toInt()]);
    }
    // Status is read before the wizard is destroyed; the flow test then checks that the stack
    // holds no page.
    run.status = wizard->status;
    wizard.reset();
    return run;
}

} // namespace

class WizardTest : public QObject {
    Q_OBJECT

private slots:
    void flow_data();
    void flow();
    void destroyed_page_is_passed_over();
    void cancel_answers_its_letter_and_escape_data();
    void cancel_answers_its_letter_and_escape();
};

void WizardTest::flow_data()
{
    QTest::addColumn<QString>("flags"); // one letter a page: S skips on Previous
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("visits");
    QTest::addColumn<QStringList>("unexecs");
    QTest::addColumn<bool>("window_stays");

    using L = QStringList;
    QTest::newRow("previous on the first page") << "----" << L{"previous"} << 1 << L{"0"} << L{"0"} << true;
    QTest::newRow("next on the last page") << "----" << L{"next", "next", "next", "next"} << 2
                                           << L{"0", "1", "2", "3"} << L{} << true;
    // Trace: next 0→1, next 1→2, Previous from 2 passes over page 1 to page 0, then Cancel gives
    // -1 and unexec runs on 2, 1 and 0, the skipped page included.
    QTest::newRow("previous passes over a skipped page")
        << "-S--" << L{"next", "next", "previous", "cancel"} << -1 << L{"0", "1", "2", "0"} << L{"2", "1", "0"}
        << true;
    // Previous from page 1 finds only the skipped page 0 behind it, so the wizard ends with status
    // 1, as Previous on the first page does.
    QTest::newRow("only skipped pages behind: the wizard ends")
        << "S---" << L{"next", "previous"} << 1 << L{"0", "1"} << L{"1", "0"} << true;
    QTest::newRow("a selection then previous returns to the page left by next")
        << "----" << L{"next", "select3", "previous", "cancel"} << -1 << L{"0", "1", "3", "1"} << L{"3", "1", "0"}
        << true;
    QTest::newRow("cancel deep in the list") << "----" << L{"next", "next", "next", "cancel"} << -1
                                             << L{"0", "1", "2", "3"} << L{"3", "2", "1", "0"} << true;
    QTest::newRow("closing the window mid-page") << "----" << L{"next", "next", "close"} << -1
                                                 << L{"0", "1", "2"} << L{"2", "1", "0"} << false;
    QTest::newRow("quit() mid-page") << "----" << L{"next", "quit"} << -1 << L{"0", "1"} << L{"1", "0"} << false;
    // Unlike quit() and closing, exit() leaves the window visible.
    QTest::newRow("exit() mid-page") << "----" << L{"next", "exit"} << -1 << L{"0", "1"} << L{"1", "0"} << true;
    QTest::newRow("exit() while a box is open") << "----" << L{"next", "box-exit"} << -1 << L{"0", "1"}
                                                << L{"1", "0"} << true;
    // No keeps page 1 and its task, so the "+next" in the same run goes on to page 2; no unexec
    // runs and the status is 2.
    QTest::newRow("closing the window, the page asks, No: the task goes on")
        << "----" << L{"next", "close-no+next", "next", "next"} << 2 << L{"0", "1", "2", "3"} << L{} << true;
    QTest::newRow("closing the window, the page asks, Yes")
        << "----" << L{"next", "close-yes"} << -1 << L{"0", "1"} << L{"1", "0"} << false;
    // "asking" turns on ask_on_cancel, but with no scripted answer; quit and the session's end
    // must cancel without showing the box.
    QTest::newRow("quit() on a page that would ask") << "----" << L{"next", "asking+quit"} << -1 << L{"0", "1"}
                                                     << L{"1", "0"} << false;
    QTest::newRow("the session's end on a page that would ask")
        << "----" << L{"next", "asking+session-end"} << -1 << L{"0", "1"} << L{"1", "0"} << false;
}

void WizardTest::flow()
{
    QFETCH(QString, flags);
    QFETCH(QStringList, actions);
    QFETCH(int, status);
    QFETCH(QStringList, visits);
    QFETCH(QStringList, unexecs);
    QFETCH(bool, window_stays);

    ui_support::UiTestScope scope;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* stack = new QStackedWidget(&window);
    layout->addWidget(stack);
    window.show();

    FlowRun run;
    bool flow_ended = false;
    // Inside the application's loop, where quit() acts.
    QTimer::singleShot(0, &window, [&] {
        run = run_flow(window, *stack, flags, actions);
        flow_ended = true;
        QCoreApplication::exit(0);
    });
    QApplication::exec();

    // Fails if the loop ended before run_flow returned.
    QVERIFY(flow_ended);
    QCOMPARE(run.visits, visits);
    QCOMPARE(run.unexecs, unexecs);
    QCOMPARE(run.status, status);
    QCOMPARE(window.isVisible(), window_stays);
    QCOMPARE(stack->count(), 0);
    // Every scripted box answer must have been used.
    QCOMPARE(DialogScript::pending_box_answers(), 0);
}

void WizardTest::destroyed_page_is_passed_over()
{
    ui_support::UiTestScope scope;
    QWidget window;
    auto* stack = new QStackedWidget(&window);
    QStringList log;
    auto first = std::make_unique<StubPage>(0, QFlags<WizardPage::WizardFlag>(), log);
    auto second = std::make_unique<StubPage>(1, QFlags<WizardPage::WizardFlag>(), log);
    auto third = std::make_unique<StubPage>(2, QFlags<WizardPage::WizardFlag>(), log);
    Wizard wizard(stack);
    wizard << *first << *second << *third;
    QCOMPARE(wizard.exec(), first.get());
    // The second page is destroyed between its neighbours' runs; the wizard must pass over it both
    // ways.
    second.reset();
    wizard.next_page();
    QCOMPARE(wizard.exec(), third.get());
    wizard.previous_page();
    QCOMPARE(wizard.exec(), first.get());
    // Only the third page's unexec ran, on Previous; the destroyed page's never ran, and the first
    // page was handed out again without one.
    QCOMPARE(log, QStringList{"2"});
}

void WizardTest::cancel_answers_its_letter_and_escape_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key"); // "letter": Alt and the letter its text shows; "escape"
    QTest::addColumn<QString>("letter");
    // Each language is tested twice, once with Alt and the letter and once with Escape.
    for (const auto& [language, letter] : {std::pair{"en", "C"}, std::pair{"de", "A"}, std::pair{"fr", "U"}}) {
        QTest::addRow("%s, its letter", language) << language << "letter" << letter;
        QTest::addRow("%s, Escape", language) << language << "escape" << letter;
    }
}

// The page's Cancel shows a letter in every language: Alt and that letter
// cancel the page, as Escape does, pressed where the focus is.
void WizardTest::cancel_answers_its_letter_and_escape()
{
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, letter);
    ui_support::UiTestScope scope;
    const InterfaceLanguage chosen({language});
    ui_support::WizardWindow shown;
    QWidget& window = shown.widget;
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QStringList unexecs;
    StubPage page(0, {}, unexecs);
    Wizard wizard(shown.stack);
    wizard << page;
    QCOMPARE(wizard.exec(), &page);
    // The mnemonic comes from Cancel's shown text in the chosen language, so the row's letter
    // checks what the translation marks.
    const QKeyCombination mnemonic = QKeySequence::mnemonic(page.cancelButton->text())[0];
    bool cancelled = false;
    QString focus;
    ui_support::when_running(page, [&] {
        if (key == QLatin1String("letter"))
            focus = ui_support::press_key(&window, mnemonic.key(), mnemonic.keyboardModifiers());
        else
            focus = ui_support::press_key(&window, Qt::Key_Escape);
        // Waits up to 2000 ms for the page to get a result; if none comes, Next ends the page run
        // so the test fails on the checks below instead of hanging.
        cancelled = ui_support::wait_until([&] { return page.result != 0; }, 2000);
        if (!cancelled)
            page.nextButton->click();
    });
    page.exec();
    // The key must have been pressed while the focus was on nextButton, so Cancel's letter and
    // Escape are shown to act away from Cancel itself.
    QCOMPARE(focus, QStringLiteral("nextButton"));
    QCOMPARE(QKeySequence(mnemonic).toString(), QStringLiteral("Alt+") + letter);
    QVERIFY(cancelled);
    QCOMPARE(wizard.status, -1);
    // After Cancel the wizard hands out no further page.
    QCOMPARE(wizard.exec(), nullptr);
}

QTEST_MAIN(WizardTest)
#include "test_wizard.moc"
