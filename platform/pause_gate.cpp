/*
 * Lets other threads pause a worker that checks in at pause_point. current() makes the calling
 * thread's gate, which is shared with whoever will pause it. pause and resume count levels, and
 * the worker waits in wait_while_paused until the count is zero or the gate is released.
 */
#include "platform/pause_gate.h"

#include <QMutexLocker>

namespace {
thread_local std::shared_ptr<PauseGate> thread_gate;
thread_local int sections_held = 0;
}

void PauseGate::pause()
{
    QMutexLocker lock(&mutex);
    ++pause_depth;
}

void PauseGate::resume()
{
    QMutexLocker lock(&mutex);
    // The depth never drops below zero, and waiters wake only when it reaches zero: two pauses and
    // one resume leave the gate closed.
    if (pause_depth > 0)
        --pause_depth;
    if (pause_depth == 0)
        opened.wakeAll();
}

void PauseGate::release_for_stop()
{
    QMutexLocker lock(&mutex);
    released = true;
    opened.wakeAll();
}

bool PauseGate::is_paused() const
{
    QMutexLocker lock(&mutex);
    return pause_depth > 0 && !released;
}

int PauseGate::depth() const
{
    QMutexLocker lock(&mutex);
    return pause_depth;
}

bool PauseGate::is_blocked() const
{
    QMutexLocker lock(&mutex);
    return blocked;
}

std::shared_ptr<PauseGate> PauseGate::current()
{
    if (!thread_gate)
        thread_gate = std::make_shared<PauseGate>();
    return thread_gate;
}

void PauseGate::wait_while_paused()
{
    QMutexLocker lock(&mutex);
    // A loop rather than one wait, because a wake-up alone does not mean the gate has opened.
    while (pause_depth > 0 && !released) {
        blocked = true;
        opened.wait(&mutex);
    }
    blocked = false;
}

void pause_point()
{
    // A thread that never had a gate was never paused.
    if (!thread_gate || sections_held > 0)
        return;
    thread_gate->wait_while_paused();
}

void enter_shared_section() { ++sections_held; }
void leave_shared_section() { --sections_held; }
int shared_sections_held() { return sections_held; }

SectionHold::SectionHold() { enter_shared_section(); }
SectionHold::~SectionHold() { leave_shared_section(); }
