#include "library/thumbnailing_task.h"

#include "library/thread_registry.h"
#include "library/vfile.h"
#include "platform/pause_gate.h"

#include <QMutexLocker>

ThumbnailingTask::ThumbnailingTask(QObject* parent) : WakeableThread(parent)
{
    renderer = [](const dir_t& node) {
        VFile file(node);
        file.thumbnailize();
    };
}

ThumbnailingTask::~ThumbnailingTask()
{
    terminate();
    wait();
}

void ThumbnailingTask::set_renderer(Renderer new_renderer)
{
    QMutexLocker lock(&renderer_mutex);
    renderer = std::move(new_renderer);
}

void ThumbnailingTask::enqueue(const dir_t* entry)
{
    if (!entry)
        return;
    // Queued first: a task that is just leaving its loop still finds it
    // when it runs again.
    queue.enqueue({*entry, nullptr});
    start_if_needed();
}

void ThumbnailingTask::prepend(const dir_t* entry)
{
    if (!entry)
        return;
    queue.prepend({*entry, nullptr});
    start_if_needed();
}

void ThumbnailingTask::enqueue_scanned(const dir_t& entry, std::shared_ptr<std::vector<unsigned char>> bytes)
{
    if (!bytes)
        return;
    queue.enqueue({entry, std::move(bytes)});
    start_if_needed();
}

void ThumbnailingTask::start_if_needed()
{
    if (!isRunning())
        QThread::start(QThread::LowPriority);
}

void ThumbnailingTask::request_stop()
{
    stopping = true;
    queue.terminate();
    release_thread_for_stop(this);
}

void ThumbnailingTask::terminate()
{
    request_stop();
    if (isRunning()) {
        if (QThread::currentThread() == thread())
            wait_for_thread(this);
        else
            wait(); // another worker serves no interface-thread calls
    }
    stopping = false;
}

void ThumbnailingTask::run()
{
    register_thread_port();
    Job job;
    while (!stopping.load()) {
        pause_point();
        // The bytes of the last picture go before the next one is taken.
        job.bytes.reset();
        if (!queue.dequeue(job)) {
            // An empty wake: a stop, or a count an earlier stop left.
            if (stopping.load())
                break;
            continue;
        }
        if (stopping.load())
            break;
        if (job.bytes) {
            thumbnailize_scanned_picture(job.node, *job.bytes);
            continue;
        }
        Renderer render;
        {
            QMutexLocker lock(&renderer_mutex);
            render = renderer;
        }
        if (render)
            render(job.node);
    }
    job.bytes.reset();
    unregister_thread();
}
