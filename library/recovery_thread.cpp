#include "library/recovery_thread.h"

#include "engine/io/device_io.h"
#include "engine/recovery/recovery_driver.h"
#include "engine/recovery/recovery_hooks.h"
#include "engine/fat/volume_state.h"
#include "library/lib_tidewhistle.h"
#include "library/thread_registry.h"
#include "library/thumbnailing_task.h"

RecoveryThread::RecoveryThread(std::atomic<bool>& stop, ThumbnailingTask* thumbnail_task, QObject* parent)
    : WakeableThread(parent), stop_flag(stop), thumbnails(thumbnail_task)
{
}

RecoveryThread::~RecoveryThread()
{
    terminate();
    wait();
}

void RecoveryThread::start_recovery()
{
    if (isRunning())
        return;
    stop_flag = false;
    QThread::start(QThread::InheritPriority);
}

void RecoveryThread::request_stop()
{
    if (!isRunning())
        return;
    // The flag first: every question site checks it again after its answer
    // and then answers itself as cancelled. Only the run writes that answer:
    // a question muted by a close goes on without waiting, and both may meet.
    stop_flag = true;
    release_thread_for_stop(this);
    if (is_waiting() && pending_question() != Question::None)
        wake();
}

void RecoveryThread::terminate()
{
    // A run that was asked to stop and has ended leaves its flag up until here.
    if (isRunning()) {
        request_stop();
        wait_for_thread(this);
    }
    stop_flag = false;
}

void RecoveryThread::ask_sizes(std::uint32_t size_units, int fat_type, std::uint32_t cluster_size_)
{
    // Nobody to answer: the sizes proposed stand.
    if (!LibTidewhistle::lib || !LibTidewhistle::lib->has_sizes_receiver())
        return;
    question = static_cast<int>(Question::Sizes);
    set_waiting();
    // Not sent when a close has stopped the run: nobody would answer.
    if (LibTidewhistle::lib->_validate_sizes(size_units, static_cast<uint>(fat_type), cluster_size_))
        wait_waked();
    else
        stop_waiting();
    question = static_cast<int>(Question::None);
}

void RecoveryThread::ask_shifting()
{
    // Nobody to answer: shifted files are not tried.
    if (!LibTidewhistle::lib || !LibTidewhistle::lib->has_shifting_receiver()) {
        ::shifting_enabled = 0;
        return;
    }
    question = static_cast<int>(Question::Shifting);
    set_waiting();
    if (LibTidewhistle::lib->_enable_shifting())
        wait_waked();
    else
        stop_waiting();
    question = static_cast<int>(Question::None);
}

void RecoveryThread::run()
{
    register_thread_port();
    recovery_hooks_t hooks;
    hooks.ask_sizes = [this](std::uint32_t units, int type, std::uint32_t size) { ask_sizes(units, type, size); };
    hooks.ask_shifting = [this] { ask_shifting(); };
    if (thumbnails) {
        hooks.queue_thumbnail = [this](const dir_t& node) { thumbnails->enqueue(&node); };
        hooks.drop_thumbnails = [this] { thumbnails->terminate(); };
        hooks.scanned_picture = [this](const dir_t& node, std::shared_ptr<std::vector<unsigned char>> bytes) {
            thumbnails->enqueue_scanned(node, std::move(bytes));
        };
    }
    set_recovery_hooks(std::move(hooks));
    Recover();
    clear_recovery_hooks();
    unregister_thread();
}
