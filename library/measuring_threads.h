#pragma once
// Short looks into what the user names (a card image's first sectors, its
// size), each on a thread of its own: a card image on a slow medium or
// served over a network answers such a read in seconds, and the interface
// thread must never wait for the card. The caller's event loop runs while
// the look is under way, and goes on when it has returned; nothing waits
// for these threads but the end of the library.

#include <QMutex>
#include <QWaitCondition>

#include <functional>
#include <memory>
#include <vector>

class QEventLoop;

class MeasuringThreads {
public:
    MeasuringThreads() = default;
    // Waits for every look still under way, as wait_for_all() does.
    ~MeasuringThreads();
    MeasuringThreads(const MeasuringThreads&) = delete;
    MeasuringThreads& operator=(const MeasuringThreads&) = delete;

    // Runs `look` on a thread of its own and the calling thread's event
    // loop until it has returned: true then. False when the wait ended
    // first (give_up(), or the application's exit): `look` runs on to its
    // end all the same, so it keeps what it writes alive itself.
    bool run(std::function<void()> look);
    // Ends every wait of run() under way; their looks run on.
    void give_up();
    // Returns once every look has returned: the program ends, nothing shows
    // any more, and the card must be let go.
    void wait_for_all();

private:
    struct Wait;
    // Shared with the threads, which may still be leaving when the last
    // of them has told its end.
    struct Count {
        QMutex mutex;
        QWaitCondition all_ended;
        int running = 0;
        std::vector<std::shared_ptr<Wait>> waits;
    };

    std::shared_ptr<Count> count = std::make_shared<Count>();
};
