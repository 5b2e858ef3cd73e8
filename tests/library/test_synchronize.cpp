// Workers hand functions to the interface thread and get their results.

#include "library/synchronize.h"
#include "library/thread_registry.h"

#include <QtTest>

#include <atomic>
#include <thread>

namespace {

struct Call {
    int input = 0;
    QThread* ran_on = nullptr;
};

int double_it(void* argument)
{
    auto* call = static_cast<Call*>(argument);
    call->ran_on = QThread::currentThread();
    return call->input * 2;
}

class SynchronizingWorker : public QThread {
public:
    Call call;
    std::atomic<int> result{0};
    void run() override { result = Synchronize(double_it, &call); }
};

} // namespace

class SynchronizeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void on_the_interface_thread_it_runs_in_place();
    void two_workers_get_their_own_results();
    void served_while_waiting_for_a_worker();
    void processing_elsewhere_does_nothing();
};

void SynchronizeTest::initTestCase()
{
    installSynchronize();
}

void SynchronizeTest::on_the_interface_thread_it_runs_in_place()
{
    Call call{21, nullptr};
    QCOMPARE(Synchronize(double_it, &call), 42);
    QCOMPARE(call.ran_on, QThread::currentThread());
}

void SynchronizeTest::two_workers_get_their_own_results()
{
    SynchronizingWorker a, b;
    a.call.input = 10;
    b.call.input = 1000;
    a.start();
    b.start();
    // The normal event loop serves both requests.
    QTRY_VERIFY(a.isFinished() && b.isFinished());
    QCOMPARE(a.result.load(), 20);
    QCOMPARE(b.result.load(), 2000);
    QCOMPARE(a.call.ran_on, QThread::currentThread());
    QCOMPARE(b.call.ran_on, QThread::currentThread());
}

void SynchronizeTest::served_while_waiting_for_a_worker()
{
    // No event loop runs here: only wait_for_thread's own serving lets the
    // worker finish (a dead-lock fails on the test's timeout).
    for (int round = 0; round < 20; ++round) {
        SynchronizingWorker worker;
        worker.call.input = round;
        worker.start();
        wait_for_thread(&worker);
        QVERIFY(worker.isFinished());
        QCOMPARE(worker.result.load(), round * 2);
    }
}

void SynchronizeTest::processing_elsewhere_does_nothing()
{
    SynchronizingWorker worker;
    worker.call.input = 4;
    worker.start();
    // Give the request time to be posted, then try to serve it from a thread
    // that is not the interface thread: it must stay pending.
    QTest::qSleep(50);
    std::thread other([] { processSynchronizeEvents(); });
    other.join();
    QVERIFY(!worker.isFinished());
    QTRY_VERIFY(worker.isFinished());
    QCOMPARE(worker.result.load(), 8);
    QCOMPARE(worker.call.ran_on, QThread::currentThread());
}

QTEST_GUILESS_MAIN(SynchronizeTest)
#include "test_synchronize.moc"
