#pragma once
#include <QtGlobal>

// Bytes available to the user on the volume that holds `path`; -1 when the
// volume cannot be examined.
qint64 free_disk_space(const char* path);

// Whether `path` lies on a FAT file system, where no file may reach 4 GiB.
bool on_fat_volume(const char* path);

// Whether the volume of `path` stores files at all: false for the kernel's
// own views (/proc, /sys), which have no blocks, and when it cannot be told.
bool volume_stores_files(const char* path);
