/*
 * Judges copy destinations against the card, one guard per copy. Each guard pushes itself onto a
 * per-thread chain when it is built and pops itself when destroyed, so guards on one thread must
 * end in the reverse order of their creation. refusal caches its answer by device number and
 * builds the CardSource on first use.
 */
#include "library/card_folder_guard.h"

#include "engine/core/engine_utils.h"
#include "engine/io/sector_reader.h"
#include "library/card_source.h"
#include "library/folder_on_drive.h"
#include "library/lib_tidewhistle.h"

#include <QCoreApplication>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Head of this thread's chain; each guard links to the one it hides through `outer`.
thread_local CardFolderGuard* newest_guard = nullptr;

} // namespace

CardFolderGuard::CardFolderGuard() : outer(newest_guard)
{
    newest_guard = this;
    // With no library, the drive keeps its default and the descriptor stays -1.
    if (LibTidewhistle::lib) {
        drive = LibTidewhistle::lib->get_current_drive();
        descriptor = drive.kind == VDrive::NoDrive ? -1 : input;
    }
}

CardFolderGuard::CardFolderGuard(const VDrive& drive_) : outer(newest_guard), drive(drive_)
{
    newest_guard = this;
}

CardFolderGuard::~CardFolderGuard()
{
    // Restores the guard this one hid, which is correct only if guards end in reverse order.
    newest_guard = outer;
}

CardFolderGuard* CardFolderGuard::current()
{
    return newest_guard;
}

QString CardFolderGuard::refusal(int fd, const QString& path)
{
    if (drive.kind == VDrive::NoDrive)
        return {};
    struct stat info;
    // A failed fstat gives non-empty text, so the folder is refused.
    if (::fstat(fd, &info) != 0)
        return get_error_desc(errno).qstring();
    const quint64 device = quint64(info.st_dev);
    // Each device is judged once; later folders on it reuse the cached answer.
    auto known = on_card.constFind(device);
    if (known == on_card.constEnd()) {
        if (!card) {
            card = std::make_unique<CardSource>(drive);
            card->add_descriptor(descriptor);
        }
        // The opened folder decides (through its mount where its device
        // numbers name no device, as on btrfs); the path only adds the card's
        // own mount points.
        known = on_card.insert(device, card->holds_descriptor(fd) || folder_on_drive(path, drive, *card));
    }
    if (!*known)
        return {};
    return drive.kind == VDrive::ImageDrive
        ? QCoreApplication::translate("LibTidewhistle",
                                      "This folder is inside the card image being recovered, so nothing is copied "
                                      "into it.")
        : QCoreApplication::translate("LibTidewhistle",
                                      "This folder is on the card being recovered, so nothing is copied into it.");
}
