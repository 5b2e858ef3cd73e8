/*
 * Unmounts a device by one of three routes: a function set by set_unmounter, else UDisks2's
 * Filesystem.Unmount, else the udisksctl program when UDisks2 gave no object for the device.
 */
#include "platform/unmount.h"

#include "platform/udisks.h"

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

// 0: unmounted, 1: the service refused, -1: the service is not there.
int udisks_unmount(const QString& device)
{
    int error = 0;
    const QString object = udisks_object_for(device, &error);
    if (object.isEmpty())
        return -1;
    QDBusInterface filesystem(udisks_service, object, QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                              QDBusConnection::systemBus());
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
    // A refusal from the service is final. Only a missing object (unreachable service or unknown
    // device) falls through to udisksctl, where only exit status 0 counts as success.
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
