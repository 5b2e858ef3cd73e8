#pragma once
// A walk over a whole drive (or a stretch of it) in 256 KB chunks on a worker
// thread: the base of the read test, the erase, the read/write test and the
// card backup. It opens the drive, walks it forwards or backwards, keeps the
// library's progress, speed, elapsed and remaining figures, and at the end
// closes the drive, unmounts it when it wrote to it and emits drive_end.

#include "engine/io/drive.h"
#include "library/wakeable_thread.h"

#include <QElapsedTimer>

#include <atomic>

class DriveVisitingThread : public WakeableThread {
public:
    static constexpr std::int64_t chunk_size = 262144;

    explicit DriveVisitingThread(QObject* parent = nullptr);
    ~DriveVisitingThread() override;

    // Interface thread. Sectors of 512 bytes; -1 as the start sector means
    // the end of the drive (a backward walk), -1 as the end sector the end of
    // the drive. Writing visits first unmount the drive's disk. False (after
    // reporting -5) when the drive does not open.
    bool visit(const VDrive& drive, bool write, qint64 start_sector, qint64 end_sector);
    // Interface thread: stops the walk after the current chunk and waits.
    void terminate();
    // The same without waiting.
    void request_stop();
    // Barred: a drive visit starts only through visit().
    void start(QThread::Priority priority = InheritPriority);

    std::int64_t walk_start() const { return start_offset; }
    std::int64_t walk_end() const { return end_offset; }
    bool forwards() const { return start_offset < end_offset; }

protected:
    void run() override;
    virtual bool initialize();
    // Handles `size` bytes at drive offset `offset`; false stops the walk.
    virtual bool visiting(qint64 offset, unsigned long size) = 0;
    virtual void finalize();

    // A write of `done` bytes at drive offset `offset` reached the card: the
    // library's figure of how far the visit has written follows it.
    static void note_written(qint64 offset, std::int64_t done);
    // Marks the visit as failed: it then ends like a cancelled one (no 100 %).
    void set_failed() { failed = true; }
    bool is_aborted() const { return aborted.load(); }
    // The descriptor of the drive and the bytes to add to a drive offset to
    // reach its place in the file (a card image's header).
    int drive_fd() const;
    std::int64_t file_shift() const;

    VDrive opened_drive;
    VDrive written_drive;

private:
    void update_figures(std::int64_t pos, std::int64_t left);

    std::int64_t start_offset = 0;
    std::int64_t end_offset = 0;
    std::atomic<bool> aborted{false};
    bool failed = false;
    QElapsedTimer stopwatch;
};

// Reports a failed write of the chunk at `offset` (code -2, its first sector).
void report_write_error(int error, qint64 offset);
