#pragma once
// Cooperative pausing of worker threads.
//
// Linux cannot safely stop another thread from outside, so a worker pauses
// itself: it calls pause_point() in its chunk, cluster and file loops and
// before it reports anything, and blocks there while its gate is closed.
// A worker never blocks while it holds one of the shared sections (counted by
// SectionHold), so the interface thread can always take those locks.

#include <QMutex>
#include <QWaitCondition>

#include <memory>

class PauseGate {
public:
    // Closes the gate one more level; the owner blocks at its next pause point.
    void pause();
    // Opens one level; the owner runs on when no level is left.
    void resume();
    // Opens the gate for good (a worker that is being stopped must reach its end).
    void release_for_stop();
    bool is_paused() const;
    int depth() const;
    // True while the owner is blocked in pause_point().
    bool is_blocked() const;

    // The gate of the calling thread, made on first use; it lives as long as
    // the thread or the longest holder of the returned pointer.
    static std::shared_ptr<PauseGate> current();

private:
    friend void pause_point();
    void wait_while_paused();

    mutable QMutex mutex;
    QWaitCondition opened;
    int pause_depth = 0;
    bool released = false;
    bool blocked = false;
};

// Blocks the calling thread while its gate is closed, unless it holds a shared
// section. Cheap when the gate is open.
void pause_point();

// Marks the calling thread as holding a shared section for its lifetime.
class SectionHold {
public:
    SectionHold();
    ~SectionHold();
    SectionHold(const SectionHold&) = delete;
    SectionHold& operator=(const SectionHold&) = delete;
};

void enter_shared_section();
void leave_shared_section();
int shared_sections_held();
