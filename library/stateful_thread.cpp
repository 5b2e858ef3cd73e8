#include "library/stateful_thread.h"

#include "library/thread_registry.h"
#include "platform/pause_gate.h"

#include <QMutexLocker>

StatefulThread::StatefulThread(QObject* parent) : WakeableThread(parent)
{
    // finished is emitted on the worker itself as its run returns; a run that
    // never initialised still releases its starter.
    QObject::connect(this, &QThread::finished, this, [this] { on_run_ended(); }, Qt::DirectConnection);
}

StatefulThread::~StatefulThread()
{
    close_while_running();
    // isFinished() turns true, and wait_for_thread returns, just before the
    // thread emits finished, whose slot takes start_mutex: let that end
    // before the mutex and condition go.
    if (isFinished())
        wait();
}

void StatefulThread::on_run_ended()
{
    QMutexLocker lock(&start_mutex);
    run_ended = true;
    start_condition.wakeAll();
}

void StatefulThread::start_until_initialized()
{
    QMutexLocker lock(&start_mutex);
    initialized = false;
    run_ended = false;
    QThread::start(QThread::InheritPriority);
    // isRunning() turns false when the thread could not be made at all.
    while (!initialized && !run_ended && isRunning())
        start_condition.wait(&start_mutex, 50);
}

void StatefulThread::set_initialized()
{
    thread_timing::handshake_sleep();
    QMutexLocker lock(&start_mutex);
    initialized = true;
    start_condition.wakeAll();
}

bool StatefulThread::open_while_running()
{
    if (running_open)
        return true;
    if (!is_thread_running(this))
        return running_open;
    state_mutex.lock();
    thread_timing::handshake_sleep();
    if (!is_thread_running(this)) {
        state_mutex.unlock();
        return running_open;
    }
    running_open = true;
    return true;
}

void StatefulThread::close_while_running()
{
    if (!running_open)
        return;
    running_open = false;
    state_mutex.unlock();
}

void StatefulThread::set_finalizing()
{
    // The interface thread may wait for this lock: never pause while holding it.
    enter_shared_section();
    state_mutex.lock();
}

void StatefulThread::set_finalized()
{
    state_mutex.unlock();
    leave_shared_section();
}

void StatefulThread::start(QThread::Priority)
{
    qFatal("StatefulThread::start()");
}
