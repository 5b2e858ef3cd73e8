#include "library/target_path.h"

#include "library/file_names.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int open_folder_at(int at, const char* name)
{
    int fd;
    do {
        fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

bool make_target_path(QDir& target, const QString& destination, const QStringList& sub_components)
{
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
    target.setPath(base);
    if (sub_components.isEmpty())
        return true;

    int fd = open_folder_at(AT_FDCWD, QFile::encodeName(base).constData());
    if (fd < 0)
        return false;
    QString path = base;
    for (const QString& component : sub_components) {
        const QString name = sanitize_file_name(component);
        const QByteArray encoded = QFile::encodeName(name);
        if (::mkdirat(fd, encoded.constData(), 0777) != 0 && errno != EEXIST) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        const int next = open_folder_at(fd, encoded.constData());
        const int error = errno;
        ::close(fd);
        if (next < 0) {
            errno = error;
            return false;
        }
        fd = next;
        path += QLatin1Char('/') + name;
    }
    ::close(fd);
    target.setPath(path);
    return true;
}
