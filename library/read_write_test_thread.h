#pragma once
// Writes 0xFF and then 0x00 over every chunk and reads each back from the
// card itself; the card ends up zeroed. Failed writes are reported (-2),
// chunks that read back other data (-1) with their first sector.

#include "library/drive_visiting_thread.h"

#include <vector>

class ReadWriteTestThread : public DriveVisitingThread {
public:
    using DriveVisitingThread::DriveVisitingThread;

protected:
    bool visiting(qint64 offset, unsigned long size) override;

private:
    std::vector<unsigned char> buffer;
};
