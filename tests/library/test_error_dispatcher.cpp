// Errors are counted and turned into questions for the interface; the
// reporting worker blocks until it is answered or the work is cancelled.

#include "library/error_dispatcher.h"
#include "library/lib_tidewhistle.h"
#include "library/thread_registry.h"
#include "library/wakeable_thread.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <functional>

namespace {

// A worker that reports errors one after another.
class Reporter : public WakeableThread {
public:
    QList<int> codes;
    int pause_ms = 0; // between reports
    QList<int> answers;
    std::atomic<int> done{0};

    void run() override
    {
        register_thread_port();
        for (int code : codes) {
            answers << error_dispatcher->handle_error(QStringLiteral("Input/output error"), code, QVariant(qlonglong(done.load())));
            ++done;
            if (pause_ms)
                QThread::msleep(static_cast<unsigned long>(pause_ms));
        }
        unregister_thread();
    }
};

// The page side: answers each question through the library, as a page does.
class Page : public QObject {
    Q_OBJECT
public:
    std::function<int(int)> answer_for = [](int) { return 0; };
    bool answer = true;
    QList<int> asked;
    QList<QVariant> args;
public slots:
    void on_error(const QString&, int code, const QVariant& arg)
    {
        asked << code;
        args << arg;
        if (answer)
            LibTidewhistle::lib->error_handled(answer_for(code));
    }
};

} // namespace

class ErrorDispatcherTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void without_a_receiver_only_counts();
    void a_worker_blocks_until_answered();
    void question_on_the_interface_thread_is_answered_directly();
    void cancel_from_the_box_on_the_interface_thread();
    void repeat_window_gives_the_previous_answer();
    void repeat_window_is_kept_per_code();
    void window_follows_every_second_question();
    void disabling_answers_the_pending_question_with_its_code();
    void an_answer_without_a_question_changes_nothing();
    void counts_from_many_workers();

private:
    LibTidewhistle* lib = nullptr;
    Page* page = nullptr;
};

void ErrorDispatcherTest::initTestCase()
{
    thread_timing::set_handshake_delay_for_tests(5);
}

void ErrorDispatcherTest::cleanupTestCase()
{
    thread_timing::set_handshake_delay_for_tests(250);
}

void ErrorDispatcherTest::init()
{
    lib = new LibTidewhistle;
    page = new Page;
}

void ErrorDispatcherTest::cleanup()
{
    delete page;
    delete lib;
}

void ErrorDispatcherTest::without_a_receiver_only_counts()
{
    QSignalSpy spy(lib, &LibTidewhistle::error_handler);
    // A spy is a receiver too; count with the spy gone.
    spy.disconnect();
    QObject::disconnect(lib, &LibTidewhistle::error_handler, nullptr, nullptr);
    QCOMPARE(lib->get_read_errors(), 0);
    QCOMPARE(error_dispatcher->handle_error("Input/output error", -1, QVariant(qlonglong(5))), -1);
    QCOMPARE(error_dispatcher->handle_error("No space left on device", -2, QVariant(qlonglong(6))), -2);
    QCOMPARE(error_dispatcher->handle_error("Input/output error", -1, QVariant(qlonglong(7))), -1);
    QCOMPARE(lib->get_read_errors(), 2);
    QCOMPARE(lib->get_write_errors(), 1);
    error_dispatcher->clear_counts();
    QCOMPARE(lib->get_read_errors(), 0);
}

void ErrorDispatcherTest::a_worker_blocks_until_answered()
{
    page->answer = false;
    QObject::connect(lib, &LibTidewhistle::error_handler, page, &Page::on_error);
    Reporter worker;
    worker.codes = {-1};
    worker.start();
    QTRY_COMPARE(page->asked, QList<int>{-1});
    QCOMPARE(page->args.first().toLongLong(), 0LL);
    QTest::qWait(50);
    QCOMPARE(worker.done.load(), 0);
    QVERIFY(worker.is_waiting());
    lib->error_handled(0); // "ignore and go on"
    QVERIFY(worker.wait(QDeadlineTimer(10000)));
    QCOMPARE(worker.answers, QList<int>{0});
}

void ErrorDispatcherTest::question_on_the_interface_thread_is_answered_directly()
{
    page->answer_for = [](int) { return 7; };
    QObject::connect(lib, &LibTidewhistle::error_handler, page, &Page::on_error);
    QCOMPARE(error_dispatcher->handle_error("Permission denied", -5, QVariant()), 7);
    QCOMPARE(page->asked, QList<int>{-5});
    QVERIFY(!error_dispatcher->is_question_pending());
}

void ErrorDispatcherTest::cancel_from_the_box_on_the_interface_thread()
{
    // The box's cancel stops the work while the question is still open on
    // this very thread: it must not dead-lock, and the question gets its code.
    QObject::connect(lib, &LibTidewhistle::error_handler, page, [](const QString&, int, const QVariant&) {
        error_dispatcher->disable();
        error_dispatcher->enable();
    });
    QCOMPARE(error_dispatcher->handle_error("Input/output error", -14, QVariant("DSC01.JPG")), -14);
    QVERIFY(!error_dispatcher->is_disabled());
}

void ErrorDispatcherTest::repeat_window_gives_the_previous_answer()
{
    page->answer_for = [](int) { return 0; };
    QObject::connect(lib, &LibTidewhistle::error_handler, page, &Page::on_error);
    Reporter worker;
    worker.codes = {-1, -1};
    worker.pause_ms = 100; // well within the window
    worker.start();
    QTRY_VERIFY(worker.isFinished());
    QCOMPARE(page->asked, QList<int>{-1});
    QCOMPARE(worker.answers, (QList<int>{0, 0}));
    QCOMPARE(lib->get_read_errors(), 2);
}

void ErrorDispatcherTest::repeat_window_is_kept_per_code()
{
    // A save error right after a read error is asked, never given the read
    // error's answer.
    page->answer_for = [](int code) { return code == -1 ? 0 : -14; };
    QObject::connect(lib, &LibTidewhistle::error_handler, page, &Page::on_error);
    Reporter worker;
    worker.codes = {-1, -14, -1, -14};
    worker.start();
    QTRY_VERIFY(worker.isFinished());
    QCOMPARE(page->asked, (QList<int>{-1, -14}));
    QCOMPARE(worker.answers, (QList<int>{0, -14, 0, -14}));
}

void ErrorDispatcherTest::window_follows_every_second_question()
{
    int next_answer = 0;
    page->answer_for = [&next_answer](int) { return next_answer++; };
    QObject::connect(lib, &LibTidewhistle::error_handler, page, &Page::on_error);
    auto report = [](QList<int> codes) -> QList<int> {
        Reporter worker;
        worker.codes = codes;
        worker.start();
        // The questions are delivered by this thread's event loop.
        QDeadlineTimer deadline(10000);
        while (!worker.isFinished() && !deadline.hasExpired())
            QTest::qWait(5);
        worker.wait();
        return worker.answers;
    };
    // Asked: the window opens.
    QCOMPARE(report({-1}), QList<int>{0});
    QTest::qWait(ErrorDispatcher::repeat_window_ms + 100);
    // Past the window: asked, and the window closes.
    QCOMPARE(report({-1}), QList<int>{1});
    // At once: asked again (the window was closed) and opens anew, so the
    // report right after gets that answer without a question.
    QCOMPARE(report({-1, -1}), (QList<int>{2, 2}));
    QCOMPARE(page->asked, (QList<int>{-1, -1, -1}));
}

void ErrorDispatcherTest::disabling_answers_the_pending_question_with_its_code()
{
    page->answer = false; // the page never answers
    QObject::connect(lib, &LibTidewhistle::error_handler, page, &Page::on_error);
    Reporter worker;
    worker.codes = {-2};
    worker.start();
    QTRY_COMPARE(page->asked, QList<int>{-2});
    QVERIFY(error_dispatcher->is_question_pending());
    error_dispatcher->disable();
    // disable returns only once the question has returned.
    QVERIFY(!error_dispatcher->is_question_pending());
    QVERIFY(worker.wait(QDeadlineTimer(10000)));
    QCOMPARE(worker.answers, QList<int>{-2});

    // While disabled nothing is asked; reports are still counted.
    Reporter late;
    late.codes = {-1};
    late.start();
    QVERIFY(late.wait(QDeadlineTimer(10000)));
    QCOMPARE(late.answers, QList<int>{-1});
    QCOMPARE(page->asked.size(), 1);
    QCOMPARE(lib->get_read_errors(), 1);

    error_dispatcher->enable();
    page->answer = true;
    QCOMPARE(error_dispatcher->handle_error("Input/output error", -5, QVariant()), 0);
    QCOMPARE(page->asked.size(), 2);
}

void ErrorDispatcherTest::an_answer_without_a_question_changes_nothing()
{
    lib->error_handled(99);
    page->answer = false;
    QObject::connect(lib, &LibTidewhistle::error_handler, page, &Page::on_error);
    Reporter worker;
    worker.codes = {-1};
    worker.start();
    QTRY_COMPARE(page->asked.size(), 1);
    QTest::qWait(30);
    QCOMPARE(worker.done.load(), 0);
    lib->error_handled(0);
    QVERIFY(worker.wait(QDeadlineTimer(10000)));
    QCOMPARE(worker.answers, QList<int>{0});
}

void ErrorDispatcherTest::counts_from_many_workers()
{
    std::vector<std::unique_ptr<Reporter>> workers;
    for (int i = 0; i < 8; ++i) {
        auto w = std::make_unique<Reporter>();
        for (int n = 0; n < 500; ++n)
            w->codes << (n % 2 ? -1 : -2);
        workers.push_back(std::move(w));
    }
    for (auto& w : workers)
        w->start();
    for (auto& w : workers)
        QVERIFY(w->wait(QDeadlineTimer(30000)));
    QCOMPARE(lib->get_read_errors(), 2000);
    QCOMPARE(lib->get_write_errors(), 2000);
}

QTEST_GUILESS_MAIN(ErrorDispatcherTest)
#include "test_error_dispatcher.moc"
