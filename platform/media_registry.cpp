/*
 * Builds the list of storage media by walking sysfs's class/block folder. For each entry it reads
 * the sysfs attributes and udev's database record for the entry's device numbers. Whole disks are
 * then sorted by name, and each is followed by its own partitions. The sysfs root, the udev folder
 * and the swaps file are process-wide paths kept behind one mutex. Tests can redirect them, and an
 * empty path falls back to the system location. media_content turns udev's file-system and
 * partition-table fields into the type text.
 */
#include "platform/media_registry.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>

namespace {

// Guards the three path overrides below; an empty value means the system default.
QMutex paths_mutex;
QString sysfs_root_path;
QString udev_data_path;
QString swaps_file_path;

QString udev_folder()
{
    QMutexLocker lock(&paths_mutex);
    return udev_data_path.isEmpty() ? QStringLiteral("/run/udev/data") : udev_data_path;
}

QString swaps_path()
{
    QMutexLocker lock(&paths_mutex);
    return swaps_file_path.isEmpty() ? QStringLiteral("/proc/swaps") : swaps_file_path;
}

// Reads at most 4096 bytes and trims surrounding whitespace, so the trailing newline of a sysfs
// value goes. A missing or unreadable file gives an empty array.
QByteArray read_attribute(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096).trimmed();
}

// udev's record for a block device is named b<major>:<minor>, and only its "E:" lines are read.
// "E:ID_FS_TYPE=vfat" gives key ID_FS_TYPE and value vfat; the key ends at the first '='. A
// repeated key keeps its last value. Without a file the hash is empty.
QHash<QString, QString> udev_properties(int major, int minor)
{
    QHash<QString, QString> properties;
    QFile file(QStringLiteral("%1/b%2:%3").arg(udev_folder()).arg(major).arg(minor));
    if (!file.open(QIODevice::ReadOnly))
        return properties;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.startsWith("E:"))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        properties.insert(QString::fromUtf8(line.mid(2, equals - 2)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return properties;
}

// udev's "_ENC" values write unsafe bytes as \xNN.
QString decode_udev_text(const QString& encoded)
{
    QByteArray bytes;
    const QByteArray raw = encoded.toUtf8();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // Needs index i+3 to exist, so both hex digits are present: "a\x20b" decodes to "a b". A
        // backslash not followed by x and two valid hex digits is copied as it is.
        if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
            bool ok = false;
            const int value = raw.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(static_cast<char>(value));
                // Skips the 'x' and the first digit; the loop's ++i passes the second.
                i += 3;
                continue;
            }
        }
        bytes.append(raw[i]);
    }
    // Collapses runs of whitespace and trims the ends, so padding in a label or model is dropped.
    return QString::fromUtf8(bytes).simplified();
}

// The value of a udev property, from its "_ENC" form when there is one
// (the plain form has its blanks and unsafe characters turned into "_").
QString udev_text(const QHash<QString, QString>& udev, const QString& key)
{
    const QString encoded = udev.value(key + QStringLiteral("_ENC"));
    if (!encoded.isEmpty())
        return decode_udev_text(encoded);
    return udev.value(key).simplified();
}

// Maker and model as the disk's device reports them in sysfs (SCSI and USB
// disks: vendor and model; memory cards: name), else as udev saw them.
QString disk_model(const QString& disk_entry, const QHash<QString, QString>& udev)
{
    QStringList parts;
    for (const char* attribute : {"/device/vendor", "/device/model"}) {
        const QString text = QString::fromUtf8(read_attribute(disk_entry + QLatin1String(attribute))).simplified();
        if (!text.isEmpty())
            parts.append(text);
    }
    // The card's name is tried only when sysfs gave neither vendor nor model.
    if (parts.isEmpty()) {
        const QString name = QString::fromUtf8(read_attribute(disk_entry + QStringLiteral("/device/name"))).simplified();
        if (!name.isEmpty())
            parts.append(name);
    }
    // udev's vendor and model are used only when sysfs gave nothing at all.
    if (parts.isEmpty()) {
        for (const char* key : {"ID_VENDOR", "ID_MODEL"}) {
            const QString text = udev_text(udev, QLatin1String(key));
            if (!text.isEmpty())
                parts.append(text);
        }
    }
    return parts.join(QLatin1Char(' '));
}

// Names that are memory, not media.
bool is_memory_device(const QString& name)
{
    // A prefix test: ram0 and zram0 are skipped, and so is any other name that begins this way.
    return name.startsWith(QLatin1String("ram")) || name.startsWith(QLatin1String("zram"));
}

bool on_hot_plug_bus(const QString& device_path)
{
    // The USB, FireWire and MMC buses show in the device's place in the tree.
    static const char* const buses[] = {"/usb", "/firewire", "/mmc"};
    // A substring test on the resolved sysfs path, so any path containing "/usb" (a segment such
    // as usb1 included) counts.
    for (const char* bus : buses)
        if (device_path.contains(QLatin1String(bus)))
            return true;
    return false;
}

} // namespace

QString media_content(const QString& fs_type, const QString& fs_version, const QString& part_entry_type,
                      const QString& part_table_type, bool whole_disk)
{
    // The type is matched in lower case. vfat with version FAT32 gives DOS_FAT_32; a FAT version
    // naming no bit count gives plain DOS_FAT.
    const QString type = fs_type.toLower();
    if (type == QLatin1String("vfat") || type == QLatin1String("msdos") || type == QLatin1String("fat")) {
        const QString version = fs_version.toUpper();
        // Tried in the order 12, 16, 32, and the first one the version contains wins.
        for (const char* bits : {"12", "16", "32"})
            if (version.contains(QLatin1String(bits)))
                return QStringLiteral("DOS_FAT_") + QLatin1String(bits);
        return QStringLiteral("DOS_FAT");
    }
    static const QHash<QString, QString> by_fs_type = {
        {QStringLiteral("ntfs"), QStringLiteral("Windows_NTFS")},
        {QStringLiteral("exfat"), QStringLiteral("Windows_NTFS")},
        {QStringLiteral("hfsplus"), QStringLiteral("Apple_HFS")},
        {QStringLiteral("hfs"), QStringLiteral("Apple_HFS")},
        {QStringLiteral("apfs"), QStringLiteral("Apple_APFS")},
        {QStringLiteral("udf"), QStringLiteral("UDF")},
        {QStringLiteral("iso9660"), QStringLiteral("CD_ROM_Mode_1")},
        {QStringLiteral("ext2"), QStringLiteral("Linux")},
        {QStringLiteral("ext3"), QStringLiteral("Linux")},
        {QStringLiteral("ext4"), QStringLiteral("Linux")},
        {QStringLiteral("btrfs"), QStringLiteral("Linux")},
        {QStringLiteral("xfs"), QStringLiteral("Linux")},
        {QStringLiteral("swap"), QStringLiteral("Linux_Swap")},
        {QStringLiteral("lvm2_member"), QStringLiteral("Linux_LVM")},
        {QStringLiteral("crypto_luks"), QStringLiteral("Linux_LUKS")},
    };
    // A type missing from the table is shown in upper case: f2fs becomes F2FS.
    if (!type.isEmpty())
        return by_fs_type.value(type, fs_type.toUpper());
    // A whole disk without a file system is described by its partition table only; any table other
    // than dos or gpt gives empty text.
    if (whole_disk) {
        if (part_table_type == QLatin1String("dos"))
            return QStringLiteral("FDisk_partition_scheme");
        if (part_table_type == QLatin1String("gpt"))
            return QStringLiteral("GUID_partition_scheme");
        return {};
    }
    // No file system found: the partition table's type code still tells.
    bool ok = false;
    // MBR type codes come as hex text, so "c" parses to 12 and gives DOS_FAT_32. A GPT GUID fails
    // to parse because of its dashes and goes on to the GUID comparison.
    const int code = part_entry_type.toInt(&ok, 16);
    if (ok) {
        switch (code) {
        case 0x01: return QStringLiteral("DOS_FAT_12");
        case 0x04: case 0x06: case 0x0e: return QStringLiteral("DOS_FAT_16");
        case 0x0b: case 0x0c: return QStringLiteral("DOS_FAT_32");
        case 0x07: return QStringLiteral("Windows_NTFS");
        case 0x83: return QStringLiteral("Linux");
        default: break;
        }
    }
    if (part_entry_type.compare(QLatin1String("ebd0a0a2-b9e5-4433-87c0-68b6b72699c7"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Microsoft Basic Data");
    return {};
}

QList<MediaInfo> list_media()
{
    const QString class_block = sysfs_root() + QStringLiteral("/class/block");
    QStringList names = QDir(class_block).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    QList<MediaInfo> disks;
    QList<MediaInfo> partitions;
    for (const QString& name : names) {
        if (is_memory_device(name))
            continue;
        const QString entry = class_block + QLatin1Char('/') + name;
        // The resolved path is the entry's place in the device tree. A partition's folder sits
        // inside its disk's folder, which is how its disk is found. An entry that cannot be
        // resolved is skipped.
        const QString device_path = QFileInfo(entry).canonicalFilePath();
        if (device_path.isEmpty())
            continue;
        MediaInfo media;
        media.name = name;
        // Only partitions have a "partition" attribute.
        media.whole_disk = !QFileInfo::exists(entry + QStringLiteral("/partition"));
        media.disk = media.whole_disk ? name : QFileInfo(QFileInfo(device_path).path()).fileName();
        bool ok = false;
        // The size attribute counts 512-byte sectors: 62333952 sectors give 31914983424 bytes. A
        // missing or non-numeric value gives 0.
        media.size = read_attribute(entry + QStringLiteral("/size")).toLongLong(&ok) * 512;
        if (!ok)
            media.size = 0;
        // The dev attribute reads "major:minor", as in "8:17". Anything else leaves both at 0, and
        // udev is then asked for b0:0.
        const QList<QByteArray> numbers = read_attribute(entry + QStringLiteral("/dev")).split(':');
        if (numbers.size() == 2) {
            media.major = numbers[0].toInt();
            media.minor = numbers[1].toInt();
        }
        media.slaves = QDir(entry + QStringLiteral("/slaves")).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);

        const QString disk_entry = class_block + QLatin1Char('/') + media.disk;
        const QString disk_path = QFileInfo(disk_entry).canonicalFilePath();
        // Removability and bus are judged from the whole disk, so a partition follows its disk.
        // The udev properties, though, are the entry's own.
        const bool removable = read_attribute(disk_entry + QStringLiteral("/removable")) == "1";
        const QHash<QString, QString> udev = udev_properties(media.major, media.minor);
        const QString bus = udev.value(QStringLiteral("ID_BUS"));
        media.ejectable = removable || on_hot_plug_bus(disk_path) || media.disk.startsWith(QLatin1String("mmcblk"))
            || bus == QLatin1String("usb") || bus == QLatin1String("ieee1394");
        media.fs_type = udev.value(QStringLiteral("ID_FS_TYPE"));
        media.entry_name = udev.value(QStringLiteral("ID_PART_ENTRY_NAME"));
        media.entry_type = udev.value(QStringLiteral("ID_PART_ENTRY_TYPE"));
        media.label = udev_text(udev, QStringLiteral("ID_FS_LABEL"));
        media.model = disk_model(disk_entry, udev);
        media.content = media_content(media.fs_type, udev.value(QStringLiteral("ID_FS_VERSION")),
                                      udev.value(QStringLiteral("ID_PART_ENTRY_TYPE")),
                                      udev.value(QStringLiteral("ID_PART_TABLE_TYPE")), media.whole_disk);
        (media.whole_disk ? disks : partitions).append(media);
    }
    // Numeric collation puts sdb2 before sdb10.
    QCollator collator;
    collator.setNumericMode(true);
    const auto by_name = [&](const MediaInfo& a, const MediaInfo& b) { return collator.compare(a.name, b.name) < 0; };
    std::sort(disks.begin(), disks.end(), by_name);
    std::sort(partitions.begin(), partitions.end(), by_name);
    QList<MediaInfo> ordered;
    // Each disk is followed by its partitions in sorted order. A partition whose disk is not among
    // the listed disks, a skipped memory device for one, does not appear at all.
    for (const MediaInfo& disk : disks) {
        ordered.append(disk);
        for (const MediaInfo& partition : partitions)
            if (partition.disk == disk.name)
                ordered.append(partition);
    }
    return ordered;
}

QStringList swap_devices()
{
    QFile file(swaps_path());
    QStringList names;
    if (!file.open(QIODevice::ReadOnly))
        return names;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Starts at 1 to skip the header line. simplified() turns the column padding into single
    // spaces before the split. Only entries of type partition under /dev/ are kept, with "/dev/"
    // cut off: "/dev/sda2 partition ..." gives sda2, and swap files are left out.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 2 || fields[1] != "partition")
            continue;
        const QByteArray path = fields[0];
        if (path.startsWith("/dev/"))
            names.append(QFile::decodeName(path.mid(5)));
    }
    return names;
}

// Read under the mutex, so a concurrent test override is never seen half-written.
QString sysfs_root()
{
    QMutexLocker lock(&paths_mutex);
    return sysfs_root_path.isEmpty() ? QStringLiteral("/sys") : sysfs_root_path;
}

void set_sysfs_root(const QString& path)
{
    QMutexLocker lock(&paths_mutex);
    sysfs_root_path = path;
}

void set_udev_data_folder(const QString& path)
{
    QMutexLocker lock(&paths_mutex);
    udev_data_path = path;
}

void set_swaps_path(const QString& path)
{
    QMutexLocker lock(&paths_mutex);
    swaps_file_path = path;
}
