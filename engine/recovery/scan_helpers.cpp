#include "engine/recovery/scan_helpers.h"

#include <algorithm>
#include <system_error>

std::size_t scan_helpers::count_for_this_machine()
{
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 2 : std::clamp<std::size_t>(cores - 1, 1, 4);
}

scan_helpers::scan_helpers(std::size_t count, bool table_types, bool directories)
    : table_types_(table_types), directories_(directories)
{
    try {
        for (std::size_t i = 0; i < count; ++i)
            threads_.emplace_back([this] { run(); });
    } catch (const std::system_error&) {
        // Fewer helpers, or none: then each stretch is read where it is handed over.
    }
}

scan_helpers::~scan_helpers()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    work_.notify_all();
    turn_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void scan_helpers::submit(scan_stretch_t* stretch)
{
    if (threads_.empty()) {
        read_and_type(*stretch, table_types_, directories_);
        stretch->typed = true;
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stretch->typed = false;
        stretch->turn = handed_++;
        queue_.push_back(stretch);
    }
    work_.notify_one();
}

void scan_helpers::wait(scan_stretch_t* stretch)
{
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [stretch] { return stretch->typed; });
}

void scan_helpers::run()
{
    for (;;) {
        scan_stretch_t* stretch = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            stretch = queue_.front();
            queue_.pop_front();
            // The stretches are taken in their order: this one is read once
            // the one before it is in.
            turn_.wait(lock, [this, stretch] { return stopping_ || reading_ == stretch->turn; });
        }
        read_stretch(*stretch);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++reading_;
        }
        turn_.notify_all();
        type_stretch(*stretch, table_types_, directories_);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stretch->typed = true;
        }
        done_.notify_all();
    }
}
