/*
 * Copies the span a DriveVisitingThread walks into a destination file, writing each chunk at its
 * own offset through a raw descriptor. initialize() opens the file, refusing a place on the card
 * itself, and for a card image name writes a header. visiting() reads, logs, digests and writes
 * each chunk. finalize() writes the trailer, rewrites the header with the final size, flags and
 * error count, flushes and closes. Any failure goes through fail(), which closes the file, so a
 * later finalize() only drops the header.
 */
#include "library/image_thread.h"

#include "engine/io/device_io.h"
#include "engine/io/raw_io.h"
#include "engine/core/engine_messages.h"
#include "engine/core/engine_utils.h"
#include "library/backup_destination.h"
#include "library/card_source.h"
#include "library/drive_writes.h"
#include "library/lib_tidewhistle.h"

#include <QSaveFile>
#include <QTextStream>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

ImageThread::~ImageThread()
{
    // The walk must end before the members it uses go.
    terminate();
    if (file >= 0)
        ::close(file);
}

bool ImageThread::is_cib_filename() const
{
    return is_card_image_name(file_name);
}

// The file is closed and set to -1 before reporting, so finalize() afterwards writes no trailer;
// the error goes to the dispatcher with the file name as its argument.
void ImageThread::fail(int code, const QString& message)
{
    if (file >= 0)
        ::close(file);
    file = -1;
    set_failed();
    report_error(message, code, QVariant(file_name));
}

QString ImageThread::last_error_text()
{
    return backup_error_text(GetLastError());
}

bool ImageThread::initialize()
{
    copied = 0;
    header.reset();
    // The card as it is really read, whatever names it has.
    CardSource card(opened_drive);
    // The descriptor actually being read is added, so open_backup_file can refuse a destination on
    // the card even when the card is reached under another name.
    card.add_descriptor(drive_fd());
    QString why;
    file = open_backup_file(file_name, opened_drive, card, &why);
    if (file < 0) {
        fail(-5, why);
        return false;
    }
    if (is_cib_filename()) {
        // The span does not depend on direction: a start of 4096 and an end of 0 give 4096 bytes,
        // the same as 0 to 4096.
        header = std::make_unique<cib_t>("", std::llabs(walk_end() - walk_start()));
        if (!header->write(file)) {
            header.reset();
            fail(-2, last_error_text());
            return false;
        }
        // The digest is kept only forwards, because a backward walk feeds the chunks in reverse
        // order.
        if (forwards())
            MD5Init(&digest);
    }
    return true;
}

bool ImageThread::visiting(qint64 offset, unsigned long size)
{
    buffer.assign(size, 0);
    // The buffer is zero-filled first, so bytes a short or failed read leaves unread are written
    // as zeros.
    const std::int64_t read = wio_read(drive_fd(), offset, buffer.data(), static_cast<std::uint32_t>(size));
    // Every chunk is placed relative to the lower end of the span, after any header. For a
    // backward walk from 1000000 to 0, the chunk at offset 4096 lands at header_bytes() + 4096.
    const std::int64_t first = std::min(walk_start(), walk_end());
    // The log names the last sector read whole: forwards the chunk's final 512 bytes, backwards
    // its first. A forward chunk of 65536 bytes at 0 logs offset 65024.
    if (read == static_cast<std::int64_t>(size))
        write_log(forwards() ? offset + static_cast<qint64>(size) - 512 : offset);
    if (forwards() && header)
        MD5Update(&digest, buffer.data(), size);
    // Every chunk goes to its own place, whichever way the walk runs.
    if (wio_write(file, header_bytes() + (offset - first), buffer.data(), static_cast<std::uint32_t>(size))
        != static_cast<std::int64_t>(size)) {
        fail(-2, last_error_text());
        return false;
    }
    copied += static_cast<std::int64_t>(size);
    return true;
}

// Frees the buffer, then, only for a file still open, finishes the image, flushes and closes. Each
// failure reports a write error and leaves the file closed.
void ImageThread::finalize()
{
    buffer.clear();
    buffer.shrink_to_fit();
    if (file < 0) {
        header.reset();
        return;
    }
    // The copy is complete when it copied exactly the span, whichever way it ran.
    const std::int64_t span = std::llabs(walk_end() - walk_start());
    const bool complete = copied == span;
    if (header) {
        // Backwards, the trailer always follows the full span, with unread places left as they
        // are. Forwards, it follows what was copied, so a stop after 8192 of 65536 bytes puts it
        // at header_bytes() + 8192.
        std::int64_t trailer_at = header_bytes() + span;
        if (forwards()) {
            // What was copied is a whole card image of its own: say so.
            header->image_size = copied;
            trailer_at = header_bytes() + copied;
            MD5Final(header->md5, &digest);
        }
        if (!complete)
            header->flags |= CIB_FLAG_INCOMPLETE;
        header->read_errors = nerrors;
        if (wio_write(file, trailer_at, header->magic, CIB_TRAILER_SIZE) != CIB_TRAILER_SIZE) {
            fail(-2, last_error_text());
            header.reset();
            return;
        }
        // A forward stop ends the file at the trailer, so the shortened image is all the file
        // holds.
        if (forwards() && !complete && ftruncate(file, trailer_at + CIB_TRAILER_SIZE) != 0) {
            SetLastError(errno);
            fail(-2, last_error_text());
            header.reset();
            return;
        }
        // The header is rewritten last, now carrying the final size, digest, flags and read error
        // count.
        if (!header->write(file)) {
            fail(-2, last_error_text());
            header.reset();
            return;
        }
    }
    // Data that never reaches the disk is a failed write too.
    if (!flush_drive_writes(file)) {
        fail(-2, last_error_text());
    } else {
        const int closed = ::close(file);
        file = -1;
        if (closed != 0) {
            SetLastError(errno);
            fail(-2, last_error_text());
        }
    }
    file = -1;
    header.reset();
}

void ImageThread::write_log(qint64 last_offset) const
{
    // QSaveFile replaces the log as a whole on commit(), so a reader never sees a half-written
    // log; when it cannot be opened, no log is written.
    QSaveFile log(debug_path_base() + QStringLiteral("log"));
    if (!log.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QTextStream out(&log);
    const qint64 size = opened_drive.size;
    // The log is read by whoever helps the user: English, whatever the interface.
    char size_buffer[64];
    out << "Source:           " << opened_drive.nice_name() << ' ' << opened_drive.file_system << '\n'
        << "Source size:      " << short_size(size, size_buffer, sizeof size_buffer) << '\n'
        << "Source sectors:   " << size / 512 << '\n'
        << "Source bytes:     " << size << '\n'
        << "Destination:      " << file_name << '\n'
        << "Read direction:   " << (forwards() ? "->" : "<-") << '\n'
        << "Last read sector: " << last_offset / 512 << '\n'
        << "Last read offset: " << last_offset << '\n';
    out.flush();
    log.commit();
}
