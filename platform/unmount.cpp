#include "platform/unmount.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>

namespace {

QMutex unmounter_mutex;
Unmounter test_unmounter;

const QString udisks_service = QStringLiteral("org.freedesktop.UDisks2");

// 0: unmounted, 1: the service refused, -1: the service is not there.
int udisks_unmount(const QString& device)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return -1;
    QDBusInterface manager(udisks_service, QStringLiteral("/org/freedesktop/UDisks2/Manager"),
                           QStringLiteral("org.freedesktop.UDisks2.Manager"), bus);
    if (!manager.isValid())
        return -1;
    QVariantMap spec;
    spec.insert(QStringLiteral("path"), device);
    const QDBusReply<QList<QDBusObjectPath>> objects =
        manager.call(QStringLiteral("ResolveDevice"), spec, QVariantMap());
    if (!objects.isValid() || objects.value().isEmpty())
        return -1;
    QDBusInterface filesystem(udisks_service, objects.value().first().path(),
                              QStringLiteral("org.freedesktop.UDisks2.Filesystem"), bus);
    filesystem.setTimeout(60 * 1000);
    const QDBusMessage reply = filesystem.call(QStringLiteral("Unmount"), QVariantMap());
    return reply.type() == QDBusMessage::ReplyMessage ? 0 : 1;
}

} // namespace

bool unmount_device(const QString& device)
{
    {
        QMutexLocker lock(&unmounter_mutex);
        if (test_unmounter)
            return test_unmounter(device);
    }
    const int result = udisks_unmount(device);
    if (result >= 0)
        return result == 0;
    const QString udisksctl = QStandardPaths::findExecutable(QStringLiteral("udisksctl"));
    if (udisksctl.isEmpty())
        return false;
    return QProcess::execute(udisksctl, {QStringLiteral("unmount"), QStringLiteral("-b"), device}) == 0;
}

void set_unmounter(Unmounter unmounter)
{
    QMutexLocker lock(&unmounter_mutex);
    test_unmounter = std::move(unmounter);
}
