#pragma once
// The machine's storage media, from /sys/class/block with the file-system and
// partition types from udev's database. A partition's whole disk comes from
// where sysfs files it, never from cutting its name (sdb1, mmcblk0p1,
// nvme0n1p1).

#include <QList>
#include <QString>
#include <QStringList>

struct MediaInfo {
    QString name;         // device name under /dev: "sdb", "sdb1", "mmcblk0p1"
    QString content;      // partition type text: "DOS_FAT_32", "FDisk_partition_scheme"...
    bool ejectable = false; // removable, hot-pluggable (USB, FireWire) or an MMC/SD card
    qint64 size = 0;      // bytes
    bool whole_disk = true;
    QString disk;         // the whole disk's name; the name itself for a disk
    int major = 0;
    int minor = 0;
    QString fs_type;      // as udev reports it: "vfat", "udf"...
    QString entry_name;   // the partition's name in its table (GPT), if any
    QString entry_type;   // the partition's type code or GUID
    QStringList slaves;   // devices this one is built on (device mapper, RAID)
    QString model;        // the disk's maker and model, as the device reports them
    QString label;        // the file system's volume label, if any
};

// Every medium, each whole disk followed by its partitions.
QList<MediaInfo> list_media();

// The "Content" text for what udev or blkid reports about a medium.
QString media_content(const QString& fs_type, const QString& fs_version, const QString& part_entry_type,
                      const QString& part_table_type, bool whole_disk);

// Names of the block devices used for swap (from /proc/swaps).
QStringList swap_devices();

// Where sysfs is read: "/sys", or the tree a test installed.
QString sysfs_root();

// Tests point these at a tree of their own; empty restores the system's
// (/sys, /run/udev/data, /proc/swaps).
void set_sysfs_root(const QString& path);
void set_udev_data_folder(const QString& path);
void set_swaps_path(const QString& path);
