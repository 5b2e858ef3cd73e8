#pragma once
// Icons for drives: the desktop theme's, or drawn ones shipped in the binary
// when the theme has none.

#include <QIcon>

enum class DriveIconKind { HardDisk, Removable, Flash, ImageFile };

// Needs the application object (icons are pixmaps).
QIcon drive_icon(DriveIconKind kind);
// The drawn icon alone, without asking the theme.
QIcon fallback_drive_icon(DriveIconKind kind);
