#pragma once
// Whether a folder lies on a drive: its file system lives on the drive's
// disk (any partition of it), or under one of that disk's mount points.
// Writing there would write to the card. Devices are compared by their
// numbers and sysfs's disk of each, never by names or path prefixes alone.

#include <QString>

class VDrive;

// A folder that does not exist yet is judged by the nearest folder above it
// that does. Card image files are not devices: nothing lies on them.
bool folder_on_drive(const QString& folder, const VDrive& drive);
