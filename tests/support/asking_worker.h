#pragma once
// A worker that asks the interface about an error with a code of its own, as
// the library's workers do (blocking until the answer), and keeps the answer.

#include "library/lib_tidewhistle.h"
#include "library/wakeable_thread.h"

#include <QString>
#include <QVariant>

#include <atomic>

class AskingWorker : public WakeableThread {
public:
    AskingWorker(std::atomic<int>& answer, int code) : answer(answer), code(code) {}
    void run() override { answer = LibTidewhistle::lib->errors().handle_error(QStringLiteral("odd"), code, QVariant()); }

private:
    std::atomic<int>& answer;
    int code;
};
