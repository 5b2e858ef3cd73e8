#pragma once
// Reads every chunk of a drive; the sector-level read reports and counts the
// sectors that cannot be read.

#include "library/drive_visiting_thread.h"

#include <vector>

class ReadTestThread : public DriveVisitingThread {
public:
    using DriveVisitingThread::DriveVisitingThread;

protected:
    bool visiting(qint64 offset, unsigned long size) override;

private:
    std::vector<unsigned char> buffer;
};
