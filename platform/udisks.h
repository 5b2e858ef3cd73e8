#pragma once
// Finding a block device in UDisks2 over the system bus, for the calls that
// need the rights or the unmounting UDisks2 gives.

#include <QString>

inline const QString udisks_service = QStringLiteral("org.freedesktop.UDisks2");

// The UDisks2 object of a device node ("/dev/sdb1"); empty with `error` set
// to ENOTCONN when UDisks2 cannot be reached, ENODEV when it does not know
// the device.
QString udisks_object_for(const QString& device, int* error);
