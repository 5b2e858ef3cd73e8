#pragma once
// The worker that makes the thumbnails of the files a recovery finds, one
// at a time in the order queued, at low priority, until it is stopped.

#include "engine/fat/dir_node.h"
#include "library/mutexed_queue.h"
#include "library/wakeable_thread.h"

#include <QMutex>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class ThumbnailingTask : public WakeableThread {
public:
    // Makes, caches and announces one node's thumbnail.
    using Renderer = std::function<void(const dir_t& node)>;

    explicit ThumbnailingTask(QObject* parent = nullptr);
    ~ThumbnailingTask() override;

    // Sets what is done for each node taken from the queue; by default its
    // thumbnail is rendered, cached and announced (VFile::thumbnailize).
    void set_renderer(Renderer renderer);

    // Appends a copy of the node, then makes sure the task runs.
    void enqueue(const dir_t* entry);
    // The same, at the front of the queue.
    void prepend(const dir_t* entry);
    // Appends a picture the card scan read, with its bytes: its thumbnail is
    // made from them and kept for the file the recovery registers for it.
    void enqueue_scanned(const dir_t& entry, std::shared_ptr<std::vector<unsigned char>> bytes);
    void start_if_needed();
    // Drops everything queued and, when the task runs, stops it after the
    // thumbnail in progress and waits for it.
    void terminate();
    // The same without waiting; the task stays stopped (an enqueue starts
    // a run that ends at once) until terminate().
    void request_stop();
    int queued() const { return queue.size(); }

    // Set by the library while it holds the task paused.
    bool suspended = false;

protected:
    void run() override;

private:
    struct Job {
        dir_t node;
        // A scanned picture's bytes; null for a registered file.
        std::shared_ptr<std::vector<unsigned char>> bytes;
    };
    MutexedQueue<Job> queue;
    std::atomic<bool> stopping{false};
    mutable QMutex renderer_mutex;
    Renderer renderer;
};
