#pragma once
// Errors the user should see or decide on (a sector that cannot be read, a
// write that fails, a drive that cannot be opened, a file that cannot be
// saved). Every report is counted by its code; while the interface listens, a
// report becomes a question: the error_handler signal goes out and the
// reporting worker blocks until the interface answers through
// error_handled(). While the interface cancels work the dispatcher is
// disabled: a pending question is answered with its own code and no new
// question is asked.
//
// Codes: -1 read, -2 write, -5 open, -14 save.

#include <QElapsedTimer>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <functional>

class WakeableThread;

class ErrorDispatcher {
public:
    // `has_receiver` tells whether anybody listens for the question;
    // `ask` emits it (queued when it crosses threads).
    using ReceiverCheck = std::function<bool()>;
    using Asker = std::function<void(const QString&, int, const QVariant&)>;

    ErrorDispatcher(ReceiverCheck has_receiver, Asker ask);

    // Counts the report and, when the interface listens, asks it. Returns the
    // answer: the code itself when nobody was asked.
    int handle_error(const QString& message, int code, const QVariant& arg);
    // The interface's answer to the pending question; ignored when none is.
    void error_handled(int answer);
    // Interface thread, before it stops workers: answers a pending question
    // with its own code and waits until that question has returned.
    void disable();
    void enable();
    bool is_disabled() const;
    bool is_question_pending() const;

    int count(int code) const;
    void clear_counts();

    // The window within which a report of the same code gets the previous
    // answer again.
    static constexpr int repeat_window_ms = 1000;

private:
    struct Window {
        QElapsedTimer moment; // invalid while unset
        int answer = 0;
    };

    ReceiverCheck has_receiver;
    Asker ask;

    mutable QMutex mutex;
    QWaitCondition question_returned;
    QHash<int, int> counts;
    QHash<int, Window> windows;
    int disabled_depth = 0;
    bool question_out = false;
    bool answered = false;
    QThread* asking_thread = nullptr;
    WakeableThread* waiter = nullptr;
    int code = 0;         // the most recent report
    int pending_code = 0; // the report whose question is out
    int answer = 0;
};
