#pragma once
// Running a function on the interface thread for a worker: the worker posts
// an event to the application object and waits until the interface thread
// has run the function, then gets its result.

#include <QEvent>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

class SynchronizeEvent : public QEvent {
public:
    // A fixed type in the user range, far from the types Qt hands out.
    static constexpr QEvent::Type event_type = static_cast<QEvent::Type>(0xFFFE);

    struct Request {
        int (*function)(void*) = nullptr;
        void* argument = nullptr;
        int result = -1;
        bool done = false;
    };

    explicit SynchronizeEvent(Request* request);
    ~SynchronizeEvent() override;

    // Posts the request and blocks until it has run; returns its result.
    static int post_and_wait(int (*function)(void*), void* argument);
    // Runs the request (interface thread).
    void run();

    static QMutex mutex;
    static QWaitCondition was_run;

private:
    Request* request;
};

class SynchronizeEventFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void install();
};

// Runs function(argument) on the interface thread and returns its result: in
// place when called there (or when there is no application object), else
// through the event queue.
int Synchronize(int (*function)(void*), void* argument);
// Installs the event filter on the application object.
void installSynchronize();
// Runs the pending requests now. Does nothing off the interface thread.
void processSynchronizeEvents();
