/*
 * Finds and makes the program's private temporary and cache folders, and creates files
 * exclusively. Each folder is made with mkdir at mode 0700. It is then accepted only if lstat
 * shows a real folder owned by the effective user, with no group or other permissions.
 */
#include "platform/private_temp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // lstat does not follow links, so a link to a folder fails S_ISDIR; (mode & 077) == 0 means no
    // group or other bits are set.
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// Makes `folder` (mode 0700) unless it is there; empty unless it is then a
// real folder of ours that nobody else may enter.
QString private_folder(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    // An existing path passes this step and is judged by the check below.
    if (mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    if (!is_private_folder(native))
        return {};
    return folder;
}

} // namespace

QString private_temp_folder_path()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        return runtime + QStringLiteral("/tidewhistle");
    // Without a usable runtime folder, the effective uid keeps users apart: uid 1000 gives
    // <temp>/tidewhistle-1000.
    return QDir::tempPath() + QStringLiteral("/tidewhistle-") + QString::number(geteuid());
}

QString private_temp_folder()
{
    return private_folder(private_temp_folder_path());
}

QString private_cache_folder_path()
{
    // Honours XDG_CACHE_HOME.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        return {};
    return cache + QStringLiteral("/tidewhistle");
}

QString private_cache_folder()
{
    // The folder above ours may not exist yet.
    const QString folder = private_cache_folder_path();
    if (folder.isEmpty() || !QDir().mkpath(QFileInfo(folder).path()))
        return {};
    return private_folder(folder);
}

int create_exclusive_file(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        // Retried only when a signal interrupted the call. With O_EXCL and O_NOFOLLOW, an existing
        // file or a link at the path makes it fail.
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
}
