/*
 * Asks UDisks2's Manager over the system bus to resolve a device path, and returns the object path
 * of the first match; `error` reports why nothing was found.
 */
#include "platform/udisks.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <cerrno>

QString udisks_object_for(const QString& device, int* error)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        *error = ENOTCONN;
        return {};
    }
    QDBusInterface manager(udisks_service, QStringLiteral("/org/freedesktop/UDisks2/Manager"),
                           QStringLiteral("org.freedesktop.UDisks2.Manager"), bus);
    if (!manager.isValid()) {
        *error = ENOTCONN;
        return {};
    }
    QVariantMap device_query;
    device_query.insert(QStringLiteral("path"), device);
    const QDBusReply<QList<QDBusObjectPath>> objects =
        manager.call(QStringLiteral("ResolveDevice"), device_query, QVariantMap());
    if (!objects.isValid() || objects.value().isEmpty()) {
        *error = ENODEV;
        return {};
    }
    *error = 0;
    return objects.value().first().path();
}
