#pragma once
// What tells a person which drive is meant before it is written to: its
// device, the maker and model it reports, its size and the labels of its
// file systems. Texts as the machine gives them, not escaped.

#include <QString>
#include <QStringList>

class VDrive;

struct DriveIdentity {
    QString device;     // "/dev/sdb1", or the card image file's path
    QString model;      // empty when the device names none
    QString size;       // the size text every window shows
    QStringList labels; // the volume labels on it (all partitions of a whole disk)
};

DriveIdentity identify_drive(const VDrive& drive);
