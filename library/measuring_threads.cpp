#include "library/measuring_threads.h"

#include <QEventLoop>
#include <QMutexLocker>

#include <algorithm>
#include <thread>

// One wait of run(): the loop to end, while it runs.
struct MeasuringThreads::Wait {
    QMutex mutex;
    QEventLoop* loop = nullptr;
    bool returned = false;

    void end()
    {
        QMutexLocker lock(&mutex);
        // Queued: posted to a loop that is still there, and dropped with it
        // should it go first.
        if (loop)
            QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection);
    }
};

MeasuringThreads::~MeasuringThreads()
{
    wait_for_all();
}

void MeasuringThreads::wait_for_all()
{
    QMutexLocker lock(&count->mutex);
    while (count->running > 0)
        count->all_ended.wait(&count->mutex);
}

bool MeasuringThreads::run(std::function<void()> look)
{
    auto wait = std::make_shared<Wait>();
    QEventLoop loop;
    wait->loop = &loop;
    {
        QMutexLocker lock(&count->mutex);
        ++count->running;
        count->waits.push_back(wait);
    }
    std::thread([count = count, wait, look = std::move(look)]() mutable {
        look();
        look = nullptr;
        {
            QMutexLocker hold(&wait->mutex);
            wait->returned = true;
        }
        wait->end();
        wait.reset();
        QMutexLocker lock(&count->mutex);
        --count->running;
        count->all_ended.wakeAll();
    }).detach();
    // Also returns at once after the application's exit: no loop runs then.
    loop.exec();
    {
        QMutexLocker lock(&count->mutex);
        count->waits.erase(std::remove(count->waits.begin(), count->waits.end(), wait), count->waits.end());
    }
    QMutexLocker hold(&wait->mutex);
    wait->loop = nullptr;
    return wait->returned;
}

void MeasuringThreads::give_up()
{
    std::vector<std::shared_ptr<Wait>> under_way;
    {
        QMutexLocker lock(&count->mutex);
        under_way = count->waits;
    }
    for (const auto& wait : under_way)
        wait->end();
}
