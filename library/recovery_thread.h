#pragma once
// The worker that runs one recovery per start: the analysis and recovery
// passes, with the questions they put to the interface.

#include "library/wakeable_thread.h"

#include <atomic>
#include <cstdint>

class ThumbnailingTask;

class RecoveryThread : public WakeableThread {
public:
    enum class Question { None, Sizes, Shifting };

    // `stop` is the flag the engine's cancelled() reads; this thread owns
    // setting and clearing it. Found files go to `thumbnails`.
    RecoveryThread(std::atomic<bool>& stop, ThumbnailingTask* thumbnails, QObject* parent = nullptr);
    ~RecoveryThread() override;

    // Starts a recovery (the engine input and options already set).
    void start_recovery();
    // Interface thread: asks a running recovery to stop and returns at once;
    // its end comes as the library's recovery_end. A pending question is
    // woken without an answer: the run, seeing its stop, ends as cancelled
    // (a card size of 0, no shifting).
    void request_stop();
    // Interface thread: request_stop, then waits for the run's end.
    void terminate();
    bool aborted() const { return stop_flag.load(); }
    Question pending_question() const { return static_cast<Question>(question.load()); }

    // Set by the library while it holds the thread paused.
    bool suspended = false;

protected:
    void run() override;

private:
    void ask_sizes(std::uint32_t size_units, int fat_type, std::uint32_t cluster_size);
    void ask_shifting();

    std::atomic<bool>& stop_flag;
    ThumbnailingTask* thumbnails;
    std::atomic<int> question{0};
};
