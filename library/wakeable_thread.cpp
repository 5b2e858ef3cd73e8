/*
 * Lets a worker thread block until the interface thread answers. The worker marks itself waiting,
 * sends its question, then waits in wait_waked() on a condition guarded by wake_mutex. wake() sets
 * woken only while the worker waits. A global handshake delay, 250 ms unless a test changes it, is
 * slept before each wake.
 */
#include "library/wakeable_thread.h"

#include <QMutexLocker>

namespace thread_timing {
namespace {
std::atomic<int> delay_ms{250};
}

int handshake_delay_ms()
{
    return delay_ms.load();
}

void set_handshake_delay_for_tests(int ms)
{
    delay_ms.store(ms < 0 ? 0 : ms);
}

void handshake_sleep()
{
    const int ms = delay_ms.load();
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}
} // namespace thread_timing

WakeableThread::WakeableThread(QObject* parent) : QThread(parent) {}

WakeableThread::~WakeableThread() = default;

void WakeableThread::set_waiting()
{
    QMutexLocker lock(&wake_mutex);
    // A repeated set_waiting() keeps a wake that already came, instead of clearing it.
    if (!waiting.load())
        woken = false;
    waiting = true;
}

void WakeableThread::wait_waked()
{
    QMutexLocker lock(&wake_mutex);
    if (!waiting.load()) {
        waiting = true;
        woken = false;
    }
    while (!woken)
        wake_condition.wait(&wake_mutex);
    woken = false;
    waiting = false;
}

void WakeableThread::stop_waiting()
{
    QMutexLocker lock(&wake_mutex);
    waiting = false;
}

void WakeableThread::wake()
{
    thread_timing::handshake_sleep();
    QMutexLocker lock(&wake_mutex);
    if (!waiting.load())
        return;
    woken = true;
    wake_condition.wakeAll();
}

bool WakeableThread::is_waiting() const
{
    return waiting.load();
}
