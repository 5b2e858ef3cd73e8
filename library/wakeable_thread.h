#pragma once
// A worker thread that can sleep until the interface thread wakes it: the
// worker asks a question (a signal), then waits in wait_waked() until the
// interface's answer calls wake().
//
// The workers derive in a single chain (QThread <- WakeableThread <-
// StatefulThread) rather than through virtual bases: Qt's meta-object code
// does not support a QObject reached through a virtual base.

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

namespace thread_timing {
// The pause before a wake and before an initialised thread releases its
// starter: 250 ms. Tests that ask many questions may shorten it; the product
// never changes it.
int handshake_delay_ms();
void set_handshake_delay_for_tests(int ms);
void handshake_sleep();
} // namespace thread_timing

class WakeableThread : public QThread {
public:
    explicit WakeableThread(QObject* parent = nullptr);
    ~WakeableThread() override;

    // Called by the worker just before it emits a question, so that a suspend
    // already skips it while the question travels.
    void set_waiting();
    // Blocks until wake(); also returns when the wake came between
    // set_waiting() and this call.
    void wait_waked();
    // Takes back a set_waiting() whose question did not go out: the worker
    // goes on without an answer.
    void stop_waiting();
    // Called by the interface thread: sleeps the handshake delay, then wakes
    // the worker if it waits (a wake with no question out changes nothing).
    void wake();
    bool is_waiting() const;

    // QThread::terminate kills a thread outright. Workers stop through their
    // own terminate(), called on the derived type; through this base it is
    // barred so no call can fall through to QThread's.
    void terminate() = delete;

private:
    mutable QMutex wake_mutex;
    QWaitCondition wake_condition;
    std::atomic<bool> waiting{false};
    bool woken = false;
};
