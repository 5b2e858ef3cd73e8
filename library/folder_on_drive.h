#pragma once
// Whether a folder lies on a drive: its file system is stored on the drive's
// disk (any partition of it), or in the card image (mounted through a loop
// device, on any file system: btrfs and overlays by their mount's source),
// or in what stores the image, or it lies under one of the disk's mount
// points. Writing there would write to the card. Devices and files are
// compared by their numbers and sysfs's disk of each, never by names or
// path prefixes alone.

#include <QString>

class CardSource;
class VDrive;

// A folder that does not exist yet is judged by the nearest folder above it
// that does.
bool folder_on_drive(const QString& folder, const VDrive& drive);
// The same with the card already known (a worker adds the descriptor it reads).
bool folder_on_drive(const QString& folder, const VDrive& drive, const CardSource& card);
