// Pausing workers while the interface shows a message box: a paused worker
// makes no progress and says nothing; suspends nest; a worker waiting for an
// answer is skipped; each resume releases exactly what its suspend paused.

#include "engine/core/engine_messages.h"
#include "engine/core/engine_utils.h"
#include "library/lib_tidewhistle.h"
#include "library/thread_registry.h"
#include "library/wakeable_thread.h"
#include "looping_worker.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

class PauseGateTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void paused_worker_makes_no_progress_and_says_nothing();
    void suspends_nest();
    void waiting_worker_is_skipped();
    void resume_releases_exactly_those_paused();
    void worker_in_a_shared_section_is_not_blocked();
    void stopping_a_paused_worker_ends_it();
    void suspend_with_no_worker_only_counts();

private:
    void start(LoopingWorker& worker);
    LibTidewhistle* lib = nullptr;
};

void PauseGateTest::initTestCase()
{
    thread_timing::set_handshake_delay_for_tests(5);
}

void PauseGateTest::cleanupTestCase()
{
    thread_timing::set_handshake_delay_for_tests(250);
}

void PauseGateTest::init()
{
    lib = new LibTidewhistle;
}

void PauseGateTest::cleanup()
{
    delete lib;
}

void PauseGateTest::start(LoopingWorker& worker)
{
    worker.start();
    QTRY_VERIFY(worker.registered.load());
}

void PauseGateTest::paused_worker_makes_no_progress_and_says_nothing()
{
    QSignalSpy progress(lib, &LibTidewhistle::progress);
    LoopingWorker worker;
    worker.report = true;
    reset_progress_for_tests();
    start(worker);
    QTRY_VERIFY(progress.size() > 2);

    lib->suspend();
    QVERIFY(lib->is_suspended());
    QTRY_VERIFY(worker.gate->is_blocked());
    const qsizetype said = progress.size();
    QVERIFY(worker.stays_still());
    QCOMPARE(progress.size(), said);

    lib->resume();
    QVERIFY(!lib->is_suspended());
    QVERIFY(worker.progresses());
    QTRY_VERIFY(progress.size() > said);
    worker.stop = true;
    wait_for_thread(&worker);
}

void PauseGateTest::suspends_nest()
{
    LoopingWorker worker;
    start(worker);
    lib->suspend();
    lib->suspend();
    QTRY_VERIFY(worker.gate->is_blocked());
    lib->resume();
    QVERIFY(lib->is_suspended());
    QVERIFY(worker.stays_still());
    lib->resume();
    QVERIFY(!lib->is_suspended());
    QVERIFY(worker.progresses());
    // An extra resume is harmless.
    lib->resume();
    QVERIFY(worker.progresses());
    worker.stop = true;
    wait_for_thread(&worker);
}

void PauseGateTest::waiting_worker_is_skipped()
{
    LoopingWorker asking;
    asking.ask_first = true;
    LoopingWorker busy;
    start(asking);
    start(busy);
    QTRY_VERIFY(asking.is_waiting());

    lib->suspend();
    QTRY_VERIFY(busy.gate->is_blocked());
    // The answer arrives while the box is open: the asker runs on at once.
    asking.wake();
    QTRY_VERIFY(asking.steps > 0);
    QVERIFY(asking.progresses());
    QVERIFY(busy.stays_still());

    lib->resume();
    QVERIFY(busy.progresses());
    asking.stop = busy.stop = true;
    wait_for_thread(&asking);
    wait_for_thread(&busy);
}

void PauseGateTest::resume_releases_exactly_those_paused()
{
    LoopingWorker asking;
    asking.ask_first = true;
    LoopingWorker busy;
    start(asking);
    start(busy);
    QTRY_VERIFY(asking.is_waiting());

    lib->suspend(); // pauses busy only
    QTRY_VERIFY(busy.gate->is_blocked());
    asking.wake();
    QTRY_VERIFY(asking.steps > 0);
    lib->suspend(); // a second box: now both
    QTRY_VERIFY(asking.gate->is_blocked());
    QVERIFY(asking.stays_still());

    lib->resume(); // the second box closes: both lose one level
    QVERIFY(asking.progresses());
    QVERIFY(busy.stays_still());

    lib->resume(); // the first box closes
    QVERIFY(busy.progresses());
    asking.stop = busy.stop = true;
    wait_for_thread(&asking);
    wait_for_thread(&busy);
}

void PauseGateTest::worker_in_a_shared_section_is_not_blocked()
{
    // A worker holding a lock the interface thread may need must run on.
    QMutex section;
    std::atomic<bool> passed{false};
    std::atomic<bool> go{false};
    class SectionWorker : public WakeableThread {
    public:
        std::function<void()> body;
        void run() override
        {
            register_thread_port();
            body();
            unregister_thread();
        }
    } worker;
    worker.body = [&] {
        while (!go)
            QThread::msleep(1);
        enter_critical_section(&section);
        pause_point();
        passed = true;
        leave_critical_section(&section);
        pause_point(); // outside the section it blocks
    };
    worker.start();
    QTRY_VERIFY(is_thread_registered(&worker));
    lib->suspend();
    go = true;
    QTRY_VERIFY(passed.load());
    QTest::qWait(30);
    QVERIFY(!worker.isFinished());
    lib->resume();
    QVERIFY(worker.wait(QDeadlineTimer(10000)));
}

void PauseGateTest::stopping_a_paused_worker_ends_it()
{
    LoopingWorker worker;
    start(worker);
    lib->suspend();
    QTRY_VERIFY(worker.gate->is_blocked());
    worker.stop = true;
    wait_for_thread(&worker); // a hang fails on the test's timeout
    QVERIFY(worker.isFinished());
    lib->resume();
}

void PauseGateTest::suspend_with_no_worker_only_counts()
{
    QVERIFY(!lib->is_suspended());
    lib->suspend();
    QVERIFY(lib->is_suspended());
    lib->resume();
    QVERIFY(!lib->is_suspended());
}

QTEST_GUILESS_MAIN(PauseGateTest)
#include "test_pause_gate.moc"
