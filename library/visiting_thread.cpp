/*
 * Runs one VDirVisitor walk on a worker thread: visit() stores the walk's arguments in fields and
 * returns once run() has built the visitor, and run() walks, frees the visitor, reports tree_end
 * and marks itself finalized. request_stop() asks the visitor to end the walk early, and
 * terminate() also waits for the thread.
 */
#include "library/visiting_thread.h"

#include "library/thread_registry.h"

VisitingThread::VisitingThread(QObject* parent) : StatefulThread(parent) {}

VisitingThread::~VisitingThread()
{
    terminate();
}

bool VisitingThread::visit(const VDir& dir_, const SCalls<IDirFile>& calls_, QFlags<LibTidewhistle::VisitOption> options_,
                           VDirVisitor::TargetFactory targets_)
{
    if (is_thread_running(this))
        return false;
    dir = dir_;
    calls = calls_;
    options = options_;
    targets = std::move(targets_);
    start_until_initialized();
    return true;
}

void VisitingThread::run()
{
    register_thread_port();
    const VDir start = dir;
    visitor = new VDirVisitor(&start, calls, options, targets);
    // The visitor is built before this point, so once visit() returns, request_stop() can reach
    // it.
    set_initialized();
    const int result = visitor->visit();
    set_finalizing();
    delete visitor;
    visitor = nullptr;
    if (LibTidewhistle* lib = LibTidewhistle::lib)
        lib->_tree_end(result != 0);
    unregister_thread();
    set_finalized();
}

void VisitingThread::request_stop()
{
    if (!open_while_running())
        return;
    setPriority(QThread::HighPriority);
    if (visitor)
        visitor->terminate_visit();
    close_while_running();
    release_thread_for_stop(this);
}

void VisitingThread::terminate()
{
    request_stop();
    wait_for_thread(this);
}
