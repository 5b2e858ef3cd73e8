// The worker thread framework: waking, start handshakes, holding off a
// worker's finalisation, and stopping workers without dead-lock.

#include "library/stateful_thread.h"
#include "library/thread_registry.h"
#include "library/wakeable_thread.h"

#include <QtTest>

#include <atomic>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A worker of the given kind running a given function.
template <typename Base>
class TestWorker : public Base {
public:
    std::function<void(TestWorker&)> body;
    std::atomic<bool> stop{false};
    std::atomic<int> step{0};

    void run() override
    {
        register_thread_port();
        body(*this);
        unregister_thread();
    }
};
using Worker = TestWorker<WakeableThread>;
using Stateful = TestWorker<StatefulThread>;

template <typename T>
concept HasCallableTerminate = requires(T& t) { t.terminate(); };

} // namespace

// QThread::terminate kills a thread outright; it must not be reachable
// through the workers' bases.
static_assert(!HasCallableTerminate<WakeableThread>);
static_assert(!HasCallableTerminate<StatefulThread>);

class WorkerThreadsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void wake_before_the_wait_is_not_lost();
    void wake_without_a_question_changes_nothing();
    void starter_waits_for_initialisation();
    void starter_returns_when_run_ends_uninitialised();
    void open_while_running_holds_off_finalisation();
    void open_while_running_on_a_stopped_thread();
    void destroyed_as_soon_as_its_run_returns();
    void stopping_a_worker_that_waits_for_an_answer();
    void wait_for_thread_on_idle_thread_returns_at_once();
    void barred_start_ends_the_program();
};

void WorkerThreadsTest::initTestCase()
{
    // The product's handshake delay, shortened for these tests only.
    QCOMPARE(thread_timing::handshake_delay_ms(), 250);
    thread_timing::set_handshake_delay_for_tests(5);
}

void WorkerThreadsTest::cleanupTestCase()
{
    thread_timing::set_handshake_delay_for_tests(250);
}

void WorkerThreadsTest::wake_before_the_wait_is_not_lost()
{
    Worker worker;
    std::atomic<bool> may_wait{false};
    worker.body = [&](Worker& w) {
        w.set_waiting();
        w.step = 1;
        while (!may_wait)
            QThread::msleep(1);
        // The wake has come and gone: the wait must return anyway.
        w.wait_waked();
        w.step = 2;
    };
    worker.start();
    QTRY_COMPARE(worker.step.load(), 1);
    QVERIFY(worker.is_waiting());
    worker.wake();
    may_wait = true;
    QVERIFY(worker.wait(QDeadlineTimer(10000)));
    QCOMPARE(worker.step.load(), 2);
    QVERIFY(!worker.is_waiting());
}

void WorkerThreadsTest::wake_without_a_question_changes_nothing()
{
    Worker worker;
    worker.wake(); // nobody waits: dropped
    worker.body = [](Worker& w) {
        w.step = 1;
        w.wait_waked();
        w.step = 2;
    };
    worker.start();
    QTRY_COMPARE(worker.step.load(), 1);
    QTest::qWait(50);
    // The stale wake did not let the later question through.
    QCOMPARE(worker.step.load(), 1);
    QTRY_VERIFY(worker.is_waiting());
    worker.wake();
    QVERIFY(worker.wait(QDeadlineTimer(10000)));
    QCOMPARE(worker.step.load(), 2);
}

void WorkerThreadsTest::starter_waits_for_initialisation()
{
    Stateful worker;
    worker.body = [](Stateful& w) {
        QThread::msleep(30);
        w.step = 1;
        w.set_initialized();
        while (!w.stop)
            QThread::msleep(1);
    };
    worker.start_until_initialized();
    QCOMPARE(worker.step.load(), 1);
    worker.stop = true;
    wait_for_thread(&worker);
    QVERIFY(worker.isFinished());
}

void WorkerThreadsTest::starter_returns_when_run_ends_uninitialised()
{
    Stateful worker;
    worker.body = [](Stateful& w) { w.step = 1; };
    worker.start_until_initialized(); // a hang here fails on the test's timeout
    QVERIFY(worker.wait(QDeadlineTimer(10000)));
    QCOMPARE(worker.step.load(), 1);

    // And the same object starts again.
    worker.body = [](Stateful& w) {
        w.step = 2;
        w.set_initialized();
    };
    worker.start_until_initialized();
    QVERIFY(worker.wait(QDeadlineTimer(10000)));
    QCOMPARE(worker.step.load(), 2);
}

void WorkerThreadsTest::open_while_running_holds_off_finalisation()
{
    Stateful worker;
    worker.body = [](Stateful& w) {
        w.set_initialized();
        while (!w.stop)
            QThread::msleep(1);
        w.set_finalizing();
        w.step = 1;
        w.set_finalized();
    };
    worker.start_until_initialized();
    QVERIFY(worker.open_while_running());
    // A second call must not dead-lock on its own hold.
    QVERIFY(worker.open_while_running());
    QVERIFY(worker.is_running_open());
    worker.stop = true;
    QTest::qWait(50);
    QCOMPARE(worker.step.load(), 0);
    QVERIFY(worker.isRunning());
    worker.close_while_running();
    QVERIFY(!worker.is_running_open());
    wait_for_thread(&worker);
    QCOMPARE(worker.step.load(), 1);
}

// wait_for_thread returns as the thread starts to finish, while it may still
// be emitting finished into the worker's own members.
void WorkerThreadsTest::destroyed_as_soon_as_its_run_returns()
{
    for (int i = 0; i < 200; ++i) {
        Stateful worker;
        worker.body = [](Stateful& w) { w.set_initialized(); };
        worker.start_until_initialized();
        wait_for_thread(&worker);
    }
}

void WorkerThreadsTest::open_while_running_on_a_stopped_thread()
{
    Stateful worker;
    QVERIFY(!worker.open_while_running());
    worker.close_while_running(); // harmless without a hold
}

void WorkerThreadsTest::stopping_a_worker_that_waits_for_an_answer()
{
    Worker worker;
    worker.body = [](Worker& w) {
        while (!w.stop) {
            w.set_waiting();
            w.step = 1;
            w.wait_waked();
        }
        w.step = 2;
    };
    worker.start();
    QTRY_COMPARE(worker.step.load(), 1);
    // What a worker's own terminate does: set the flag, answer, wait.
    worker.stop = true;
    worker.wake();
    wait_for_thread(&worker);
    QVERIFY(worker.isFinished());
    QCOMPARE(worker.step.load(), 2);
}

void WorkerThreadsTest::wait_for_thread_on_idle_thread_returns_at_once()
{
    Worker never_started;
    wait_for_thread(&never_started);
    QVERIFY(!never_started.isRunning());
    wait_for_thread(nullptr);
}

void WorkerThreadsTest::barred_start_ends_the_program()
{
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Keep the fatal message out of the test log.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (text == QLatin1String("StatefulThread::start()"))
                _exit(42);
        });
        Stateful worker;
        worker.start();
        _exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 42);
}

QTEST_GUILESS_MAIN(WorkerThreadsTest)
#include "test_worker_threads.moc"
