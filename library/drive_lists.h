#pragma once
// The drive lists the interface offers. They come from the machine's media
// (VDriveList::fill) unless a source is set: tests, and anything that must
// offer card image files as drives, hand in a list of their own. The
// removable-only and FAT-only filters apply to either in the same way.

#include "engine/io/drive.h"

#include <functional>

// All drives to offer; `physical` also keeps a whole disk that one partition fills.
using DriveListSource = std::function<VDriveList(bool physical)>;

// An empty source restores the machine's media.
void set_drive_list_source(DriveListSource source);

// The drives to offer: removable ones only with `ejectable_only`, those
// with a FAT file system or none reported only with `analyzable_only`.
VDriveList list_drives(bool physical, bool ejectable_only, bool analyzable_only);

// Whether a drive passes those two filters.
bool drive_passes_filters(const VDrive& drive, bool ejectable_only, bool analyzable_only);
