#pragma once
// Runs one tree walk on its own worker thread and reports its end with
// tree_end (cancelled when it stopped early for any reason).

#include "library/stateful_thread.h"
#include "library/vdir_visitor.h"

class VisitingThread : public StatefulThread {
public:
    explicit VisitingThread(QObject* parent = nullptr);
    ~VisitingThread() override;

    // Interface thread: starts a walk and returns once it runs. A walk that
    // still runs is never restarted: false then.
    bool visit(const VDir& dir, const SCalls<IDirFile>& calls, QFlags<LibTidewhistle::VisitOption> options,
               VDirVisitor::TargetFactory targets = VDirVisitor::default_targets());
    // Interface thread: stops a running walk before its next entry and waits.
    void terminate();
    // The same without waiting.
    void request_stop();

protected:
    void run() override;

private:
    VDirVisitor* visitor = nullptr;
    VDir dir;
    SCalls<IDirFile> calls;
    QFlags<LibTidewhistle::VisitOption> options;
    VDirVisitor::TargetFactory targets;
};
