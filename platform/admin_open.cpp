/*
 * Opens a block device with raised rights, after checking that the path is a canonical device
 * node. It first tries the UDisks2 OpenDevice call, which may wait on a polkit password prompt.
 * Failing that, pkexec runs chown to give the device to the user, and the device is then opened
 * directly. A test may install its own opener or point the device check at a folder of regular
 * files; both settings are kept under opener_mutex.
 */
#include "platform/admin_open.h"

#include "platform/udisks.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex opener_mutex;
AdminOpener test_opener;
// The stand-in for /dev (canonical, with a trailing "/"); empty: none.
QByteArray test_device_folder;


// polkit may keep its password dialog open for a while.
constexpr int udisks_timeout_ms = 5 * 60 * 1000;

// Asks UDisks2 for a descriptor on the device's block object. An invalid reply or descriptor is
// reported as EACCES, while a failed duplicate keeps errno.
int udisks_open(const QString& path, bool write, int* error)
{
    const QString object = udisks_object_for(path, error);
    if (object.isEmpty())
        return -1;
    QDBusInterface block(udisks_service, object, QStringLiteral("org.freedesktop.UDisks2.Block"),
                         QDBusConnection::systemBus());
    block.setTimeout(udisks_timeout_ms);
    const QDBusReply<QDBusUnixFileDescriptor> reply =
        block.call(QStringLiteral("OpenDevice"), write ? QStringLiteral("rw") : QStringLiteral("r"), QVariantMap());
    if (!reply.isValid() || !reply.value().isValid()) {
        *error = EACCES;
        return -1;
    }
    // The reply closes its own copy; keep a private one.
    const int fd = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        *error = errno;
    return fd;
}

// Searches only /usr/bin and /bin, not PATH; the result is empty when the tool is in neither.
QString find_tool(const char* name)
{
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name),
                                                        {QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    return found;
}

} // namespace

QString canonical_device_node(const QString& path)
{
    char resolved[PATH_MAX];
    const QByteArray native = QFile::encodeName(path);
    // realpath resolves symbolic links, so a link is judged by the node it points to; a path that
    // does not resolve gives an empty string.
    if (!realpath(native.constData(), resolved))
        return {};
    const QByteArray canonical(resolved);
    QByteArray stand_in;
    {
        QMutexLocker lock(&opener_mutex);
        stand_in = test_device_folder;
    }
    struct stat info;
    // With a test folder set, only regular files under that folder pass, and real /dev nodes are
    // refused.
    if (!stand_in.isEmpty()) {
        if (!canonical.startsWith(stand_in) || stat(resolved, &info) != 0 || !S_ISREG(info.st_mode))
            return {};
        return QFile::decodeName(canonical);
    }
    if (!canonical.startsWith("/dev/"))
        return {};
    if (stat(resolved, &info) != 0 || !S_ISBLK(info.st_mode))
        return {};
    return QFile::decodeName(canonical);
}

void set_device_folder_for_tests(const QString& folder)
{
    QByteArray canonical;
    if (!folder.isEmpty()) {
        char resolved[PATH_MAX];
        if (realpath(QFile::encodeName(folder).constData(), resolved))
            canonical = QByteArray(resolved) + '/';
    }
    QMutexLocker lock(&opener_mutex);
    test_device_folder = canonical;
}

bool run_as_root(const QString& tool, const QStringList& args)
{
    const QString pkexec = find_tool("pkexec");
    if (pkexec.isEmpty())
        return false;
    QProcess process;
    process.start(pkexec, QStringList{tool} + args);
    if (!process.waitForStarted())
        return false;
    // Waits with no time limit because the password prompt may stay open; success needs a normal
    // exit with code 0.
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

AdminOpenResult open_device_with_admin_rights(const QString& path, bool write, const QString& user)
{
    {
        QMutexLocker lock(&opener_mutex);
        if (test_opener)
            return test_opener(path, write, user);
    }
    AdminOpenResult result;
    // Check again here: this is the gate before any rights are asked.
    if (canonical_device_node(path) != path) {
        result.error = EACCES;
        return result;
    }
    result.fd = udisks_open(path, write, &result.error);
    if (result.fd >= 0) {
        result.granted = true;
        result.error = 0;
        return result;
    }
    // The fallback needs chown, a user name and pkexec, and a missing one or a failed chown ends
    // with EACCES. The "--" stops a user or path that starts with a dash from being read as an
    // option.
    const QString chown = find_tool("chown");
    if (chown.isEmpty() || user.isEmpty() || !run_as_root(chown, {QStringLiteral("--"), user, path})) {
        result.error = EACCES;
        return result;
    }
    // granted stays true even if the open below fails, because the device's owner has already
    // changed.
    result.granted = true;
    const QByteArray native = QFile::encodeName(path);
    // The open is retried only when a signal interrupts it; any other failure leaves errno in
    // result.error.
    do {
        result.fd = ::open(native.constData(), (write ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    } while (result.fd < 0 && errno == EINTR);
    result.error = result.fd < 0 ? errno : 0;
    return result;
}

void set_admin_opener(AdminOpener opener)
{
    QMutexLocker lock(&opener_mutex);
    test_opener = std::move(opener);
}
