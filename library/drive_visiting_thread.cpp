/*
 * visit opens the drive on the calling thread, records the offsets and the drive being written,
 * and starts run on a worker at low priority. run calls the subclass's visiting chunk by chunk
 * while keeping progress, speed and time figures. It stops at the end offset, on a stop request or
 * on failure. It then closes the drive, unmounts a written disk and tells the library the walk has
 * ended.
 */
#include "library/drive_visiting_thread.h"

#include "engine/io/card_image.h"
#include "engine/io/device_io.h"
#include "engine/core/engine_messages.h"
#include "engine/core/engine_utils.h"
#include "library/lib_tidewhistle.h"
#include "library/thread_registry.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>

DriveVisitingThread::DriveVisitingThread(QObject* parent) : WakeableThread(parent) {}

DriveVisitingThread::~DriveVisitingThread()
{
    terminate();
}

void DriveVisitingThread::start(QThread::Priority)
{
    // The inherited start halts the program, because a walk started without visit has no open
    // drive and no offsets.
    qFatal("void DriveVisitingThread::start(QThread::Priority)");
}

int DriveVisitingThread::drive_fd() const
{
    return input;
}

std::int64_t DriveVisitingThread::file_shift() const
{
    return cib_shift(input);
}

bool DriveVisitingThread::visit(const VDrive& drive, bool write, qint64 start_sector, qint64 end_sector)
{
    // A second visit while one is running is refused and leaves the running walk's state alone.
    if (is_thread_running(this))
        return false;
    LibTidewhistle* lib = LibTidewhistle::lib;
    if (lib) {
        lib->visit_start = QDateTime::currentDateTime();
        lib->visit_end = QDateTime();
        lib->speed = 0;
        lib->elapsed = 0;
        lib->remaining = 0;
        lib->visit_written = 0;
    }
    stopwatch.start();
    report_progress(0);

    opened_drive = drive;
    // The system must not have the card mounted while we write under it.
    if (write && drive.kind != VDrive::ImageDrive)
        drive.unmount();
    int fd;
    if (write && drive.kind == VDrive::ImageDrive)
        fd = wio_open_input(QFile::encodeName(drive.name).constData(), true);
    else
        fd = drive.open(write);
    if (fd == -1) {
        const int error = GetLastError() ? GetLastError() : errno;
        report_error(tstring_to_qstring(get_error_desc(error)), -5, QVariant());
        written_drive = VDrive();
        return false;
    }
    input = fd;
    input_size = drive.size > 0 ? drive.size : wio_getsize(fd, false, 0);
    // Offsets are in bytes. On a 1 GiB drive, start -1 and end 0 give a start of 1 GiB and an end
    // of 0, so forwards() is false and the walk runs backwards.
    start_offset = start_sector == -1 ? input_size : start_sector * 512;
    end_offset = end_sector == -1 ? input_size : end_sector * 512;
    // Known before the walk starts, so the end always finds it.
    written_drive = write ? drive : VDrive();
    aborted = false;
    failed = false;
    QThread::start(QThread::LowPriority);
    return true;
}

void DriveVisitingThread::request_stop()
{
    if (!is_thread_running(this))
        return;
    aborted = true;
    // A stopped walk ends its chunk at once, as one waited for does.
    setPriority(QThread::HighPriority);
    release_thread_for_stop(this);
}

void DriveVisitingThread::terminate()
{
    if (!is_thread_running(this))
        return;
    request_stop();
    wait_for_thread(this);
    aborted = false;
}

bool DriveVisitingThread::initialize()
{
    return true;
}

void DriveVisitingThread::finalize() {}

void DriveVisitingThread::note_written(qint64 offset, std::int64_t done)
{
    LibTidewhistle* lib = LibTidewhistle::lib;
    if (!lib || done <= 0)
        return;
    // Counted from what the writes really did, not from the progress, which
    // counts the bytes before the chunk at hand.
    const qint64 reached = offset + done;
    qint64 known = lib->visit_written.load();
    // Raises visit_written to the furthest byte reached. A failed exchange reloads known, and the
    // loop ends once a value at least as large is stored.
    while (reached > known && !lib->visit_written.compare_exchange_weak(known, reached)) {
    }
}

void DriveVisitingThread::update_figures(std::int64_t pos, std::int64_t left)
{
    LibTidewhistle* lib = LibTidewhistle::lib;
    if (!lib)
        return;
    const std::int64_t seconds = stopwatch.elapsed() / 1000;
    // Speed is bytes per whole second: 50 MB in 10 s gives 5 MB/s, and 200 MB left then gives 40 s
    // remaining. Both figures stay 0 for the first second.
    const std::int64_t speed = seconds ? std::llabs(pos - start_offset) / seconds : 0;
    lib->elapsed = static_cast<int>(seconds);
    lib->speed = static_cast<int>(std::min<std::int64_t>(speed, INT32_MAX));
    lib->remaining = speed ? static_cast<int>(left / speed) : 0;
}

void DriveVisitingThread::run()
{
    register_thread_port();
    if (initialize()) {
        if (error_dispatcher)
            error_dispatcher->clear_counts();
        const bool ahead = forwards();
        const std::int64_t span = std::llabs(end_offset - start_offset);
        std::int64_t pos = start_offset;
        while (!aborted && !failed) {
            pause_point();
            if (ahead ? pos >= end_offset : pos <= end_offset)
                break;
            const std::int64_t left = std::llabs(end_offset - pos);
            const std::int64_t chunk = std::min(left, chunk_size);
            update_figures(pos, left);
            // Going backwards, the chunk ends at pos: with pos at 1 MiB it covers 768 KiB to 1
            // MiB. The last chunk is shorter when less than chunk_size is left.
            const std::int64_t offset = ahead ? pos : pos - chunk;
            if (!visiting(offset, static_cast<unsigned long>(chunk)))
                break;
            // Measured from the chunk's start, so progress counts only the bytes before it and
            // reaches 100 only after the loop.
            report_progress(static_cast<int>(100 * std::llabs(offset - start_offset) / span));
            pos += ahead ? chunk_size : -chunk_size;
        }
    }
    finalize();
    if (LibTidewhistle* lib = LibTidewhistle::lib)
        lib->visit_end = QDateTime::currentDateTime();
    // A stopped or failed walk reports no 100 %, and _drive_end is told that it ended early.
    const bool ended_early = aborted || failed;
    if (!ended_early)
        report_progress(100);
    wio_close(input);
    if (written_drive.kind != VDrive::NoDrive && written_drive.kind != VDrive::ImageDrive)
        written_drive.unmount(); // the system then reads what we wrote afresh
    if (LibTidewhistle* lib = LibTidewhistle::lib)
        lib->_drive_end(ended_early);
    unregister_thread();
}

void report_write_error(int error, qint64 offset)
{
    report_error(tstring_to_qstring(get_error_desc(error)), -2, QVariant(qlonglong(offset / 512)));
}
