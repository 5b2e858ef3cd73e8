#pragma once
// Unmounting a card's file systems after it was written to: UDisks2's
// Filesystem.Unmount, or `udisksctl unmount -b DEVICE` run with an argument
// list when the service cannot be reached.

#include <QString>

#include <functional>

// Unmounts the file system on `device` ("/dev/sdb1"); true on success.
bool unmount_device(const QString& device);

// Tests replace the unmounting; an empty function restores the real one.
using Unmounter = std::function<bool(const QString& device)>;
void set_unmounter(Unmounter unmounter);
