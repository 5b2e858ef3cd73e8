// Message boxes: the rich title split, the wrappers' buttons, an exit() that
// ends an open box, the library's workers paused exactly while a box is open
// (nested boxes too, a worker waiting for an answer left alone), the dialog
// script for boxes and file dialogs, keys pressed in a box, and an
// unanswered box or dialog ending the test instead of waiting.

#include "engine/core/engine_messages.h"
#include "library/lib_tidewhistle.h"
#include "library/thread_registry.h"
#include "library/wakeable_thread.h"
#include "looping_worker.h"
#include "ui_support.h"
#include "widgets/dialog_script.h"
#include "widgets/file_dialogs.h"
#include "widgets/message_boxes.h"

#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Blocked at its pause point (its gate closed and reached).
bool held(const LoopingWorker& worker)
{
    // Uses wait_until's default timeout and returns its result. A worker that never blocks in time
    // gives false, which the callers check.
    return ui_support::wait_until([&] { return worker.gate->is_blocked(); });
}

// Sets stop first. A worker that asked a question and is still parked waiting for its answer is
// woken, so it can see stop before wait() joins its thread.
void finish(LoopingWorker& worker)
{
    worker.stop = true;
    if (worker.ask_first && worker.is_waiting())
        worker.wake();
    worker.wait();
}

// Returns only after the worker reports itself registered, so a box opened right afterwards
// already counts it among the workers it pauses.
std::unique_ptr<LoopingWorker> start_worker(bool ask_first = false)
{
    auto worker = std::make_unique<LoopingWorker>();
    worker->ask_first = ask_first;
    worker->start();
    ui_support::wait_until([&] { return worker->registered.load(); });
    return worker;
}

// Runs `body` inside the application's loop, so that an exit() in it ends
// only this run.
void in_application_loop(const std::function<void()>& body)
{
    // The body is queued, so it runs after exec() has started the loop. Its own exit(0) then ends
    // the loop. A body that has already called exit, as the exit test does, ends the loop just the
    // same.
    QTimer::singleShot(0, qApp, [body] {
        body();
        QCoreApplication::exit(0);
    });
    // Blocks until the queued body has run and exit() has been called.
    QApplication::exec();
}

} // namespace

// Each test function gets a fresh UiTestScope and LibTidewhistle. Boxes are answered through
// DialogScript, which records every box and file request for the checks.
class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rich_title_split_data();
    void rich_title_split();
    void wrappers_data();
    void wrappers();
    void keys_in_a_box_data();
    void keys_in_a_box();
    void exit_ends_an_open_box_as_its_escape_button();
    void box_pauses_running_workers_until_closed();
    void nested_boxes_nest_the_pause();
    void worker_waiting_for_an_answer_is_not_paused();
    void box_resumes_only_what_it_paused();
    void file_dialogs_take_the_scripted_answers_data();
    void file_dialogs_take_the_scripted_answers();
    void fatal_box_without_an_answer_is_not_shown();
    void unanswered_box_or_dialog_ends_the_test_data();
    void unanswered_box_or_dialog_ends_the_test();

private:
    std::unique_ptr<ui_support::UiTestScope> scope;
    // Reset before the scope in cleanup(), reversing the order in which init() creates them.
    std::unique_ptr<LibTidewhistle> library;
};

void MessageBoxTest::init()
{
    scope = std::make_unique<ui_support::UiTestScope>();
    library = std::make_unique<LibTidewhistle>();
}

void MessageBoxTest::cleanup()
{
    library.reset();
    scope.reset();
}

// A text that opens with a closed <b> title followed by more words is split into title and
// informative text, but only when no informative text is given. With informative text given, the
// whole text is wrapped in bold instead. Every other form is shown unchanged.
void MessageBoxTest::rich_title_split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("informative");
    QTest::addColumn<QString>("shown_text");
    QTest::addColumn<QString>("shown_informative");

    QTest::newRow("bold title and more words") << "<b>Card removed</b>Insert it again." << ""
                                               << "<b>Card removed</b>" << "Insert it again.";
    QTest::newRow("informative text given: wrapped, never split")
        << "<b>Card removed</b>Insert it again." << "Details" << "<b><b>Card removed</b>Insert it again.</b>"
        << "Details";
    QTest::newRow("plain text stays plain") << "Nothing found." << "" << "Nothing found." << "";
    QTest::newRow("other rich text is not split") << "<i>Nothing</i> found." << "" << "<i>Nothing</i> found." << "";
    QTest::newRow("bold without its end is not split") << "<b>Nothing found." << "" << "<b>Nothing found." << "";
    QTest::newRow("bold inside the text is not a title")
        << "Erase <b>CARD</b> now?" << "" << "Erase <b>CARD</b> now?" << "";
}

void MessageBoxTest::rich_title_split()
{
    QFETCH(QString, text);
    QFETCH(QString, informative);
    QFETCH(QString, shown_text);
    QFETCH(QString, shown_informative);
    // The answer is scripted before the box opens, so information_box returns at once with Ok.
    DialogScript::answer_box(QMessageBox::Ok);
    information_box(text, informative);
    QCOMPARE(DialogScript::boxes().size(), 1);
    QCOMPARE(DialogScript::boxes().first().text, shown_text);
    QCOMPARE(DialogScript::boxes().first().informative_text, shown_informative);
}

// wrapper picks the case of the switch below: 0 critical, 1 warning, 2 information, 3 yes/no.
// One-button boxes use Ok as both default and escape; the yes/no box uses Yes as default and No as
// escape.
void MessageBoxTest::wrappers_data()
{
    QTest::addColumn<int>("wrapper");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("default_button");
    QTest::addColumn<int>("escape_button");
    QTest::addColumn<bool>("yes");

    const int ok = QMessageBox::Ok, yes = QMessageBox::Yes, no = QMessageBox::No;
    QTest::newRow("critical") << 0 << ok << int(QMessageBox::Critical) << ok << ok << ok << false;
    QTest::newRow("warning") << 1 << ok << int(QMessageBox::Warning) << ok << ok << ok << false;
    QTest::newRow("information") << 2 << ok << int(QMessageBox::Information) << ok << ok << ok << false;
    QTest::newRow("yes/no answered yes") << 3 << yes << int(QMessageBox::Question) << (yes | no) << yes << no << true;
    QTest::newRow("yes/no answered no") << 3 << no << int(QMessageBox::Question) << (yes | no) << yes << no << false;
}

void MessageBoxTest::wrappers()
{
    QFETCH(int, wrapper);
    QFETCH(int, answer);
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(int, default_button);
    QFETCH(int, escape_button);
    QFETCH(bool, yes);
    DialogScript::answer_box(QMessageBox::StandardButton(answer));
    bool result = false;
    switch (wrapper) {
    case 0: critical_box(QStringLiteral("text")); break;
    case 1: warning_box(QStringLiteral("text")); break;
    case 2: information_box(QStringLiteral("text")); break;
    default:
        // result is true only when the answer is Yes. The one-button wrappers leave it false.
        result = yes_no_box(QMessageBox::Question, QStringLiteral("text"), QString(), QMessageBox::Yes);
    }
    const DialogScript::Box box = DialogScript::boxes().first();
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(int(box.buttons), buttons);
    QCOMPARE(int(box.default_button), default_button);
    QCOMPARE(int(box.escape_button), escape_button);
    QCOMPARE(result, yes);
}

// The confirmation kind always defaults to No. Escape gives false even when Yes is the default,
// because the escape button stays No.
void MessageBoxTest::keys_in_a_box_data()
{
    QTest::addColumn<int>("kind"); // 0 yes/no box, 1 confirmation with a named action
    QTest::addColumn<int>("default_button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("pressed_on"); // the box's focused button
    QTest::addColumn<bool>("yes");
    const int yes = QMessageBox::Yes, no = QMessageBox::No;
    QTest::newRow("Return on the default Yes") << 0 << yes << int(Qt::Key_Return) << yes << true;
    QTest::newRow("Return on the default No") << 0 << no << int(Qt::Key_Return) << no << false;
    QTest::newRow("keypad Enter on the default Yes") << 0 << yes << int(Qt::Key_Enter) << yes << true;
    QTest::newRow("Escape with Yes the default") << 0 << yes << int(Qt::Key_Escape) << yes << false;
    QTest::newRow("Return on a confirmation") << 1 << no << int(Qt::Key_Return) << no << false;
    QTest::newRow("Escape on a confirmation") << 1 << no << int(Qt::Key_Escape) << no << false;
}

// A key pressed as a person would on the box's focused button: Return takes
// the default button, Escape the escape button (No).
void MessageBoxTest::keys_in_a_box()
{
    QFETCH(int, kind);
    QFETCH(int, default_button);
    QFETCH(int, key);
    QFETCH(int, pressed_on);
    QFETCH(bool, yes);
    // Instead of choosing a button, the script presses this key on whichever button has the focus.
    DialogScript::answer_box_with_key(Qt::Key(key));
    const bool result = kind == 0 ? yes_no_box(QMessageBox::Question, QStringLiteral("Go on?"), QString(),
                                               QMessageBox::StandardButton(default_button))
                                  : confirm_box(QMessageBox::Warning, QStringLiteral("Erase?"), QString(),
                                                QStringLiteral("&Erase"));
    QCOMPARE(result, yes);
    QCOMPARE(DialogScript::boxes().size(), 1);
    QCOMPARE(int(DialogScript::boxes().first().default_button), default_button);
    // key_button records the focused button the key was pressed on, which must be the default
    // button.
    QCOMPARE(int(DialogScript::boxes().first().key_button), pressed_on);
}

// The scripted answer calls exit() from inside the open box and picks no button. message_box must
// then return its escape button, Cancel. The later yes/no box returns false, its escape button No.
void MessageBoxTest::exit_ends_an_open_box_as_its_escape_button()
{
    int result = -1;
    in_application_loop([&] {
        DialogScript::answer_box([](QMessageBox&) {
            QCoreApplication::exit(0);
            return QMessageBox::NoButton;
        });
        result = message_box(QMessageBox::Question, QStringLiteral("Stop?"), QString(),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
                             QMessageBox::Cancel);
        // Every later box returns at once, as its escape button too.
        DialogScript::answer_box(QMessageBox::NoButton);
        QVERIFY(!yes_no_box(QMessageBox::Question, QStringLiteral("Again?"), QString(), QMessageBox::Yes));
    });
    QCOMPARE(result, int(QMessageBox::Cancel));
}

// The worker must move before the box, be held at its gate while the box is open, and move again
// afterwards. The library is left unsuspended and the gate depth back at 0.
void MessageBoxTest::box_pauses_running_workers_until_closed()
{
    auto worker = start_worker();
    QVERIFY(worker->progresses());
    bool was_held = false;
    DialogScript::answer_box([&](QMessageBox&) {
        was_held = held(*worker);
        return QMessageBox::Ok;
    });
    information_box(QStringLiteral("Paused?"));
    QVERIFY(was_held);
    QVERIFY(!library->is_suspended());
    QCOMPARE(worker->gate->depth(), 0);
    QVERIFY(worker->progresses());
    finish(*worker);
}

// Each open box adds one pause level: depth 2 inside the inner box, 1 once it closes, and 0 after
// the outer one.
void MessageBoxTest::nested_boxes_nest_the_pause()
{
    auto worker = start_worker();
    int inner_depth = -1, outer_depth_after_inner = -1;
    DialogScript::answer_box([&](QMessageBox&) {
        DialogScript::answer_box([&](QMessageBox&) {
            inner_depth = worker->gate->depth();
            return QMessageBox::Ok;
        });
        warning_box(QStringLiteral("Inner"));
        outer_depth_after_inner = worker->gate->depth();
        return QMessageBox::Ok;
    });
    information_box(QStringLiteral("Outer"));
    QCOMPARE(inner_depth, 2);
    QCOMPARE(outer_depth_after_inner, 1);
    QCOMPARE(worker->gate->depth(), 0);
    QVERIFY(worker->progresses());
    finish(*worker);
}

// With ask_first, the worker starts by waiting for an answer. It is not paused by the box: its
// gate depth stays 0 while the box is open.
void MessageBoxTest::worker_waiting_for_an_answer_is_not_paused()
{
    auto worker = start_worker(true);
    QVERIFY(ui_support::wait_until([&] { return worker->is_waiting(); }));
    int depth_in_box = -1;
    DialogScript::answer_box([&](QMessageBox&) {
        depth_in_box = worker->gate->depth();
        // The box may itself answer the question: the worker goes on.
        worker->wake();
        return QMessageBox::Ok;
    });
    information_box(QStringLiteral("Answer"));
    QCOMPARE(depth_in_box, 0);
    QVERIFY(worker->progresses());
    finish(*worker);
}

// library->suspend() holds before at depth 1. The box adds and removes only its own level, so
// before is still held at depth 1 afterwards. during, started inside the box, was never paused.
// Only resume() releases before.
void MessageBoxTest::box_resumes_only_what_it_paused()
{
    auto before = start_worker();
    library->suspend(); // paused by someone else, before the box
    QVERIFY(held(*before));
    std::unique_ptr<LoopingWorker> during;
    DialogScript::answer_box([&](QMessageBox&) {
        during = start_worker();
        return QMessageBox::Ok;
    });
    information_box(QStringLiteral("Box"));
    QCOMPARE(before->gate->depth(), 1);
    QVERIFY(held(*before));
    QCOMPARE(during->gate->depth(), 0);
    QVERIFY(during->progresses());
    library->resume();
    QVERIFY(before->progresses());
    finish(*before);
    finish(*during);
}

// An empty path stands for a cancelled dialog. An empty selected filter means the filter
// out-parameter is left untouched. A folder dialog takes no filter.
void MessageBoxTest::file_dialogs_take_the_scripted_answers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("selected");
    QTest::newRow("open") << int(DialogScript::FileKind::Open) << "/tmp/card.cib" << "Card images (*.cib)";
    QTest::newRow("save, cancelled") << int(DialogScript::FileKind::Save) << "" << "";
    QTest::newRow("folder") << int(DialogScript::FileKind::Folder) << "/tmp/pictures" << "";
}

void MessageBoxTest::file_dialogs_take_the_scripted_answers()
{
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(QString, selected);
    // Queues the path and filter that the next file dialog returns.
    DialogScript::answer_file(path, selected);
    QString filter = QStringLiteral("unchanged");
    QString result;
    const QString filters = QStringLiteral("Card images (*.cib);;All files (*)");
    switch (DialogScript::FileKind(kind)) {
    case DialogScript::FileKind::Open:
        result = open_file_name(nullptr, QStringLiteral("Open"), QStringLiteral("/home"), filters, &filter);
        break;
    case DialogScript::FileKind::Save:
        result = save_file_name(nullptr, QStringLiteral("Save"), QStringLiteral("/home"), filters, &filter);
        break;
    case DialogScript::FileKind::Folder:
        result = existing_folder(nullptr, QStringLiteral("Folder"), QStringLiteral("/home"));
        break;
    }
    QCOMPARE(result, path);
    // filter is overwritten only when a selected filter was scripted; otherwise it keeps
    // "unchanged".
    QCOMPARE(filter, selected.isEmpty() ? QStringLiteral("unchanged") : selected);
    const DialogScript::FileRequest request = DialogScript::file_requests().first();
    QCOMPARE(int(request.kind), kind);
    QCOMPARE(request.folder, QStringLiteral("/home"));
    // The recorded request keeps the folder and the filter list passed in; a folder request
    // records an empty filter.
    QCOMPARE(request.filter, kind == int(DialogScript::FileKind::Folder) ? QString() : filters);
}

// With no answer scripted, fatal_box still returns. The box is recorded with its fatal flag set
// and its text as given.
void MessageBoxTest::fatal_box_without_an_answer_is_not_shown()
{
    fatal_box(QStringLiteral("FATAL: gone"));
    QCOMPARE(DialogScript::boxes().size(), 1);
    QVERIFY(DialogScript::boxes().first().fatal);
    QCOMPARE(DialogScript::boxes().first().text, QStringLiteral("FATAL: gone"));
}

// Each case runs in a child process that must end on its own with the message on stderr. The 65 in
// the last message is the value of Qt::Key_A, the key scripted in key_leaves_the_box_open.
void MessageBoxTest::unanswered_box_or_dialog_ends_the_test_data()
{
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("message");
    QTest::newRow("box") << "unanswered-box" << "Unanswered message box: Is anyone there?";
    QTest::newRow("file dialog") << "unanswered-dialog" << "Unanswered file dialog: Open a card image";
    QTest::newRow("a key that answers nothing") << "key-leaves-the-box-open"
                                                << "Scripted key 65 left the message box open: Is anyone there?";
}

void MessageBoxTest::unanswered_box_or_dialog_ends_the_test()
{
    QFETCH(QString, child);
    QFETCH(QString, message);
    // The child gets 20000 ms. finished means it ended within that time, and crashed that it ended
    // abnormally, as an unanswered box must.
    const ui_support::ChildResult result = ui_support::run_child(child, {}, 20000);
    QVERIFY2(result.finished, "an unanswered box must not wait");
    QVERIFY(result.crashed);
    QVERIFY2(result.err.contains(message), qPrintable(result.err));
}

namespace {

// DialogScript::start() is called with no answer scripted, so the box or file dialog finds no
// answer and must end the process. Reaching return 0 would mean it did not.
int unanswered(int argc, char** argv, bool box)
{
    QApplication app(argc, argv);
    DialogScript::start();
    if (box)
        information_box(QStringLiteral("Is anyone there?"));
    else
        open_file_name(nullptr, QStringLiteral("Open a card image"), QString(), QString());
    return 0;
}

// Key_A matches none of the box's buttons, so the box would stay open and the script must end the
// process instead.
int key_leaves_the_box_open(int argc, char** argv)
{
    QApplication app(argc, argv);
    DialogScript::start();
    DialogScript::answer_box_with_key(Qt::Key_A);
    information_box(QStringLiteral("Is anyone there?"));
    return 0;
}

// Maps the names passed to run_child to the entry points each child process runs.
const ui_support::ChildCases children{
    {QStringLiteral("unanswered-box"), [](int argc, char** argv) { return unanswered(argc, argv, true); }},
    {QStringLiteral("unanswered-dialog"), [](int argc, char** argv) { return unanswered(argc, argv, false); }},
    {QStringLiteral("key-leaves-the-box-open"), key_leaves_the_box_open},
};

} // namespace

// Registers the children cases alongside the MessageBoxTest slots, so the same binary can run
// either the tests or a named child case.
TW_UI_TEST_MAIN(MessageBoxTest, children)
#include "test_message_boxes.moc"
