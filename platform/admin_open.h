#pragma once
// Opening a card's device node that the user may not open.
//
// Only a block device node under /dev qualifies (checked on the canonical
// path, so a link into /dev cannot smuggle in a regular file). Preferred:
// UDisks2's Block.OpenDevice, which asks polkit and hands back a descriptor.
// Fallback: pkexec running chown with an argument list, then a plain open.

#include <QString>
#include <QStringList>

#include <functional>

// The canonical path when `path` names a block device node under /dev; empty
// otherwise.
QString canonical_device_node(const QString& path);

struct AdminOpenResult {
    int fd = -1;       // open descriptor, or -1
    int error = 0;     // errno of the failure
    bool granted = false; // rights were given (the failure came after them)
};

// `path` must be what canonical_device_node returned. `user` receives the
// node when the chown fallback runs.
AdminOpenResult open_device_with_admin_rights(const QString& path, bool write, const QString& user);

// Runs `tool` with `args` through pkexec (no shell); true on exit status 0.
bool run_as_root(const QString& tool, const QStringList& args);

// Tests replace the whole rights step so that nothing asks polkit.
using AdminOpener = std::function<AdminOpenResult(const QString& path, bool write, const QString& user)>;
void set_admin_opener(AdminOpener opener);

// Tests stand a folder of regular files in for /dev: a file in it counts as
// a block device node, so the rights step is tested where no node exists.
// An empty folder restores /dev.
void set_device_folder_for_tests(const QString& folder);
