#include "library/copy_destinations.h"

#include <QFile>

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

void CopyDestinations::remember(const QString& folder)
{
    if (const auto id = identity(folder))
        folders.insert(*id);
}

bool CopyDestinations::holds(const QString& folder) const
{
    const auto id = identity(folder);
    return id && folders.count(*id) > 0;
}

void CopyDestinations::forget()
{
    folders.clear();
}
