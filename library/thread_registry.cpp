/*
 * Maps each registered thread to the pause gate it had when it registered, under one mutex. The
 * interface thread uses the map to pause every other running worker while a box is shown and to
 * resume exactly the gates it closed. A thread being waited for has its gate released for good,
 * and wait_for_thread keeps serving synchronize events while it polls, so a worker blocked on an
 * interface-thread call can still reach its end. The wait observer has its own mutex and is called
 * while that mutex is held.
 */
#include "library/thread_registry.h"

#include "library/synchronize.h"
#include "library/wakeable_thread.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {
QMutex registry_mutex;
// Keyed by thread; a second register from the same thread replaces its gate. Gates are shared, so
// a SuspendRecord keeps its gates alive after their thread has unregistered.
QHash<QThread*, std::shared_ptr<PauseGate>> thread_ports;
QMutex observer_mutex;
std::function<void(QThread*)> wait_observer;

std::shared_ptr<PauseGate> gate_of(QThread* thread)
{
    QMutexLocker lock(&registry_mutex);
    return thread_ports.value(thread);
}
} // namespace

void register_thread_port()
{
    auto gate = PauseGate::current();
    QMutexLocker lock(&registry_mutex);
    thread_ports.insert(QThread::currentThread(), gate);
}

void unregister_thread()
{
    QMutexLocker lock(&registry_mutex);
    thread_ports.remove(QThread::currentThread());
}

bool is_thread_registered(QThread* thread)
{
    QMutexLocker lock(&registry_mutex);
    return thread_ports.contains(thread);
}

bool is_thread_running(QThread* thread)
{
    return thread && thread->isRunning() && !thread->isFinished();
}

void release_thread_for_stop(QThread* thread)
{
    if (auto gate = gate_of(thread))
        gate->release_for_stop();
}

void set_wait_observer(std::function<void(QThread*)> observer)
{
    QMutexLocker lock(&observer_mutex);
    wait_observer = std::move(observer);
}

void wait_for_thread(QThread* thread)
{
    // A thread that never started or has already finished returns at once, without telling the
    // observer.
    if (!is_thread_running(thread))
        return;
    {
        QMutexLocker lock(&observer_mutex);
        if (wait_observer)
            wait_observer(thread);
    }
    // Only a hint: the default Linux scheduler ignores thread priorities.
    thread->setPriority(QThread::HighPriority);
    release_thread_for_stop(thread);
    for (;;) {
        processSynchronizeEvents();
        if (thread->isFinished() || !thread->isRunning())
            break;
        // A gate made after the release above (the run just registered) must
        // not strand the worker either.
        release_thread_for_stop(thread);
        // True once the thread has finished within 10 ms; false goes round again, serving events
        // and releasing the gate before the next wait.
        if (thread->wait(QDeadlineTimer(10)))
            break;
    }
}

SuspendRecord suspend_registered_threads()
{
    SuspendRecord paused;
    QThread* self = QThread::currentThread();
    // The registry lock is held while pausing; is_thread_running and is_waiting do not take it.
    QMutexLocker lock(&registry_mutex);
    for (auto it = thread_ports.cbegin(); it != thread_ports.cend(); ++it) {
        QThread* thread = it.key();
        // The caller is never paused, or it would block itself.
        if (thread == self || !is_thread_running(thread))
            continue;
        // A worker that waits for an answer makes no progress anyway and must
        // run on the moment it is answered.
        if (auto* wakeable = dynamic_cast<WakeableThread*>(thread); wakeable && wakeable->is_waiting())
            continue;
        it.value()->pause();
        paused.push_back(it.value());
    }
    return paused;
}

void resume_threads(const SuspendRecord& record)
{
    for (const auto& gate : record)
        gate->resume();
}
