#include "platform/crash_guard.h"

#include <QMutex>
#include <QMutexLocker>

#include <csignal>
#include <cstring>
#include <vector>

namespace {

struct JmpBuf {
    sigjmp_buf buffer;
};

// A deque-like list whose elements never move while the handler may read them:
// each buffer is allocated on its own.
thread_local std::vector<JmpBuf*> safe_jmpbufs;

QMutex handlers_mutex;
int active_guards = 0;
struct sigaction previous_segv;
struct sigaction previous_bus;
volatile sig_atomic_t installed = 0;

void on_signal(int signal_number)
{
    if (!safe_jmpbufs.empty())
        siglongjmp(safe_jmpbufs.back()->buffer, 1);
    // Not ours: put the previous handler back; the faulting instruction runs
    // again on return and meets it.
    sigaction(signal_number, signal_number == SIGSEGV ? &previous_segv : &previous_bus, nullptr);
}

void install_handlers()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NODEFER;
    sigaction(SIGSEGV, &action, &previous_segv);
    sigaction(SIGBUS, &action, &previous_bus);
    installed = 1;
}

void restore_handlers()
{
    sigaction(SIGSEGV, &previous_segv, nullptr);
    sigaction(SIGBUS, &previous_bus, nullptr);
    installed = 0;
}

} // namespace

sigjmp_buf* start_safe_execution()
{
    {
        QMutexLocker lock(&handlers_mutex);
        if (active_guards++ == 0)
            install_handlers();
    }
    auto* entry = new JmpBuf;
    std::memset(entry, 0, sizeof *entry);
    safe_jmpbufs.push_back(entry);
    return &entry->buffer;
}

void stop_safe_execution()
{
    if (safe_jmpbufs.empty())
        return;
    delete safe_jmpbufs.back();
    safe_jmpbufs.pop_back();
    QMutexLocker lock(&handlers_mutex);
    if (--active_guards == 0)
        restore_handlers();
}

int safe_execution_depth()
{
    return static_cast<int>(safe_jmpbufs.size());
}

bool safe_execution_handlers_installed()
{
    return installed != 0;
}
