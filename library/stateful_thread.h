#pragma once
// A worker that tells its starter when its setup is done, and whose
// finalisation the interface thread can hold off while it reads the worker's
// data.

#include "library/wakeable_thread.h"

class StatefulThread : public WakeableThread {
public:
    explicit StatefulThread(QObject* parent = nullptr);
    ~StatefulThread() override;

    // Starts the thread (inheriting the priority) and returns once it has
    // called set_initialized(), or once its run ended without doing so.
    void start_until_initialized();
    // Called by the worker when its setup is done.
    void set_initialized();

    // Keeps the worker from finalising while the interface thread reads its
    // data. True when the worker runs and is now held; a second call while
    // held returns true at once.
    bool open_while_running();
    void close_while_running();
    bool is_running_open() const { return running_open; }

    // The worker brackets its teardown with these.
    void set_finalizing();
    void set_finalized();

    // Barred: a stateful thread starts only through start_until_initialized().
    void start(QThread::Priority priority = InheritPriority);

private:
    void on_run_ended();

    QMutex start_mutex;
    QWaitCondition start_condition;
    bool initialized = false;
    bool run_ended = false;

    QMutex state_mutex;
    bool running_open = false;
};
