#pragma once
// The card scan's helper threads: each reads and types the oldest stretch
// handed over and not yet taken, while the scan records earlier ones. The
// stretches are read from the card in the order handed over, one after the
// other (one stream, in order, as a card reader serves best); their typing
// runs side by side.

#include "engine/recovery/scan_stretch.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class scan_helpers {
public:
    // A helper a core, up to four, the recording thread's core aside.
    static std::size_t count_for_this_machine();

    scan_helpers(std::size_t count, bool table_types, bool directories);
    // Stretches not taken yet are dropped; those being read are finished.
    ~scan_helpers();
    scan_helpers(const scan_helpers&) = delete;
    scan_helpers& operator=(const scan_helpers&) = delete;

    void submit(scan_stretch_t* stretch);
    // Until the stretch is read and typed.
    void wait(scan_stretch_t* stretch);

private:
    void run();

    const bool table_types_;
    const bool directories_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::condition_variable turn_;
    std::deque<scan_stretch_t*> queue_;
    std::uint64_t handed_ = 0;  // stretches handed over
    std::uint64_t reading_ = 0; // the turn of the stretch read now or next
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
