#pragma once
// Drives made up for tests of the drive lists and pages.

#include "engine/io/drive.h"

namespace test_support {

inline VDrive make_drive(const QString& name, VDrive::Kind kind, bool ejectable, const QString& file_system,
                         const QString& mount_point = {}, qint64 size = 64'000'000)
{
    VDrive drive;
    drive.name = name;
    drive.kind = kind;
    drive.ejectable = ejectable;
    drive.file_system = file_system;
    drive.mount_point = mount_point;
    drive.size = size;
    return drive;
}

} // namespace test_support
