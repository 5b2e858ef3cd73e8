#pragma once
// Copies a card, chunk by chunk, into a file: a card image (".cib": header,
// the card's bytes, trailer, with the MD5 of a forward copy) or, under any
// other name, the card's bytes alone. After every chunk read whole, a small
// log tells how far the copy got.
//
// A copy that stops early never passes for a whole one: a forward ".cib"
// copy records the bytes really copied (and their digest); a backward one is
// flagged incomplete.

#include "library/drive_visiting_thread.h"

#include "engine/io/card_image.h"

#include <QString>

#include <memory>
#include <vector>

class ImageThread : public DriveVisitingThread {
public:
    using DriveVisitingThread::DriveVisitingThread;
    ~ImageThread() override;

    void set_file_name(const QString& name) { file_name = name; }
    const QString& get_file_name() const { return file_name; }
    bool is_cib_filename() const;

protected:
    bool initialize() override;
    bool visiting(qint64 offset, unsigned long size) override;
    void finalize() override;

private:
    void fail(int code, const QString& message);
    // The system's text of the last failed call, in the interface's language.
    static QString last_error_text();
    void write_log(qint64 last_offset) const;
    std::int64_t header_bytes() const { return header ? CIB_HEADER_SIZE : 0; }

    QString file_name;
    // The backup file, written through the descriptor so that each failed
    // write tells the system's own error (a full disk, say); -1 when closed.
    int file = -1;
    std::unique_ptr<cib_t> header;
    MD5_CTX digest;
    std::vector<unsigned char> buffer;
    std::int64_t copied = 0;
};
