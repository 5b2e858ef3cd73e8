/*
 * Runs the scan's stretches through one reader thread and several typing threads, or on the
 * caller's thread when fewer than two threads started. submit queues a stretch for the reader,
 * which reads stretches one at a time in submit order and then queues each for typing. Any free
 * typing thread takes it, and wait blocks until that stretch's typed flag is set. Both queues,
 * stopping_ and every typed flag are kept under the one mutex.
 */
#include "engine/recovery/scan_helpers.h"

#include <algorithm>
#include <system_error>

std::size_t scan_helpers::count_for_this_machine()
{
    const unsigned cores = std::thread::hardware_concurrency();
    // With 8 cores this gives 4 (7 clamped), with 2 cores 1, and with 1 core the 0 left is raised
    // to 1; an unknown count (0) gives 2.
    return cores == 0 ? 2 : std::clamp<std::size_t>(cores - 1, 1, 4);
}

scan_helpers::scan_helpers(std::size_t count, bool table_types, bool directories)
    : table_types_(table_types), directories_(directories)
{
    if (count == 0)
        return;
    try {
        // The reader first: typing helpers alone would never be handed a stretch.
        threads_.emplace_back([this] { read(); });
        for (std::size_t i = 0; i < count; ++i)
            threads_.emplace_back([this] { type(); });
    } catch (const std::system_error&) {
        // Fewer helpers, or none: then each stretch is read where it is handed over.
    }
}

scan_helpers::~scan_helpers()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // Stretches still queued are dropped here, so their typed flag is never set.
        stopping_ = true;
        reading_.clear();
        typing_.clear();
    }
    to_read_.notify_all();
    to_type_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void scan_helpers::submit(scan_stretch_t* stretch)
{
    // Without a reader and a typing helper the stretch is read and typed here.
    if (threads_.size() < 2) {
        read_and_type(*stretch, table_types_, directories_);
        stretch->typed = true;
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stretch->typed = false;
        reading_.push_back(stretch);
    }
    to_read_.notify_one();
}

void scan_helpers::wait(scan_stretch_t* stretch)
{
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [stretch] { return stretch->typed; });
}

void scan_helpers::read()
{
    for (;;) {
        scan_stretch_t* stretch = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            to_read_.wait(lock, [this] { return stopping_ || !reading_.empty(); });
            if (stopping_)
                return;
            stretch = reading_.front();
            reading_.pop_front();
        }
        read_stretch(*stretch);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_)
                return;
            typing_.push_back(stretch);
        }
        to_type_.notify_one();
    }
}

void scan_helpers::type()
{
    for (;;) {
        scan_stretch_t* stretch = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            to_type_.wait(lock, [this] { return stopping_ || !typing_.empty(); });
            // Tests the queue rather than stopping_, so a typing thread returns only once no
            // stretch is queued; the destructor empties the queue before waking it.
            if (typing_.empty())
                return;
            stretch = typing_.front();
            typing_.pop_front();
        }
        type_stretch(*stretch, table_types_, directories_);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stretch->typed = true;
        }
        // notify_all, because threads waiting on different stretches share done_ and each checks
        // its own flag.
        done_.notify_all();
    }
}
