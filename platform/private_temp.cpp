#include "platform/private_temp.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool is_private_folder(const QByteArray& path)
{
    struct stat info;
    if (lstat(path.constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// Makes `folder` (mode 0700) unless it is there; empty unless it is then a
// real folder of ours that nobody else may enter.
QString private_folder(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!is_private_folder(native))
        return {};
    return folder;
}

} // namespace

QString private_temp_folder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return private_folder(runtime + QStringLiteral("/tidewhistle"));
    return private_folder(QDir::tempPath() + QStringLiteral("/tidewhistle-") + QString::number(geteuid()));
}

QString private_cache_folder()
{
    // Honours XDG_CACHE_HOME; the folder above ours may not exist yet.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache) || !QDir().mkpath(cache))
        return {};
    return private_folder(cache + QStringLiteral("/tidewhistle"));
}

int create_exclusive_file(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
