#pragma once
// The card scan's helper threads: one reads the stretches handed over from
// the card, in the order handed over and each in one request (one stream, in
// order, as a card reader serves it best), while the others type the
// stretches read, side by side, and the scan records earlier ones.

#include "engine/recovery/scan_stretch.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class scan_helpers {
public:
    // A typing helper a core, up to four, the recording thread's core aside.
    static std::size_t count_for_this_machine();

    scan_helpers(std::size_t count, bool table_types, bool directories);
    // Stretches waiting are dropped; the one being read and those being
    // typed are finished.
    ~scan_helpers();
    scan_helpers(const scan_helpers&) = delete;
    scan_helpers& operator=(const scan_helpers&) = delete;

    void submit(scan_stretch_t* stretch);
    // Until the stretch is read and typed.
    void wait(scan_stretch_t* stretch);

private:
    void read();
    void type();

    const bool table_types_;
    const bool directories_;
    std::mutex mutex_;
    std::condition_variable to_read_;
    std::condition_variable to_type_;
    std::condition_variable done_;
    std::deque<scan_stretch_t*> reading_;
    std::deque<scan_stretch_t*> typing_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
