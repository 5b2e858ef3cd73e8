/*
 * Builds the drives and card images a user may pick from, and opens, names and unmounts them.
 * list_media supplies the media; registry_media drops system partitions and, by flags, ejectable,
 * small, HFS and CD media. A MountStorage supplies mounts with their device numbers and the layers
 * under them; from it each medium's mount and the disks the running system lives on are found.
 * VDriveList::fill joins the two into the list shown, and VDrive::load_from finds an entry again
 * by name or takes an image file. Each function builds its own MountStorage and reads the registry
 * afresh, so each call sees the system as it is then.
 */
#include "engine/io/drive.h"

#include "engine/io/card_image.h"
#include "engine/io/container_image.h"
#include "engine/io/device_io.h"
#include "engine/core/engine_utils.h"
#include "platform/drive_icons.h"
#include "platform/media_registry.h"
#include "platform/mount_storage.h"
#include "platform/mount_table.h"
#include "platform/unmount.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <sys/sysmacros.h>
#include <utility>

QIcon VDrive::file_icon;

namespace {

const QString dev_prefix = QStringLiteral("/dev/");

QString without_dev_prefix(const QString& name)
{
    return name.startsWith(dev_prefix) ? name.mid(dev_prefix.size()) : name;
}

using DeviceNumber = std::pair<int, int>;

DeviceNumber number_of(dev_t device)
{
    return {static_cast<int>(major(device)), static_cast<int>(minor(device))};
}

// Each mount entry with the media it is a file system of: by its numbers,
// or by its source where the numbers are anonymous (btrfs...).
struct MountedMedia {
    // Points into the MountStorage the list was built from, so it is valid only while that object
    // lives.
    const MountEntry* entry;
    QList<DeviceNumber> devices;
};

QList<MountedMedia> mounted_media(const MountStorage& machine)
{
    QList<MountedMedia> mounted;
    for (const MountEntry& entry : machine.mounts()) {
        MountedMedia item{&entry, {}};
        for (dev_t device : machine.devices_of(entry))
            item.devices.append(number_of(device));
        // Mounts with no medium behind them (no device numbers) are left out, so no lookup below
        // can match them.
        if (!item.devices.isEmpty())
            mounted.append(item);
    }
    return mounted;
}

// The first mount entry of any of these media.
const MountEntry* first_mount_of(const QSet<DeviceNumber>& numbers, const QList<MountedMedia>& mounted)
{
    // Mount order decides which entry wins when several media of the set are mounted.
    for (const MountedMedia& item : mounted)
        for (const DeviceNumber& device : item.devices)
            if (numbers.contains(device))
                return item.entry;
    return nullptr;
}

// The first mount entry of any medium on `disk`.
const MountEntry* mount_of_disk(const QString& disk, const QList<MediaInfo>& media, const QList<MountedMedia>& mounted)
{
    // Every medium whose disk is `disk` counts, the whole disk and each of its partitions, so a
    // mounted partition marks its disk as mounted.
    QSet<DeviceNumber> numbers;
    for (const MediaInfo& m : media)
        if (m.disk == disk)
            numbers.insert({m.major, m.minor});
    return first_mount_of(numbers, mounted);
}

// The disks the running system lives on: those holding "/", /boot or swap,
// followed down through device-mapper and RAID layers, and through loop
// devices to what stores their backing files, to the real disks. A root on
// btrfs or an overlay names its disk by its source or its folders; a live
// system's root lies in an image file on the stick it started from.
QSet<QString> startup_disks(const MountStorage& machine)
{
    QList<dev_t> system;
    for (const MountEntry& entry : machine.mounts()) {
        const QString& point = entry.mount_point;
        // "/boot/" is matched with its slash, so a mount at "/bootstrap" does not count.
        if (point == QLatin1String("/") || point == QLatin1String("/boot") || point.startsWith(QLatin1String("/boot/")))
            system += machine.storage_of(entry);
    }
    // Swap is named by medium names, which are turned into device numbers here so they can take
    // the same downward walk as the mounts.
    for (const QString& name : swap_devices())
        for (const MediaInfo& m : machine.media())
            if (m.name == name)
                system.append(makedev(static_cast<unsigned int>(m.major), static_cast<unsigned int>(m.minor)));
    QSet<QString> disks;
    // Returning Below keeps the walk going under each medium, so the disks at the bottom of every
    // layer are collected as well as the layers themselves.
    machine.walk_down(system, [&disks](const MediaInfo& m, const LoopBacking*) {
        disks.insert(m.disk);
        return MountStorage::Walk::Below;
    });
    return disks;
}

diskinfo_t to_diskinfo(const MediaInfo& m)
{
    diskinfo_t disk;
    disk.bsd_name = m.name.toStdString();
    disk.content = m.content.toStdString();
    disk.ejectable = m.ejectable;
    disk.size = m.size;
    return disk;
}

} // namespace

namespace {

// Partitions that belong to the system's start-up, never to a card.
bool is_system_partition(const MediaInfo& m)
{
    static const char* const names[] = {"EFI System Partition", "Apple_RAID", "Booter"};
    for (const char* name : names)
        if (m.entry_name.startsWith(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    // A partition also counts as a system partition when its type equals the identifier given
    // here, whatever its entry name.
    return m.entry_type.compare(QLatin1String("c12a7328-f81f-11d2-ba4b-00a0c93ec93b"), Qt::CaseInsensitive) == 0;
}

// The media the registry offers. `flags` bit 0x2 keeps ejectable media, bit
// 0x4 keeps small, HFS and CD media; system partitions always go. A disk
// whose partition is left out is not offered whole either.
QList<MediaInfo> registry_media(int flags)
{
    QList<MediaInfo> kept;
    for (const MediaInfo& m : list_media()) {
        bool keep = !is_system_partition(m);
        if (m.ejectable && !(flags & 0x2))
            keep = false;
        if (!(flags & 0x4)
            && (m.size < MIN_DRIVE_SIZE || m.content == QLatin1String("Apple_HFS")
                || m.content.startsWith(QLatin1String("CD_"))))
            keep = false;
        if (keep) {
            kept.append(m);
            continue;
        }
        // Only an entry already in `kept` can be removed, and only the last one with the disk's
        // name, so a disk is dropped only when the registry lists it before its partition.
        if (!m.whole_disk) {
            for (qsizetype i = kept.size() - 1; i >= 0; --i) {
                if (kept[i].name == m.disk) {
                    kept.removeAt(i);
                    break;
                }
            }
        }
    }
    return kept;
}

} // namespace

int get_disklist(std::vector<diskinfo_t>& list, int flags)
{
    list.clear();
    for (const MediaInfo& m : registry_media(flags))
        list.push_back(to_diskinfo(m));
    // Always 0; `list` holds the media registry_media(flags) keeps, in the registry's order.
    return 0;
}

// Keeps the text before the bare name: "/dev/sdb1", when the registry gives sdb1 the disk sdb,
// becomes "/dev/sdb". A name the registry does not list comes back unchanged.
QString whole_disk_name(const QString& name)
{
    const QString bare = without_dev_prefix(name);
    const QString prefix = name.left(name.size() - bare.size());
    for (const MediaInfo& m : list_media())
        if (m.name == bare)
            return prefix + m.disk;
    return name;
}

std::optional<MountEntry> find_mount_info(const QString& device)
{
    const MountStorage machine;
    const QString bare = without_dev_prefix(device);
    QString disk = bare;
    // When several media carry the name, the last one's disk is used.
    for (const MediaInfo& m : machine.media())
        if (m.name == bare)
            disk = m.disk;
    if (const MountEntry* entry = mount_of_disk(disk, machine.media(), mounted_media(machine)))
        return *entry;
    return std::nullopt;
}

VDrive::VDrive(const diskinfo_t& disk, const MountEntry* mount)
{
    name = QString::fromStdString(disk.bsd_name);
    // A name the registry does not list also comes out as PhysicalDrive, because whole_disk_name
    // returns it unchanged.
    kind = whole_disk_name(name) == name ? PhysicalDrive : LogicalDrive;
    ejectable = disk.ejectable;
    size = disk.size;
    content = QString::fromStdString(disk.content);
    if (mount)
        mount_point = mount->mount_point;
}

void VDriveList::fill(bool physical, bool ejectable_only, bool analyzable_only)
{
    clear();
    // Every medium counts for mounts and the start-up disks; only those the
    // registry offers are listed.
    const MountStorage machine;
    const QList<MountedMedia> mounted = mounted_media(machine);
    const QSet<QString> startup = startup_disks(machine);
    const QString application = QCoreApplication::applicationName();

    // Flags 7 keep ejectable, small, HFS and CD media, so only system partitions and disks that
    // lose a partition are dropped before the checks below.
    for (const MediaInfo& m : registry_media(7)) {
        // Media on a start-up disk are never listed, whether or not they are mounted.
        if (m.size < MIN_DRIVE_SIZE || startup.contains(m.disk))
            continue;
        const MountEntry* disk_mount = mount_of_disk(m.disk, machine.media(), mounted);
        if (disk_mount) {
            if (disk_mount->mount_point == QLatin1String("/"))
                continue;
            if (!application.isEmpty() && disk_mount->mount_point.contains(application, Qt::CaseInsensitive))
                continue;
            if (disk_mount->fs_type.toUpper() == QLatin1String("UDF"))
                continue;
        }
        // A partition shows its own mount, never a sibling's; the whole disk
        // names the mount of one of its partitions.
        const MountEntry* mount = m.whole_disk ? disk_mount : first_mount_of({{m.major, m.minor}}, mounted);
        // `mount` is the partition's own mount for a partition, and for a whole disk the first
        // mount of any medium on it.
        VDrive drive;
        drive.name = m.name;
        drive.kind = m.whole_disk ? VDrive::PhysicalDrive : VDrive::LogicalDrive;
        drive.ejectable = m.ejectable;
        drive.size = m.size;
        drive.content = m.content;
        if (mount)
            drive.mount_point = mount->mount_point;
        // The file system is known only for a mounted partition: "FAT" plus the bits found in the
        // content, such as "FAT32", otherwise the mount's type in capitals.
        if (!m.whole_disk && mount) {
            drive.file_system = VDrive::is_fat_str(drive.content)
                ? QStringLiteral("FAT") + VDrive::fat_type_str(drive.content)
                : mount->fs_type.toUpper();
        }
        if (!physical && !m.whole_disk) {
            // A card with one partition filling it is listed once, by its partition.
            for (qsizetype i = 0; i < size(); ++i) {
                // Sizes are compared as size_text renders them, so a disk only slightly larger
                // than its single partition is also dropped. Only a disk listed before the
                // partition is found.
                if (at(i).name == m.disk && at(i).str_size() == drive.str_size()) {
                    removeAt(i);
                    break;
                }
            }
        }
        if (drive.kind == VDrive::NoDrive || (ejectable_only && !drive.ejectable)
            || (analyzable_only && !drive.is_analyzable_fs()))
            continue;
        append(drive);
    }
}

int VDriveList::first_analyzable() const
{
    // An ejectable drive with a FAT file system is preferred. Failing that, the first ejectable
    // drive with no known file system is chosen, such as an unmounted partition or a whole disk;
    // -1 means neither exists.
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i).ejectable && VDrive::is_fat_str(at(i).file_system))
            return static_cast<int>(i);
    for (qsizetype i = 0; i < size(); ++i)
        if (at(i).ejectable && at(i).file_system.isEmpty())
            return static_cast<int>(i);
    return -1;
}

bool VDrive::load_from(const QString& text)
{
    *this = VDrive();
    if (text.isEmpty())
        return false;
    const QFileInfo file(text);
    // An existing regular file is taken as an image; any other text is looked up among the drives
    // by name or content.
    if (file.exists() && file.isFile()) {
        int fd = wio_open_file(QFile::encodeName(text).constData(), false);
        if (fd < 0)
            return false;
        // A container would be read as if it were the card: right names,
        // wrong bytes.
        const char* container = cib_header(fd, nullptr) ? nullptr : container_refusal(container_of_file(fd, file.size()));
        if (container) {
            wio_close(fd);
            refused = QCoreApplication::translate("LibTidewhistle", container);
            return false;
        }
        // A hint of 0 asks for no search by reads, so a file wio_getsize cannot measure gives 0,
        // not a failure.
        const std::int64_t measured = wio_getsize(fd, true, 0);
        wio_close(fd);
        if (measured < 0)
            return false;
        kind = ImageDrive;
        name = text;
        ejectable = true;
        size = measured;
        return true;
    }
    const QString wanted = without_dev_prefix(text).toLower();
    VDriveList drives;
    drives.fill(true, false, false);
    for (const VDrive& drive : drives) {
        if (drive.name.toLower() == wanted || (!drive.content.isEmpty() && drive.content.toLower() == wanted)) {
            *this = drive;
            return true;
        }
    }
    return false;
}

int VDrive::open(bool write) const
{
    switch (kind) {
    case LogicalDrive:
    case PhysicalDrive:
        return wio_open_input(QFile::encodeName(dev_prefix + name).constData(), write);
    case ImageDrive:
        // An image is always opened for reading only, whatever `write` asks.
        return wio_open_input(QFile::encodeName(name).constData(), false);
    default:
        return -1;
    }
}

QString VDrive::nice_name() const
{
    if (kind == ImageDrive)
        return QFileInfo(name).fileName();
    if (!mount_point.isEmpty()) {
        // For "/media/CARD" this gives "CARD (sdb1)". A mount point whose last part is empty, such
        // as "/", is shown whole.
        const QString last = QFileInfo(mount_point).fileName();
        return QStringLiteral("%1 (%2)").arg(last.isEmpty() ? mount_point : last, name);
    }
    return name;
}

QIcon VDrive::icon() const
{
    switch (kind) {
    case ImageDrive:
        return file_icon.isNull() ? drive_icon(DriveIconKind::ImageFile) : file_icon;
    case LogicalDrive:
    case PhysicalDrive:
        // Names starting with mmcblk get the flash icon, ahead of the removable/hard-disk choice.
        if (name.startsWith(QLatin1String("mmcblk")))
            return drive_icon(DriveIconKind::Flash);
        return drive_icon(ejectable ? DriveIconKind::Removable : DriveIconKind::HardDisk);
    default:
        return {};
    }
}

QString VDrive::str_size() const
{
    return size_text(size);
}

bool VDrive::unmount() const
{
    if (kind != LogicalDrive && kind != PhysicalDrive)
        return false;
    const MountStorage machine;
    QString disk = name;
    for (const MediaInfo& m : machine.media())
        if (m.name == name)
            disk = m.disk;
    QSet<QString> done;
    bool all = true;
    // Each partition of the same disk is unmounted once, even when several mounts or device
    // numbers lead to it.
    for (const MountedMedia& item : mounted_media(machine)) {
        for (const DeviceNumber& number : item.devices) {
            const MediaInfo* m = machine.medium(number.first, number.second);
            if (!m || m->disk != disk || done.contains(m->name))
                continue;
            done.insert(m->name);
            if (!unmount_device(dev_prefix + m->name))
                all = false;
        }
    }
    // False when nothing on the disk was mounted, and also when any unmount failed.
    return !done.isEmpty() && all;
}

QString VDrive::log_prefix() const
{
    switch (kind) {
    case ImageDrive:
        return name + QLatin1Char('_');
    case LogicalDrive:
        // Asking a device drive for a log prefix ends the program here; only an image has one.
        qFatal("VDrive::log_prefix(LogicalDrive)");
    case PhysicalDrive:
        qFatal("VDrive::log_prefix(PhysicalDrive)");
    default:
        return {};
    }
}

QString VDrive::fat_type_str(const QString& content)
{
    if (!is_fat_str(content))
        return {};
    // The bit counts are tried in this order, so the first one found in the content is returned.
    for (const char* bits : {"32", "16", "12"})
        if (content.contains(QLatin1String(bits)))
            return QLatin1String(bits);
    return {};
}

// Any text containing "fat", in any case, counts as FAT.
bool VDrive::is_fat_str(const QString& text)
{
    return text.contains(QLatin1String("fat"), Qt::CaseInsensitive);
}

bool VDrive::is_analyzable_fs() const
{
    return file_system.isEmpty() || is_fat_str(file_system);
}

std::ostream& operator<<(std::ostream& out, const VDrive& drive)
{
    out << drive.name.toStdString() << ' ' << drive.str_size().toStdString();
    if (!drive.content.isEmpty())
        out << " (" << drive.content.toStdString() << ')';
    return out;
}

std::ostream& operator<<(std::ostream& out, const VDriveList& list)
{
    for (const VDrive& drive : list)
        out << drive << std::endl;
    return out;
}
