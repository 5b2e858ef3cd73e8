/*
 * Builds the text shown before a drive is written. An image is named only by its path. A device
 * gets "/dev/" before its bare name and takes its model and labels from the media entry of that
 * name.
 */
#include "library/drive_identity.h"

#include "engine/io/drive.h"
#include "platform/media_registry.h"

DriveIdentity identify_drive(const VDrive& drive)
{
    DriveIdentity identity;
    identity.size = drive.str_size();
    if (drive.kind == VDrive::ImageDrive) {
        identity.device = drive.name;
        return identity;
    }
    // "/dev/sdb1" and "sdb1" both become "sdb1", the form in which media names are compared.
    const QString bare = drive.name.startsWith(QLatin1String("/dev/")) ? drive.name.mid(5) : drive.name;
    identity.device = QStringLiteral("/dev/") + bare;
    const QList<MediaInfo> media = list_media();
    for (const MediaInfo& m : media) {
        if (m.name != bare)
            continue;
        identity.model = m.model;
        if (!m.label.isEmpty())
            identity.labels.append(m.label);
        // Writing a whole disk writes every partition on it.
        if (m.whole_disk) {
            for (const MediaInfo& part : media)
                if (!part.whole_disk && part.disk == m.name && !part.label.isEmpty())
                    identity.labels.append(part.label);
        }
        break;
    }
    return identity;
}
