#pragma once
// The registry of running threads, used to pause workers while the interface
// shows a message box, and the interface thread's way of waiting for a worker.

#include "platform/pause_gate.h"

#include <QThread>

#include <functional>

#include <memory>
#include <vector>

// Records the calling thread and its pause gate. Workers call it first thing
// in their run, the library object for the interface thread.
void register_thread_port();
// Removes the calling thread. Workers call it last in their run.
void unregister_thread();
bool is_thread_registered(QThread* thread);

// The thread runs and has not finished.
bool is_thread_running(QThread* thread);
// Opens the thread's pause gate for good: a worker asked to stop must reach
// its end even while a box holds the others.
void release_thread_for_stop(QThread* thread);
// Returns once the thread has finished: raises its priority, opens its pause
// gate for good, and waits in 10 ms steps, serving the workers' calls for the
// interface thread in between. At once when it does not run.
void wait_for_thread(QThread* thread);
// Tests: told (on the waiting thread) each time wait_for_thread is about to
// wait for a running thread. Empty: nobody is told.
void set_wait_observer(std::function<void(QThread* waited)> observer);

// The gates that one suspend closed, to be opened by the matching resume.
using SuspendRecord = std::vector<std::shared_ptr<PauseGate>>;
// Pauses every registered thread but the caller that runs and is not waiting
// for an answer; returns exactly those it paused.
SuspendRecord suspend_registered_threads();
void resume_threads(const SuspendRecord& record);
