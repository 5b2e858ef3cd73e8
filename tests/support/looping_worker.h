#pragma once
// A worker thread for tests of pausing: it loops until stopped, counting its
// steps, passing a pause point each step; optionally it first waits for an
// answer, as a worker that asked the interface a question does, and reports
// progress each step.

#include "engine/core/engine_messages.h"
#include "library/thread_registry.h"
#include "library/wakeable_thread.h"
#include "platform/pause_gate.h"

#include <QDeadlineTimer>
#include <QTest>

#include <atomic>
#include <memory>

// Loops until stopped, counting its steps; optionally asks one question first.
class LoopingWorker : public WakeableThread {
public:
    std::atomic<bool> stop{false};
    std::atomic<bool> ask_first{false};
    std::atomic<long> steps{0};
    std::atomic<bool> report{false};
    std::shared_ptr<PauseGate> gate;
    std::atomic<bool> registered{false};

    void run() override
    {
        register_thread_port();
        gate = PauseGate::current();
        registered = true;
        if (ask_first) {
            set_waiting();
            wait_waked();
        }
        while (!stop) {
            pause_point();
            ++steps;
            if (report)
                report_progress(static_cast<int>(steps % 100));
            QThread::usleep(200);
        }
        unregister_thread();
    }

    // Moves on within a few seconds (generous: CI machines are loaded).
    bool progresses() const
    {
        const long before = steps;
        QDeadlineTimer deadline(5000);
        while (steps == before && !deadline.hasExpired())
            QTest::qWait(5);
        return steps != before;
    }

    // Makes no step for a while.
    bool stays_still() const
    {
        const long before = steps;
        QTest::qWait(60);
        return steps == before;
    }
};
