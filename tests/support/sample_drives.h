#pragma once
// Drives made up for tests of the drive lists and pages.

#include "engine/io/drive.h"
#include "library/drive_lists.h"

#include <QFile>
#include <QTemporaryDir>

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

// A 4 MB card image file as the only drive of the machine, for the flows
// that list drives; the lists are the machine's own again when it goes.
struct CardOnTheMachine {
    explicit CardOnTheMachine(const QString& file_name = QStringLiteral("card.img"))
    {
        path = dir.filePath(file_name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.resize(4 << 20);
        file.close();
        card.load_from(path);
        set_drive_list_source([drive = card](bool) {
            VDriveList drives;
            drives << drive;
            return drives;
        });
    }
    ~CardOnTheMachine() { set_drive_list_source({}); }
    CardOnTheMachine(const CardOnTheMachine&) = delete;
    CardOnTheMachine& operator=(const CardOnTheMachine&) = delete;

    QTemporaryDir dir;
    QString path;
    VDrive card;
};

} // namespace test_support
