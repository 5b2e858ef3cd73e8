#include "library/copy_destinations.h"

#include <QFile>
#include <QMutexLocker>

#include <optional>

#include <sys/stat.h>

namespace {

std::optional<std::pair<dev_t, ino_t>> identity(const QString& folder)
{
    struct stat info;
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return std::make_pair(info.st_dev, info.st_ino);
}

} // namespace

void CopyDestinations::note_copied(const QString& file, qint64 unreadable_sectors)
{
    QMutexLocker lock(&notes_mutex);
    notes.insert(file, unreadable_sectors);
}

void CopyDestinations::clear_notes()
{
    QMutexLocker lock(&notes_mutex);
    notes.clear();
}

void CopyDestinations::remember(const QString& folder)
{
    CopiedFiles written;
    {
        QMutexLocker lock(&notes_mutex);
        written.swap(notes);
    }
    if (const auto id = identity(folder))
        folders[*id].insert(written);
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
    return found == folders.end() ? CopiedFiles() : found->second;
}

void CopyDestinations::forget()
{
    clear_notes();
    folders.clear();
}
