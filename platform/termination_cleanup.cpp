#include "platform/termination_cleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

// Read by the handler: a plain buffer and a lock-free flag, nothing that
// allocates or locks.
char armed_path[PATH_MAX];
std::atomic<bool> armed{false};
static_assert(std::atomic<bool>::is_always_lock_free);
std::mutex setting;

constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP};

void on_ending_signal(int signal_number)
{
    const int saved_errno = errno;
    if (armed.exchange(false))
        ::unlink(armed_path);
    // The signal's own action ends the process once the handler returns
    // (the signal is blocked until then), with the status a killed process has.
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
    raise(signal_number);
    errno = saved_errno;
}

void install_handlers()
{
    for (const int signal_number : ending_signals) {
        struct sigaction previous;
        // Ignored (nohup), handled by someone else, or ours already: left as it is.
        if (sigaction(signal_number, nullptr, &previous) != 0 || (previous.sa_flags & SA_SIGINFO)
            || previous.sa_handler != SIG_DFL)
            continue;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = on_ending_signal;
        sigemptyset(&action.sa_mask);
        for (const int other : ending_signals)
            sigaddset(&action.sa_mask, other);
        action.sa_flags = SA_RESTART;
        sigaction(signal_number, &action, nullptr);
    }
}

} // namespace

void remove_on_termination(const std::string& path)
{
    const std::lock_guard<std::mutex> lock(setting);
    install_handlers();
    armed.store(false);
    if (path.empty() || path.size() >= sizeof armed_path)
        return;
    std::memcpy(armed_path, path.c_str(), path.size() + 1);
    armed.store(true);
}

void keep_on_termination()
{
    const std::lock_guard<std::mutex> lock(setting);
    armed.store(false);
}
