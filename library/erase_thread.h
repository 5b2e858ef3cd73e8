#pragma once
// Overwrites a drive with zeros, chunk by chunk. A chunk that cannot be
// written is reported (-2) and the walk goes on.

#include "library/drive_visiting_thread.h"

#include <vector>

class EraseThread : public DriveVisitingThread {
public:
    using DriveVisitingThread::DriveVisitingThread;

protected:
    bool visiting(qint64 offset, unsigned long size) override;
    void finalize() override;

private:
    std::vector<unsigned char> zeros;
};
