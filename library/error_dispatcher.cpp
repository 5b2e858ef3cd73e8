/*
 * Turns engine errors into questions for the user and hands each answer back to the thread that
 * hit the error. The interface thread asks directly with the lock released. A worker marks itself
 * waiting, asks, and sleeps until error_handled or disable wakes it. Only one question is out at a
 * time. Answers are reused per code within a repeat window, and disable answers a pending question
 * and waits for it to return.
 */
#include "library/error_dispatcher.h"

#include "library/wakeable_thread.h"
#include "platform/pause_gate.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace {
bool on_interface_thread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
} // namespace

ErrorDispatcher::ErrorDispatcher(ReceiverCheck has_receiver_, Asker ask_)
    : has_receiver(std::move(has_receiver_)), ask(std::move(ask_))
{
}

int ErrorDispatcher::handle_error(const QString& message, int code_, const QVariant& arg)
{
    const bool interface_thread = on_interface_thread();
    WakeableThread* self = interface_thread ? nullptr : dynamic_cast<WakeableThread*>(QThread::currentThread());

    QMutexLocker lock(&mutex);
    code = code_;
    counts[code_] += 1;
    // Only a worker that can be woken, or the interface thread, can be asked.
    if (!has_receiver || !has_receiver() || question_out || disabled_depth > 0 || (!interface_thread && !self))
        return code_;

    // The repeat window, per code: a save error never gets a read error's answer.
    Window& window = windows[code_];
    // Asking a code with no window open starts one, and within repeat_window_ms later errors of
    // that code get the stored answer without asking. Once the window has expired it is closed and
    // the user is asked again; the next error of that code then opens a new window.
    if (window.moment.isValid() && window.moment.elapsed() <= repeat_window_ms)
        return window.answer;
    if (window.moment.isValid())
        window.moment.invalidate();
    else
        window.moment.start();

    question_out = true;
    answered = false;
    pending_code = code_;
    asking_thread = QThread::currentThread();
    if (interface_thread) {
        waiter = nullptr;
        // The slots run now; the lock is not held meanwhile, so a cancel from
        // the box they open cannot dead-lock.
        lock.unlock();
        ask(message, code_, arg);
        lock.relock();
    } else {
        waiter = self;
        self->set_waiting();
        lock.unlock();
        ask(message, code_, arg);
        self->wait_waked();
        lock.relock();
    }
    // When no answer came, the error's own code is the result and is stored for the window.
    const int result = answered ? answer : code_;
    windows[code_].answer = result;
    question_out = false;
    waiter = nullptr;
    asking_thread = nullptr;
    // Wakes any disable call that is waiting for this question to return.
    question_returned.wakeAll();
    return result;
}

void ErrorDispatcher::error_handled(int answer_)
{
    WakeableThread* to_wake = nullptr;
    {
        QMutexLocker lock(&mutex);
        // An answer with no question out, or a second answer, is ignored.
        if (!question_out || answered)
            return;
        answer = answer_;
        answered = true;
        to_wake = waiter;
    }
    // Woken outside the lock. A question from the interface thread has no waiter; its answer is
    // read when ask returns.
    if (to_wake)
        to_wake->wake();
}

void ErrorDispatcher::disable()
{
    WakeableThread* to_wake = nullptr;
    bool wait_for_return = false;
    {
        QMutexLocker lock(&mutex);
        ++disabled_depth;
        if (question_out) {
            if (!answered) {
                // The pending code stands as the answer.
                answer = pending_code;
                answered = true;
                to_wake = waiter;
            }
            // A question asked on this very thread returns after we do.
            wait_for_return = asking_thread != QThread::currentThread();
        }
    }
    if (to_wake)
        to_wake->wake();
    if (wait_for_return) {
        QMutexLocker lock(&mutex);
        while (question_out)
            question_returned.wait(&mutex);
    }
}

void ErrorDispatcher::enable()
{
    QMutexLocker lock(&mutex);
    // Calls nest, and an extra enable leaves the depth at zero.
    if (disabled_depth > 0)
        --disabled_depth;
}

bool ErrorDispatcher::is_disabled() const
{
    QMutexLocker lock(&mutex);
    return disabled_depth > 0;
}

bool ErrorDispatcher::is_question_pending() const
{
    QMutexLocker lock(&mutex);
    return question_out;
}

int ErrorDispatcher::count(int code_) const
{
    QMutexLocker lock(&mutex);
    return counts.value(code_);
}

void ErrorDispatcher::clear_counts()
{
    QMutexLocker lock(&mutex);
    counts.clear();
}
