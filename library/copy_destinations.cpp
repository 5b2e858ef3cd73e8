/*
 * Keeps, for each folder known by device and inode, the files a copy wrote there. The copy's
 * thread notes each file under a mutex, remember moves those notes onto the folder it names, and
 * holds and files_in find the folder again by identity. Paths are kept relative to the folder and
 * checked on each query, so a removed copy drops out of files_in.
 */
#include "library/copy_destinations.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

namespace {

// Only a directory that stat can reach has an identity; an empty name, a missing path or a file
// gives none, so holds is false and files_in is empty.
std::optional<std::pair<dev_t, ino_t>> identity(const QString& folder)
{
    struct stat info;
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return std::make_pair(info.st_dev, info.st_ino);
}

} // namespace

void CopyDestinations::note_copied(const QString& file, const QString& written, qint64 unreadable_sectors)
{
    QMutexLocker lock(&notes_mutex);
    notes.insert(file, Copy{{written}, unreadable_sectors});
}

void CopyDestinations::clear_notes()
{
    QMutexLocker lock(&notes_mutex);
    notes.clear();
}

void CopyDestinations::remember(const QString& folder)
{
    Copies written;
    {
        QMutexLocker lock(&notes_mutex);
        // Swapped out under the lock, so notes taken from here on start a fresh set and the copy's
        // thread waits only for the swap.
        written.swap(notes);
    }
    const auto id = identity(folder);
    if (!id)
        return;
    // Relative to the folder, so that any name leading to it finds them.
    const QDir top(folder);
    Copies& kept = folders[*id];
    for (auto copy = written.cbegin(); copy != written.cend(); ++copy) {
        Copy& held = kept[copy.key()];
        for (const QString& path : copy->written)
            held.written.append(top.relativeFilePath(path));
        held.unreadable_sectors = copy->unreadable_sectors;
    }
}

bool CopyDestinations::holds(const QString& folder) const
{
    const auto id = identity(folder);
    return id && folders.count(*id) > 0;
}

CopiedFiles CopyDestinations::files_in(const QString& folder) const
{
    const auto id = identity(folder);
    const auto found = id ? folders.find(*id) : folders.end();
    CopiedFiles there;
    if (found == folders.end())
        return there;
    const QDir top(folder);
    const auto still_there = [&top](const QString& written) {
        struct stat info;
        const QByteArray path = QFile::encodeName(top.filePath(written));
        // lstat, so a symbolic link left at the name does not count as the copy.
        return ::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode);
    };
    for (auto copy = found->second.cbegin(); copy != found->second.cend(); ++copy) {
        if (std::any_of(copy->written.cbegin(), copy->written.cend(), still_there))
            there.insert(copy.key(), copy->unreadable_sectors);
    }
    return there;
}

void CopyDestinations::forget()
{
    clear_notes();
    folders.clear();
}
