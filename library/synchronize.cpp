#include "library/synchronize.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QThread>

QMutex SynchronizeEvent::mutex;
QWaitCondition SynchronizeEvent::was_run;

namespace {
SynchronizeEventFilter event_filter;

bool on_interface_thread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
} // namespace

SynchronizeEvent::SynchronizeEvent(Request* request_) : QEvent(event_type), request(request_) {}

SynchronizeEvent::~SynchronizeEvent()
{
    // An event dropped without running (the application is going away) must
    // not leave its worker waiting forever.
    if (!request)
        return;
    QMutexLocker lock(&mutex);
    if (request && !request->done) {
        request->result = -1;
        request->done = true;
        was_run.wakeAll();
    }
    request = nullptr;
}

int SynchronizeEvent::post_and_wait(int (*function)(void*), void* argument)
{
    Request request;
    request.function = function;
    request.argument = argument;
    QMutexLocker lock(&mutex);
    // Posted under the mutex: the request cannot run, nor its wake be sent,
    // before this thread waits.
    QCoreApplication::postEvent(QCoreApplication::instance(), new SynchronizeEvent(&request));
    while (!request.done)
        was_run.wait(&mutex);
    return request.result;
}

void SynchronizeEvent::run()
{
    Request* own = nullptr;
    {
        QMutexLocker lock(&mutex);
        if (!request || request->done)
            return;
        own = request;
        request = nullptr;
    }
    // The function runs without the mutex, so it may itself spin the event
    // loop; its worker stays blocked until `done` is set.
    const int result = own->function(own->argument);
    QMutexLocker lock(&mutex);
    own->result = result;
    own->done = true;
    was_run.wakeAll();
}

bool SynchronizeEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == SynchronizeEvent::event_type) {
        static_cast<SynchronizeEvent*>(event)->run();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SynchronizeEventFilter::install()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

int Synchronize(int (*function)(void*), void* argument)
{
    if (on_interface_thread())
        return function(argument);
    return SynchronizeEvent::post_and_wait(function, argument);
}

void installSynchronize()
{
    event_filter.install();
}

void processSynchronizeEvents()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    QCoreApplication::sendPostedEvents(app, SynchronizeEvent::event_type);
}
