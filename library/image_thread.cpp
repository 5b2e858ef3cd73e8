#include "library/image_thread.h"

#include "engine/io/device_io.h"
#include "engine/core/engine_messages.h"
#include "engine/core/engine_utils.h"
#include "library/backup_destination.h"
#include "library/card_source.h"
#include "library/drive_writes.h"
#include "library/lib_tidewhistle.h"

#include <QSaveFile>
#include <QTextStream>

#include <cstdlib>

ImageThread::~ImageThread()
{
    // The walk must end before the members it uses go.
    terminate();
}

bool ImageThread::is_cib_filename() const
{
    return is_card_image_name(file_name);
}

void ImageThread::fail(int code, const QString& message)
{
    file.reset();
    set_failed();
    report_error(message, code, QVariant(file_name));
}

bool ImageThread::initialize()
{
    copied = 0;
    header.reset();
    // The card as it is really read, whatever names it has.
    CardSource card(opened_drive);
    card.add_descriptor(drive_fd());
    QString why;
    const int fd = open_backup_file(file_name, opened_drive, card, &why);
    if (fd < 0) {
        fail(-5, why);
        return false;
    }
    file = std::make_unique<QFile>(file_name);
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        fail(-5, file->errorString());
        return false;
    }
    if (is_cib_filename()) {
        header = std::make_unique<cib_t>("", std::llabs(walk_end() - walk_start()));
        if (!header->write(file.get())) {
            const QString why = file->errorString();
            header.reset();
            fail(-2, why);
            return false;
        }
        if (forwards())
            MD5Init(&digest);
    }
    return true;
}

bool ImageThread::visiting(qint64 offset, unsigned long size)
{
    buffer.assign(size, 0);
    const std::int64_t read = wio_read(drive_fd(), offset, buffer.data(), static_cast<std::uint32_t>(size));
    const std::int64_t first = std::min(walk_start(), walk_end());
    if (read == static_cast<std::int64_t>(size))
        write_log(forwards() ? offset + static_cast<qint64>(size) - 512 : offset);
    if (forwards() && header)
        MD5Update(&digest, buffer.data(), size);
    // Every chunk goes to its own place, whichever way the walk runs.
    if (!file->seek(header_bytes() + (offset - first)) ||
        file->write(reinterpret_cast<const char*>(buffer.data()), static_cast<qint64>(size)) != static_cast<qint64>(size)) {
        fail(-2, file->errorString());
        return false;
    }
    copied += static_cast<std::int64_t>(size);
    return true;
}

void ImageThread::finalize()
{
    buffer.clear();
    buffer.shrink_to_fit();
    if (!file) {
        header.reset();
        return;
    }
    const std::int64_t span = std::llabs(walk_end() - walk_start());
    const bool complete = copied == span;
    if (header) {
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
        if (!file->seek(trailer_at) ||
            file->write(reinterpret_cast<const char*>(header->magic), CIB_TRAILER_SIZE) != CIB_TRAILER_SIZE) {
            fail(-2, file->errorString());
            header.reset();
            return;
        }
        if (forwards() && !complete)
            file->resize(trailer_at + CIB_TRAILER_SIZE);
        if (!header->write(file.get())) {
            fail(-2, file->errorString());
            header.reset();
            return;
        }
    }
    // Data that never reaches the disk is a failed write too.
    if (!file->flush() || !flush_drive_writes(file->handle())) {
        fail(-2, file->error() != QFileDevice::NoError ? file->errorString()
                                                       : tstring_to_qstring(get_error_desc(GetLastError())));
    } else {
        file->close();
        if (file->error() != QFileDevice::NoError)
            fail(-2, file->errorString());
    }
    file.reset();
    header.reset();
}

void ImageThread::write_log(qint64 last_offset) const
{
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
