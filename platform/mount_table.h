#pragma once
// The table of mounted file systems (/proc/self/mountinfo). Entries are
// matched to media by the device's major:minor numbers, never by name.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct MountEntry {
    int id = 0;          // the mount's id (statx's stx_mnt_id names it too)
    int major = 0;
    int minor = 0;
    QString root;        // the mounted folder of the file system
    QString mount_point;
    QString fs_type;     // "vfat", "ext4", "udf"...
    QString source;      // the mounted-from device or name
    QStringList super_options; // the file system's own options ("upperdir=/x"), each decoded
};

// The entries in table order; empty when the table cannot be read.
QList<MountEntry> read_mount_table();
// Parses mountinfo text; malformed lines are skipped.
QList<MountEntry> parse_mountinfo(const QByteArray& text);
// Decodes the octal escapes (\040 for a blank, \134 for a backslash...).
QByteArray decode_mount_escapes(const QByteArray& field);

// Tests point the table at a file of their own; empty restores the system's.
void set_mount_table_path(const QString& path);
QString mount_table_path();
