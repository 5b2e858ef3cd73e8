#include "library/target_path.h"

#include "library/card_folder_guard.h"
#include "library/file_names.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int open_folder_at(int at, const char* name, bool follow)
{
    int fd;
    do {
        fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

bool make_target_path(QDir& target, const QString& destination, const QStringList& sub_components, QString* refusal)
{
    if (refusal)
        refusal->clear();
    if (destination.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    if (!QDir().mkpath(destination)) {
        if (errno == 0)
            errno = EACCES;
        return false;
    }
    const QString base = QDir(destination).absolutePath();

    // Outside a tree walk, a guard for this call alone.
    std::optional<CardFolderGuard> own_guard;
    CardFolderGuard* guard = CardFolderGuard::current();
    if (!guard)
        guard = &own_guard.emplace();
    int fd = -1;
    QString path = base;
    const auto refused = [&](int folder) {
        const QString why = guard->refusal(folder, path);
        if (why.isEmpty())
            return false;
        if (refusal)
            *refusal = why;
        ::close(folder);
        errno = EACCES;
        return true;
    };

    // The folder the user chose is followed as any path the user gives (a
    // Pictures folder that is a link to another disk is common).
    fd = open_folder_at(AT_FDCWD, QFile::encodeName(base).constData(), true);
    if (fd < 0 || refused(fd))
        return false;
    for (const QString& component : sub_components) {
        const QString name = sanitize_file_name(component);
        const QByteArray encoded = QFile::encodeName(name);
        if (::mkdirat(fd, encoded.constData(), 0777) != 0 && errno != EEXIST) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        const int next = open_folder_at(fd, encoded.constData(), false);
        const int error = errno;
        ::close(fd);
        if (next < 0) {
            errno = error;
            return false;
        }
        fd = next;
        path += QLatin1Char('/') + name;
        if (refused(fd))
            return false;
    }
    ::close(fd);
    target.setPath(path);
    return true;
}
