// The drive list over a fake machine (a sysfs tree, udev's database, the
// mount table and the swap list of our own), the mount table parser, and
// loading drives by name or image path.

#include "engine/io/card_image.h"
#include "engine/io/device_io.h"
#include "engine/io/drive.h"
#include "fake_device.h"
#include "fake_machine.h"
#include "platform/media_registry.h"
#include "platform/mount_table.h"
#include "platform/unmount.h"

#include <QDir>
#include <QScopeGuard>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <QTemporaryDir>
#include <QtTest>

#include <sstream>

using namespace fake_device;
using test_support::FakeMachine;
using test_support::mountinfo;

namespace {

// Collects drive names in list order, so one comparison checks a whole expected listing, order
// included.
QStringList names(const VDriveList& list)
{
    QStringList result;
    for (const VDrive& drive : list)
        result.append(drive.name);
    return result;
}

// Returns a pointer into the list itself, valid only while that list lives. It is null when no
// drive has the name, which callers check with QVERIFY before dereferencing.
const VDrive* find(const VDriveList& list, const QString& name)
{
    for (const VDrive& drive : list)
        if (drive.name == name)
            return &drive;
    return nullptr;
}

} // namespace

// Test slots run in declaration order. Most of them read the shared machine installed by
// initTestCase, and three of them build and install a machine of their own.
class DriveListTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void mount_escapes_data();
    void mount_escapes();
    void mountinfo_lines();
    void content_texts_data();
    void content_texts();

    void media_from_sysfs();
    void list_filters_data();
    void list_filters();
    void drive_fields();
    void first_analyzable_row();
    void whole_disk_and_mount_lookup();
    void system_disk_behind_an_anonymous_mount_data();
    void system_disk_behind_an_anonymous_mount();
    void a_partition_shows_its_own_mount();
    void live_system_stick_is_not_offered();

    void load_from_data();
    void load_from();
    void load_from_image_file();
    void unmount_every_mounted_partition();
    void open_by_kind_data();
    void open_by_kind();
    void texts();

private:
    // Holds the shared fake machine's tree and the image files written by the image and open
    // tests, and is removed when the test object is destroyed.
    QTemporaryDir dir;
    // Tests that build their own machine put this one back on exit through a scope guard, so later
    // tests see the same disks.
    std::unique_ptr<FakeMachine> shared; // the machine most tests see
};

void DriveListTest::initTestCase()
{
    QVERIFY(dir.isValid());
    // The drive list leaves out media whose mount point carries the application's name, as sdf
    // does below, so the name is set before any fill. sdf's mount point spells the name with
    // different capitals, so the match these tests expect ignores case.
    QCoreApplication::setApplicationName(QStringLiteral("Tidewhistle"));
    shared = std::make_unique<FakeMachine>(dir.filePath(QStringLiteral("machine")));
    FakeMachine& machine = *shared;
    // The three USB paths differ in port or bus, giving sdb, sde and sdf distinct parents. The
    // SATA path takes a host number through arg, as sata.arg(3) does for sdh.
    const QString usb = QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0");
    const QString usb2 = QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/target7:0:0/7:0:0:0");
    const QString usb3 = QStringLiteral("pci0000:00/0000:00:14.0/usb3/3-1/3-1:1.0/host8/target8:0:0/8:0:0:0");
    const QString sata = QStringLiteral("pci0000:00/0000:00:17.0/ata%1/host%1/target%1:0:0/%1:0:0:0");

    // The system: "/" on a logical volume over vda2, swap on vda1, /boot on nvme.
    machine.disk(QStringLiteral("vda"), QStringLiteral("pci0000:00/0000:00:05.0/virtio2"), 41943040, false, 252, 0,
                 {QStringLiteral("ID_PART_TABLE_TYPE=dos")});
    // Sizes are 512-byte sectors, followed by major and minor numbers that the mount lines repeat
    // as "major:minor". vda1 is also in the swap table, which marks its disk as the system's.
    machine.partition(QStringLiteral("vda"), QStringLiteral("vda1"), 4194304, 252, 1, {QStringLiteral("ID_FS_TYPE=swap")});
    machine.partition(QStringLiteral("vda"), QStringLiteral("vda2"), 37748736, 252, 2, {QStringLiteral("ID_FS_TYPE=LVM2_member")});
    // dm-0 is the volume "/" is mounted from (253:0). Declaring vda2 its slave is what lets the
    // list trace "/" back to vda and hide it.
    machine.disk(QStringLiteral("dm-0"), QStringLiteral("virtual"), 37748736, false, 253, 0, {QStringLiteral("ID_FS_TYPE=ext4")});
    machine.slave(QStringLiteral("dm-0"), QStringLiteral("vda2"));
    machine.disk(QStringLiteral("nvme0n1"), QStringLiteral("pci0000:00/0000:00:1d.0/nvme/nvme0"), 1000215216, false, 259, 0);
    machine.partition(QStringLiteral("nvme0n1"), QStringLiteral("nvme0n1p1"), 2097152, 259, 1, {QStringLiteral("ID_FS_TYPE=vfat"), QStringLiteral("ID_FS_VERSION=FAT32")});
    machine.disk(QStringLiteral("sdh"), sata.arg(3), 195312500, false, 8, 112);
    // sdh holds only an active swap partition, so it counts as a system disk although nothing on
    // it is mounted.
    machine.partition(QStringLiteral("sdh"), QStringLiteral("sdh1"), 195310000, 8, 113, {QStringLiteral("ID_FS_TYPE=swap")});

    // A camera card in a USB reader (not flagged removable: hot-plug).
    machine.disk(QStringLiteral("sdb"), usb, 125977, false, 8, 16, {QStringLiteral("ID_PART_TABLE_TYPE=dos")});
    // Entry type 0xc is given alongside a known file system type; drive_fields expects the content
    // from the file system, DOS_FAT_32.
    machine.partition(QStringLiteral("sdb"), QStringLiteral("sdb1"), 125914, 8, 17,
                      {QStringLiteral("ID_FS_TYPE=vfat"), QStringLiteral("ID_FS_VERSION=FAT32"), QStringLiteral("ID_PART_ENTRY_TYPE=0xc")});
    // A card in a built-in reader flagged removable, two partitions.
    machine.disk(QStringLiteral("sdc"), sata.arg(2), 250000, true, 8, 32);
    machine.partition(QStringLiteral("sdc"), QStringLiteral("sdc1"), 100000, 8, 33, {QStringLiteral("ID_FS_TYPE=vfat"), QStringLiteral("ID_FS_VERSION=FAT16")});
    machine.partition(QStringLiteral("sdc"), QStringLiteral("sdc2"), 100000, 8, 34, {QStringLiteral("ID_FS_TYPE=ext4")});
    // An SD card on the MMC bus, unpartitioned sizes differing from its partition.
    machine.disk(QStringLiteral("mmcblk0"), QStringLiteral("platform/sdhci.0/card0"), 15625, false, 179, 0);
    // With no ID_FS_TYPE, the content comes from the entry type alone, which drive_fields expects
    // as DOS_FAT_12 with an empty file system. The disk is 15625 × 512 = 8,000,000 bytes against
    // 7,987,200 bytes for the partition.
    machine.partition(QStringLiteral("mmcblk0"), QStringLiteral("mmcblk0p1"), 15600, 179, 1, {QStringLiteral("ID_PART_ENTRY_TYPE=0x1")});
    // A fixed data disk.
    machine.disk(QStringLiteral("sdd"), sata.arg(1), 976773168, false, 8, 48);
    machine.partition(QStringLiteral("sdd"), QStringLiteral("sdd1"), 976771072, 8, 49, {QStringLiteral("ID_FS_TYPE=ext4")});
    // Too small, a DVD, and a disk mounted under our own name.
    machine.disk(QStringLiteral("sde"), usb2, 3906, false, 8, 64, {QStringLiteral("ID_FS_TYPE=vfat"), QStringLiteral("ID_FS_VERSION=FAT12")});
    machine.disk(QStringLiteral("sr0"), sata.arg(4), 8000000, true, 11, 0, {QStringLiteral("ID_FS_TYPE=udf")});
    // sdf is a whole-disk file system mounted at a folder carrying the application's name (the
    // last mount line), which keeps it out of every list.
    machine.disk(QStringLiteral("sdf"), usb3, 2000000, false, 8, 80, {QStringLiteral("ID_FS_TYPE=vfat"), QStringLiteral("ID_FS_VERSION=FAT32")});
    // A USB disk with an EFI system partition: neither it nor its whole disk
    // is offered, its other partition is.
    machine.disk(QStringLiteral("sdg"), QString(usb2).replace(QStringLiteral("2-2"), QStringLiteral("2-3")), 31250000, false, 8, 96,
                 {QStringLiteral("ID_PART_TABLE_TYPE=gpt")});
    // The partition name marks an EFI system partition. get_disklist's count below expects both it
    // and sdg to be dropped while sdg2 stays.
    machine.partition(QStringLiteral("sdg"), QStringLiteral("sdg1"), 409600, 8, 97,
                      {QStringLiteral("ID_FS_TYPE=vfat"), QStringLiteral("ID_FS_VERSION=FAT32"),
                       QStringLiteral("ID_PART_ENTRY_NAME=EFI System Partition")});
    machine.partition(QStringLiteral("sdg"), QStringLiteral("sdg2"), 30000000, 8, 98,
                      {QStringLiteral("ID_FS_TYPE=vfat"), QStringLiteral("ID_FS_VERSION=FAT32")});
    // Memory is never a drive.
    machine.disk(QStringLiteral("zram0"), QStringLiteral("virtual"), 8000000, false, 251, 0);

    // Each line gives an id, "major:minor", the mount point in the table's own octal escapes (\040
    // for a blank), the type and the source. The 0:5 of /proc names no block device and must match
    // nothing.
    machine.mounts({
        mountinfo(20, QStringLiteral("253:0"), QStringLiteral("/"), QStringLiteral("ext4"), QStringLiteral("/dev/mapper/vg-root")),
        mountinfo(21, QStringLiteral("259:1"), QStringLiteral("/boot"), QStringLiteral("vfat"), QStringLiteral("/dev/nvme0n1p1")),
        mountinfo(22, QStringLiteral("0:5"), QStringLiteral("/proc"), QStringLiteral("proc"), QStringLiteral("proc")),
        mountinfo(30, QStringLiteral("8:17"), QStringLiteral("/media/user/MY\\040CARD"), QStringLiteral("vfat"), QStringLiteral("/dev/sdb1")),
        mountinfo(31, QStringLiteral("8:33"), QStringLiteral("/media/user/CAM"), QStringLiteral("vfat"), QStringLiteral("/dev/sdc1")),
        mountinfo(32, QStringLiteral("8:49"), QStringLiteral("/data"), QStringLiteral("ext4"), QStringLiteral("/dev/sdd1")),
        mountinfo(33, QStringLiteral("11:0"), QStringLiteral("/media/user/DVD"), QStringLiteral("udf"), QStringLiteral("/dev/sr0")),
        mountinfo(34, QStringLiteral("8:80"), QStringLiteral("/media/user/TideWhistle\\040backups"), QStringLiteral("vfat"), QStringLiteral("/dev/sdf")),
    });
    // The two swap partitions mark vda and sdh as system disks. The swap file is a path, not a
    // device, and must match no medium.
    machine.swaps({QStringLiteral("/dev/vda1 partition 2097148 0 -2"), QStringLiteral("/dev/sdh1 partition 97655000 0 -3"),
                   QStringLiteral("/swapfile file 1000 0 -4")});
    // Makes this tree the one the code under test reads. It comes after every disk, mount and swap
    // line is set, and cleanupTestCase undoes it.
    machine.install();
}

void DriveListTest::cleanupTestCase()
{
    FakeMachine::uninstall();
}

void DriveListTest::cleanup()
{
    // Tests install unmounters whose lambdas capture a local list by reference. Clearing the
    // unmounter after each test keeps a later call from reaching a destroyed list.
    set_unmounter({});
}

void DriveListTest::mount_escapes_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QByteArray>("decoded");
    QTest::newRow("blank") << QByteArray("/media/MY\\040CARD") << QByteArray("/media/MY CARD");
    QTest::newRow("tab, newline, backslash") << QByteArray("a\\011b\\012c\\134d") << QByteArray("a\tb\nc\\d");
    QTest::newRow("no escape") << QByteArray("/plain") << QByteArray("/plain");
    // An escape is a backslash and three octal digits. A truncated escape at the end, or one
    // containing 8 or 9, is copied through byte for byte.
    QTest::newRow("cut short") << QByteArray("end\\04") << QByteArray("end\\04");
    QTest::newRow("not octal") << QByteArray("x\\089") << QByteArray("x\\089");
    // Each escaped byte is decoded on its own, so a multibyte UTF-8 sequence comes out as its raw
    // bytes.
    QTest::newRow("UTF-8 bytes") << QByteArray("/media/\\303\\251t\\303\\251") << QByteArray("/media/\xC3\xA9t\xC3\xA9");
}

void DriveListTest::mount_escapes()
{
    QFETCH(QByteArray, field);
    QFETCH(QByteArray, decoded);
    QCOMPARE(decode_mount_escapes(field), decoded);
}

void DriveListTest::mountinfo_lines()
{
    // Six lines, of which three are well formed. Line "37" has three optional tag fields before "
    // - ", which the parser must skip to reach the type and source. Line "38" lacks the separator,
    // "garbage" has no fields, and "39" has a non-numeric major; all three are dropped.
    const QByteArray text =
        "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n"
        "37 35 8:17 / /media/a\\040b rw shared:2 master:3 propagate_from:4 - vfat /dev/sdb1 rw\n"
        "38 35 0:45 / /no/separator rw ext4 /dev/x rw\n"
        "garbage\n"
        "39 35 x:1 / /bad/numbers rw - ext4 /dev/x rw\n"
        "40 35 8:18 / /plain rw - udf /dev/sdb2 rw\n";
    const QList<MountEntry> entries = parse_mountinfo(text);
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].major, 98);
    // root is the fourth field, the path inside the mounted file system, which is distinct from
    // the mount point in the fifth.
    QCOMPARE(entries[0].root, QStringLiteral("/mnt1"));
    QCOMPARE(entries[0].fs_type, QStringLiteral("ext3"));
    QCOMPARE(entries[1].mount_point, QStringLiteral("/media/a b"));
    QCOMPARE(entries[1].minor, 17);
    QCOMPARE(entries[1].fs_type, QStringLiteral("vfat"));
    QCOMPARE(entries[1].source, QStringLiteral("/dev/sdb1"));
    QCOMPARE(entries[2].mount_point, QStringLiteral("/plain"));
}

void DriveListTest::content_texts_data()
{
    QTest::addColumn<QString>("fs_type");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("entry_type");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("content");

    // Columns are udev's file system type and version, the partition entry type, the partition
    // table type, whether the medium is a whole disk, and then the expected content text.
    QTest::newRow("FAT12") << "vfat" << "FAT12" << "" << "" << false << "DOS_FAT_12";
    QTest::newRow("FAT16") << "vfat" << "FAT16" << "0x6" << "" << false << "DOS_FAT_16";
    QTest::newRow("FAT32 without a table") << "vfat" << "FAT32" << "" << "" << true << "DOS_FAT_32";
    QTest::newRow("FAT of unknown width") << "vfat" << "" << "" << "" << false << "DOS_FAT";
    QTest::newRow("HFS+") << "hfsplus" << "" << "" << "" << false << "Apple_HFS";
    // An unknown type comes back upper-cased rather than empty, so f2fs gives F2FS.
    QTest::newRow("unknown type") << "f2fs" << "" << "" << "" << false << "F2FS";
    // A table type names the partition scheme when whole is set. The FAT32 row sets whole without
    // a table and still gets DOS_FAT_32.
    QTest::newRow("MBR disk") << "" << "" << "" << "dos" << true << "FDisk_partition_scheme";
    QTest::newRow("GPT disk") << "" << "" << "" << "gpt" << true << "GUID_partition_scheme";
    // With no file system type, the entry type decides, and both 0xc and the two-digit 0x0e form
    // are recognized.
    QTest::newRow("FAT32 LBA type, unformatted") << "" << "" << "0xc" << "" << false << "DOS_FAT_32";
    QTest::newRow("FAT16 type") << "" << "" << "0x0e" << "" << false << "DOS_FAT_16";
    QTest::newRow("nothing known") << "" << "" << "" << "" << false << "";
}

void DriveListTest::content_texts()
{
    QFETCH(QString, fs_type);
    QFETCH(QString, version);
    QFETCH(QString, entry_type);
    QFETCH(QString, table);
    QFETCH(bool, whole);
    QFETCH(QString, content);
    QCOMPARE(media_content(fs_type, version, entry_type, table, whole), content);
}

void DriveListTest::media_from_sysfs()
{
    const QList<MediaInfo> media = list_media();
    QStringList order;
    for (const MediaInfo& m : media)
        order.append(m.name);
    // Each whole disk is followed by its partitions; memory is left out.
    QCOMPARE(order, (QStringList{"dm-0", "mmcblk0", "mmcblk0p1", "nvme0n1", "nvme0n1p1", "sdb", "sdb1", "sdc", "sdc1",
                                 "sdc2", "sdd", "sdd1", "sde", "sdf", "sdg", "sdg1", "sdg2", "sdh", "sdh1", "sr0", "vda",
                                 "vda1", "vda2"}));
    for (const MediaInfo& m : media) {
        if (m.name == QLatin1String("nvme0n1p1")) {
            QCOMPARE(m.disk, QStringLiteral("nvme0n1"));
            QVERIFY(!m.whole_disk);
            // Sizes are sectors × 512, here 2097152 × 512 = 1,073,741,824 bytes.
            QCOMPARE(m.size, 2097152LL * 512);
        }
        if (m.name == QLatin1String("sdb1")) {
            QCOMPARE(m.major, 8);
            QCOMPARE(m.minor, 17);
            QCOMPARE(m.fs_type, QStringLiteral("vfat"));
        }
    }
}

void DriveListTest::list_filters_data()
{
    QTest::addColumn<bool>("physical");
    QTest::addColumn<bool>("ejectable_only");
    QTest::addColumn<bool>("analyzable_only");
    QTest::addColumn<QStringList>("listed");

    // Never: sde (under 3,072,000 bytes), sr0 (UDF), sdf (our name in its
    // mount point), vda, dm-0, nvme0n1, sdh (the system's: "/", /boot, swap).
    QTest::newRow("recovery and backup")
        << false << false << false << QStringList{"mmcblk0", "mmcblk0p1", "sdb1", "sdc", "sdc1", "sdc2", "sdd1", "sdg2"};
    // The whole disks sdb and sdd appear only when physical is set. Each has a single partition
    // with the same size text as the disk: 125977 against 125914 sectors both give 64 MB, and
    // sdd's two are both about 500.1 billion bytes. mmcblk0 stays in every row because its sizes
    // differ, and sdc stays because it has two partitions.
    QTest::newRow("physical")
        << true << false << false
        << QStringList{"mmcblk0", "mmcblk0p1", "sdb", "sdb1", "sdc", "sdc1", "sdc2", "sdd", "sdd1", "sdg2"};
    // This row matches analyzable alone. sdd1, the only fixed entry, is already gone as ext4, and
    // every other entry counts as ejectable.
    QTest::newRow("erase and test") << false << true << true
                                    << QStringList{"mmcblk0", "mmcblk0p1", "sdb1", "sdc", "sdc1", "sdc2", "sdg2"};
    // sdd goes with its one partition's equal size text, and sdd1 is ext4.
    QTest::newRow("analyzable") << false << false << true
                                << QStringList{"mmcblk0", "mmcblk0p1", "sdb1", "sdc", "sdc1", "sdc2", "sdg2"};
    // sdd comes back while sdd1 stays out, so the analyzable filter keeps a whole disk even when
    // its only partition fails the filter.
    QTest::newRow("analyzable, physical") << true << false << true
                                          << QStringList{"mmcblk0", "mmcblk0p1", "sdb", "sdb1", "sdc", "sdc1", "sdc2", "sdd", "sdg2"};
}

void DriveListTest::list_filters()
{
    QFETCH(bool, physical);
    QFETCH(bool, ejectable_only);
    QFETCH(bool, analyzable_only);
    QFETCH(QStringList, listed);
    VDriveList list;
    // The flags follow the column order: physical, ejectable-only, analyzable-only.
    list.fill(physical, ejectable_only, analyzable_only);
    QCOMPARE(names(list), listed);
}

void DriveListTest::drive_fields()
{
    VDriveList list;
    // A physical listing, so both sdb and sdb1 are present for the checks below.
    list.fill(true, false, false);

    const VDrive* card = find(list, QStringLiteral("sdb1"));
    QVERIFY(card);
    QCOMPARE(card->kind, std::int32_t(VDrive::LogicalDrive));
    QVERIFY(card->ejectable); // hot-plug: on the USB bus
    QCOMPARE(card->content, QStringLiteral("DOS_FAT_32"));
    QCOMPARE(card->file_system, QStringLiteral("FAT32"));
    QCOMPARE(card->mount_point, QStringLiteral("/media/user/MY CARD"));
    // A mounted drive's nice name is the last component of its mount point with the device name in
    // brackets. An unmounted drive, such as mmcblk0p1 below, gets just its device name.
    QCOMPARE(card->nice_name(), QStringLiteral("MY CARD (sdb1)"));
    QCOMPARE(card->size, 64467968LL);
    // 125914 × 512 = 64,467,968 bytes. "64 MB" counts millions of bytes here, since 64,467,968 /
    // 1,048,576 would be about 61.
    QCOMPARE(card->str_size(), QStringLiteral("64 MB"));

    const VDrive* disk = find(list, QStringLiteral("sdb"));
    QVERIFY(disk);
    QCOMPARE(disk->kind, std::int32_t(VDrive::PhysicalDrive));
    QCOMPARE(disk->content, QStringLiteral("FDisk_partition_scheme"));
    QVERIFY(disk->file_system.isEmpty()); // whole disks have none
    // The whole disk shows the mount of its partition sdb1.
    QCOMPARE(disk->mount_point, QStringLiteral("/media/user/MY CARD"));

    // An unmounted partition shows no mount and no type of its mounted
    // sibling's; the whole disk names the sibling's mount.
    const VDrive* second = find(list, QStringLiteral("sdc2"));
    QVERIFY(second);
    QVERIFY(second->ejectable); // removable flag
    QVERIFY(second->mount_point.isEmpty());
    // ext4 content reads "Linux". file_system stays empty because sdc2 itself is not mounted, even
    // though sdc1 is.
    QCOMPARE(second->content, QStringLiteral("Linux"));
    QVERIFY(second->file_system.isEmpty());
    QCOMPARE(find(list, QStringLiteral("sdc1"))->file_system, QStringLiteral("FAT16"));
    QCOMPARE(find(list, QStringLiteral("sdc1"))->mount_point, QStringLiteral("/media/user/CAM"));
    QCOMPARE(find(list, QStringLiteral("sdc"))->mount_point, QStringLiteral("/media/user/CAM"));

    const VDrive* sd = find(list, QStringLiteral("mmcblk0p1"));
    QVERIFY(sd);
    QVERIFY(sd->ejectable); // an MMC/SD card
    QCOMPARE(sd->content, QStringLiteral("DOS_FAT_12"));
    QVERIFY(sd->file_system.isEmpty());
    QVERIFY(sd->mount_point.isEmpty());
    QCOMPARE(sd->nice_name(), QStringLiteral("mmcblk0p1"));

    const VDrive* fixed = find(list, QStringLiteral("sdd1"));
    QVERIFY(fixed);
    QVERIFY(!fixed->ejectable);
    // The file system text is the mount's type upper-cased, so ext4 on /data gives EXT4.
    QCOMPARE(fixed->file_system, QStringLiteral("EXT4"));
}

void DriveListTest::first_analyzable_row()
{
    VDriveList list;
    list.fill(false, false, false);
    // The unfiltered list starts mmcblk0, mmcblk0p1, sdb1. The first two show no file system and
    // sdb1 shows FAT32, so index 2 is expected: a FAT drive wins over earlier drives without a
    // file system.
    QCOMPARE(list.first_analyzable(), static_cast<int>(names(list).indexOf(QStringLiteral("sdb1"))));

    VDriveList none;
    VDrive fixed;
    fixed.name = QStringLiteral("sda");
    fixed.kind = VDrive::PhysicalDrive;
    none.append(fixed);
    // A lone fixed, non-ejectable disk is never chosen, giving -1.
    QCOMPARE(none.first_analyzable(), -1);
    VDrive hfs = fixed;
    hfs.ejectable = true;
    hfs.file_system = QStringLiteral("HFS");
    VDrive blank = hfs;
    blank.file_system.clear();
    none.append(hfs);
    none.append(blank);
    // The HFS entry at index 1 is passed over, and the ejectable entry without a file system at
    // index 2 is taken.
    QCOMPARE(none.first_analyzable(), 2);
    VDrive fat = hfs;
    fat.file_system = QStringLiteral("FAT16");
    none.append(fat);
    QCOMPARE(none.first_analyzable(), 3); // a FAT drive comes before one without a file system
}

void DriveListTest::whole_disk_and_mount_lookup()
{
    QCOMPARE(whole_disk_name(QStringLiteral("mmcblk0p1")), QStringLiteral("mmcblk0"));
    QCOMPARE(whole_disk_name(QStringLiteral("/dev/nvme0n1p1")), QStringLiteral("/dev/nvme0n1"));
    QCOMPARE(whole_disk_name(QStringLiteral("sdb")), QStringLiteral("sdb"));
    // Names matching no pattern, such as sdb or an unknown name, come back unchanged. A /dev/
    // prefix is kept, as in the nvme case.
    QCOMPARE(whole_disk_name(QStringLiteral("unknown7")), QStringLiteral("unknown7"));

    // sdc2 is not mounted, so the lookup falls back to sdc1, a mounted partition of the same disk.
    // mmcblk0, with nothing mounted, gives no entry.
    const std::optional<MountEntry> sibling = find_mount_info(QStringLiteral("/dev/sdc2"));
    QVERIFY(sibling.has_value());
    QCOMPARE(sibling->mount_point, QStringLiteral("/media/user/CAM"));
    QVERIFY(!find_mount_info(QStringLiteral("mmcblk0")).has_value());

    std::vector<diskinfo_t> media;
    // Flags value 7 keeps the ejectable and small media, and 0 is the expected result.
    QCOMPARE(get_disklist(media, 7), 0);
    QCOMPARE(media.size(), size_t(21)); // 23 less the EFI partition and its disk
    // Without the flags, ejectable and small media are left out, and so is
    // the whole disk of a partition that was left out.
    QCOMPARE(get_disklist(media, 0), 0);
    QStringList kept;
    for (const diskinfo_t& m : media)
        kept.append(QString::fromStdString(m.bsd_name));
    // sdb1 goes as ejectable on USB, and sdb goes because its only partition did. sdd1, fixed and
    // large, stays.
    QVERIFY(!kept.contains(QStringLiteral("sdb")) && !kept.contains(QStringLiteral("sdb1")));
    QVERIFY(kept.contains(QStringLiteral("sdd1")));
}

void DriveListTest::system_disk_behind_an_anonymous_mount_data()
{
    QTest::addColumn<QString>("root"); // what "/" is
    QTest::newRow("btrfs on a partition of the disk") << "btrfs";
    QTest::newRow("btrfs named by another node of the partition") << "btrfs by node";
    QTest::newRow("an overlay whose upper folder lies on the disk") << "overlay upper";
    QTest::newRow("an overlay whose lower folders lie on the disk") << "overlay lower";
}

// "/" on a file system whose numbers name no device (btrfs, an overlay): its
// mount's source, or the folders the overlay joins, name the system's disk,
// which is then offered in no list, nor found by name.
void DriveListTest::system_disk_behind_an_anonymous_mount()
{
    QFETCH(QString, root);
    // The guard is declared before the local machine, so on every exit, a skip or failure
    // included, it runs after that machine is destroyed. It then puts the shared machine back for
    // later tests.
    const auto restore = qScopeGuard([this] { shared->install(); });
    QTemporaryDir own;
    QVERIFY(own.isValid());
    // Links in the temporary path are resolved, so the folder paths written into the mount table
    // carry none.
    const QString base = QFileInfo(own.path()).canonicalFilePath();
    for (const char* folder : {"lower1", "lower2", "upper", "work"})
        QVERIFY(QDir().mkpath(base + QLatin1Char('/') + QLatin1String(folder)));
    struct stat info;
    // st_dev gives the numbers of the file system holding the test's folders. The overlay cases
    // give those numbers to the system partition.
    QVERIFY(::stat(QFile::encodeName(base).constData(), &info) == 0);
    // The system's partition has the numbers of the test's own folders, so
    // that an overlay's folders lie on it; the card has numbers no folder has.
    const bool overlay = root.startsWith(QLatin1String("overlay"));
    const int system_major = overlay ? int(major(info.st_dev)) : 259;
    const int system_minor = overlay ? int(minor(info.st_dev)) : 2;
    // This picks any major other than the folders' own: 250, or 251 if the folders happen to lie
    // on major 250.
    const int card_major = int(major(info.st_dev)) == 250 ? 251 : 250;

    FakeMachine machine(base + QStringLiteral("/machine"));
    // Only nvme0n1p2 carries the system numbers. The disk and its FAT partition use card_major, so
    // the disk belongs to the system only through that partition.
    machine.disk(QStringLiteral("nvme0n1"), QStringLiteral("pci0000:00/0000:00:1d.0/nvme/nvme0"), 1000215216, false,
                 card_major, 100);
    machine.partition(QStringLiteral("nvme0n1"), QStringLiteral("nvme0n1p1"), 1048576, card_major, 101,
                      {QStringLiteral("ID_FS_TYPE=vfat"), QStringLiteral("ID_FS_VERSION=FAT32")});
    machine.partition(QStringLiteral("nvme0n1"), QStringLiteral("nvme0n1p2"), 999000000, system_major, system_minor,
                      {QStringLiteral("ID_FS_TYPE=btrfs")});
    machine.disk(QStringLiteral("sdb"), QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-1/host6/target6:0:0/6:0:0:0"),
                 125977, true, card_major, 16);
    machine.partition(QStringLiteral("sdb"), QStringLiteral("sdb1"), 125914, card_major, 17,
                      {QStringLiteral("ID_FS_TYPE=vfat"), QStringLiteral("ID_FS_VERSION=FAT32")});
    QStringList lines;
    if (root == QLatin1String("btrfs")) {
        // The 0:26 of "/" names no device here, so only the source /dev/nvme0n1p2 ties "/" to the
        // disk. /home repeats the same numbers.
        lines << mountinfo(20, QStringLiteral("0:26"), QStringLiteral("/"), QStringLiteral("btrfs"),
                           QStringLiteral("/dev/nvme0n1p2"))
              << mountinfo(21, QStringLiteral("0:26"), QStringLiteral("/home"), QStringLiteral("btrfs"),
                           QStringLiteral("/dev/nvme0n1p2"));
    } else if (root == QLatin1String("btrfs by node")) {
        // Known by the node's numbers, whatever its name (a link by label,
        // a mapper name).
        const QString node = base + QStringLiteral("/system-by-label");
        // The node has the system partition's numbers under an unrelated name, so matching must go
        // by the node's numbers, not its path. Making it needs privilege, so the case is skipped
        // otherwise.
        if (::mknod(QFile::encodeName(node).constData(), S_IFBLK | 0600, makedev(system_major, system_minor)) != 0)
            QSKIP("device nodes can be made by root only");
        lines << mountinfo(20, QStringLiteral("0:26"), QStringLiteral("/"), QStringLiteral("btrfs"), node);
    } else {
        // In the upper case the lower folder does not exist, so only upperdir and workdir point at
        // the disk. The lower case has no upper layer and two colon-separated lower folders.
        const QString layers = root == QLatin1String("overlay upper")
            ? QStringLiteral("lowerdir=/no/such/lower,upperdir=%1/upper,workdir=%1/work").arg(base)
            : QStringLiteral("lowerdir=%1/lower1:%1/lower2").arg(base);
        // The overlay line is written out in full to carry its layer options as super options. The
        // /run/rootfs mount then ties the folders' numbers to the source /dev/nvme0n1p2.
        lines << QStringLiteral("20 1 0:31 / / rw,relatime shared:1 - overlay overlay rw,%1").arg(layers)
              << mountinfo(21, QStringLiteral("%1:%2").arg(system_major).arg(system_minor),
                           QStringLiteral("/run/rootfs"), QStringLiteral("btrfs"), QStringLiteral("/dev/nvme0n1p2"));
    }
    lines << mountinfo(22, QStringLiteral("0:5"), QStringLiteral("/proc"), QStringLiteral("proc"), QStringLiteral("proc"))
          << mountinfo(30, QStringLiteral("%1:17").arg(card_major), QStringLiteral("/media/user/CARD"),
                       QStringLiteral("vfat"), QStringLiteral("/dev/sdb1"));
    machine.mounts(lines);
    // An empty swap list, so no disk is marked as the system's through swap.
    machine.swaps({});
    machine.install();

    for (const bool physical : {false, true}) {
        VDriveList list;
        list.fill(physical, false, false);
        // Neither nvme0n1 nor its FAT partition appears in either listing. The card is listed
        // alone, with its whole disk only when physical is set.
        QCOMPARE(names(list), physical ? (QStringList{"sdb", "sdb1"}) : QStringList{"sdb1"});
    }
    VDrive drive;
    // Loading by name refuses the system disk's FAT partition as well, while the card loads and
    // reports its mount.
    QVERIFY(!drive.load_from(QStringLiteral("nvme0n1p1")));
    QVERIFY(drive.load_from(QStringLiteral("sdb1")));
    QCOMPARE(drive.mount_point, QStringLiteral("/media/user/CARD"));
}

// A card whose second partition (ext4) is mounted and whose first (FAT) is
// not: the FAT partition shows no mount and no ext4, so that its recovery
// reads its FAT; the ext4 one and the whole disk show the mount. A card's
// btrfs partition is found by its mount's source.
void DriveListTest::a_partition_shows_its_own_mount()
{
    const auto restore = qScopeGuard([this] { shared->install(); });
    QTemporaryDir own;
    QVERIFY(own.isValid());
    FakeMachine machine(own.filePath(QStringLiteral("machine")));
    const QString usb = QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0");
    machine.disk(QStringLiteral("sdk"), usb, 250000, true, 8, 160, {QStringLiteral("ID_PART_TABLE_TYPE=dos")});
    machine.partition(QStringLiteral("sdk"), QStringLiteral("sdk1"), 100000, 8, 161,
                      {QStringLiteral("ID_FS_TYPE=vfat"), QStringLiteral("ID_FS_VERSION=FAT16")});
    machine.partition(QStringLiteral("sdk"), QStringLiteral("sdk2"), 100000, 8, 162,
                      {QStringLiteral("ID_FS_TYPE=ext4")});
    machine.disk(QStringLiteral("sdm"), QString(usb).replace(QStringLiteral("2-1"), QStringLiteral("2-2")), 250000, true,
                 8, 192, {QStringLiteral("ID_PART_TABLE_TYPE=dos")});
    machine.partition(QStringLiteral("sdm"), QStringLiteral("sdm1"), 100000, 8, 193,
                      {QStringLiteral("ID_FS_TYPE=vfat"), QStringLiteral("ID_FS_VERSION=FAT32")});
    machine.partition(QStringLiteral("sdm"), QStringLiteral("sdm2"), 100000, 8, 194,
                      {QStringLiteral("ID_FS_TYPE=btrfs")});
    machine.mounts({mountinfo(30, QStringLiteral("8:162"), QStringLiteral("/media/user/LINUX"), QStringLiteral("ext4"),
                              QStringLiteral("/dev/sdk2")),
                    mountinfo(31, QStringLiteral("0:44"), QStringLiteral("/media/user/DATA"), QStringLiteral("btrfs"),
                              QStringLiteral("/dev/sdm2"))});
    machine.swaps({});
    machine.install();

    VDriveList list;
    list.fill(true, false, false);
    // The physical listing shows both cards and every partition, mounted or not.
    QCOMPARE(names(list), (QStringList{"sdk", "sdk1", "sdk2", "sdm", "sdm1", "sdm2"}));
    struct Expected {
        const char* name;
        const char* mount_point;
        const char* file_system;
    };
    // Whole disks show the mount of any of their partitions but no file system. Partitions show
    // only their own mount and type, and sdm2's btrfs is found through its source although 0:44
    // names no device.
    for (const Expected& expected : {Expected{"sdk", "/media/user/LINUX", ""}, Expected{"sdk1", "", ""},
                                     Expected{"sdk2", "/media/user/LINUX", "EXT4"},
                                     Expected{"sdm", "/media/user/DATA", ""}, Expected{"sdm1", "", ""},
                                     Expected{"sdm2", "/media/user/DATA", "BTRFS"}}) {
        const VDrive* drive = find(list, QLatin1String(expected.name));
        QVERIFY2(drive, expected.name);
        QCOMPARE(drive->mount_point, QLatin1String(expected.mount_point));
        QCOMPARE(drive->file_system, QLatin1String(expected.file_system));
    }
    // The FAT partition is offered for recovery, the ext4 one is not.
    VDriveList analyzable;
    analyzable.fill(true, false, true);
    // The mounted ext4 and btrfs partitions drop out, while each disk and its FAT partition stay.
    QCOMPARE(names(analyzable), (QStringList{"sdk", "sdk1", "sdm", "sdm1"}));
    // sdk1 counts as analyzable although its file_system text is empty.
    QVERIFY(find(analyzable, QStringLiteral("sdk1"))->is_analyzable_fs());

    // Unmounting the card unmounts its btrfs partition too.
    QStringList unmounted;
    set_unmounter([&](const QString& device) {
        unmounted.append(device);
        return true;
    });
    VDrive card;
    QVERIFY(card.load_from(QStringLiteral("sdm1")));
    QVERIFY(card.unmount());
    // sdm1 itself is not mounted, so the only call goes to the disk's mounted partition, named by
    // the /dev path from its mount's source.
    QCOMPARE(unmounted, QStringList{QStringLiteral("/dev/sdm2")});
}

// A live system started from a USB stick: "/" is an overlay over a squashfs
// on a loop device whose backing file lies on the stick. The stick holds
// the running system and is offered in no list, nor found by name; a card
// beside it is.
void DriveListTest::live_system_stick_is_not_offered()
{
    const auto restore = qScopeGuard([this] { shared->install(); });
    QTemporaryDir own;
    QVERIFY(own.isValid());
    const QString base = QFileInfo(own.path()).canonicalFilePath();
    FakeMachine machine(base + QStringLiteral("/machine"));
    // The live setup's mount lines are used as given. When they are empty, the host offers no file
    // system on another device and the test is skipped.
    const test_support::LiveSystem live(machine, base);
    if (live.mounts.isEmpty())
        QSKIP("no file system of another device to stand for the squashfs (/dev/shm)");
    const int card_major = live.other_major();
    machine.disk(QStringLiteral("sdb"), QStringLiteral("pci0000:00/0000:00:14.0/usb2/2-1/host6/target6:0:0/6:0:0:0"),
                 125977, true, card_major, 16);
    machine.partition(QStringLiteral("sdb"), QStringLiteral("sdb1"), 125914, card_major, 17,
                      {QStringLiteral("ID_FS_TYPE=vfat"), QStringLiteral("ID_FS_VERSION=FAT32")});
    machine.mounts(live.mounts
                   + QStringList{mountinfo(30, QStringLiteral("%1:17").arg(card_major),
                                           QStringLiteral("/media/user/CARD"), QStringLiteral("vfat"),
                                           QStringLiteral("/dev/sdb1"))});
    machine.swaps({});
    machine.install();

    for (const bool physical : {false, true}) {
        VDriveList list;
        list.fill(physical, false, false);
        QCOMPARE(names(list), physical ? (QStringList{"sdb", "sdb1"}) : QStringList{"sdb1"});
    }
    VDrive drive;
    // Both the stick's partition and its whole disk are refused by name, while the card beside
    // them loads.
    QVERIFY(!drive.load_from(QStringLiteral("sdq1")));
    QVERIFY(!drive.load_from(QStringLiteral("sdq")));
    QVERIFY(drive.load_from(QStringLiteral("sdb1")));
}

void DriveListTest::load_from_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("name");

    // Names match regardless of case and with or without /dev/.
    QTest::newRow("device name, any case") << "SDB1" << true << "sdb1";
    QTest::newRow("with /dev/") << "/dev/sdc2" << true << "sdc2";
    QTest::newRow("whole disk") << "sdb" << true << "sdb";
    // A name that is no device is tried against content texts, also ignoring case. The only
    // DOS_FAT_12 drive is mmcblk0p1.
    QTest::newRow("by content") << "dos_fat_12" << true << "mmcblk0p1";
    // The system's disk is refused just like an unknown name.
    QTest::newRow("the system's disk") << "vda" << false << "";
    QTest::newRow("unknown") << "sdz9" << false << "";
    QTest::newRow("empty") << "" << false << "";
}

void DriveListTest::load_from()
{
    QFETCH(QString, text);
    QFETCH(bool, found);
    QFETCH(QString, name);
    VDrive drive;
    // kind is set to ImageDrive first, so the checks show that a failed load resets it to NoDrive
    // and leaves the name empty.
    drive.kind = VDrive::ImageDrive;
    QCOMPARE(drive.load_from(text), found);
    QCOMPARE(drive.name, name);
    if (!found)
        QCOMPARE(drive.kind, std::int32_t(VDrive::NoDrive));
}

void DriveListTest::load_from_image_file()
{
    RecordingSink sink;
    const QString path = dir.filePath(QStringLiteral("card.cib"));
    {
        // The file is scoped so it is closed, with its data written, before load_from reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The header declares 4 MiB of data, which the pattern bytes fill before the trailer.
        const cib_t header("", 4 * 1024 * 1024);
        QVERIFY(header.write(&file));
        file.write(pattern_bytes(0, 4 * 1024 * 1024));
        QVERIFY(cib_write_trailer(&file, 4 * 1024 * 1024));
    }
    VDrive drive;
    QVERIFY(drive.load_from(path));
    QCOMPARE(drive.kind, std::int32_t(VDrive::ImageDrive));
    QCOMPARE(drive.name, path);
    QVERIFY(drive.ejectable);
    QVERIFY(drive.content.isEmpty());
    // The size is the 4 MiB of data alone, not the file length, which also counts the header and
    // trailer.
    QCOMPARE(drive.size, 4LL * 1024 * 1024);
    QCOMPARE(drive.nice_name(), QStringLiteral("card.cib"));
    // The log prefix is the full path followed by an underscore.
    QCOMPARE(drive.log_prefix(), path + QLatin1Char('_'));

    // Opened for writing, an image is still opened read-only.
    int fd = drive.open(true);
    QVERIFY(fd >= 0);
    // A write through the read-only descriptor returns -1.
    QCOMPARE(wio_write(fd, 0, "x", 1), -1LL);
    QCOMPARE(cib_shift(fd), 183LL);
    wio_close(fd);

    const QString plain = dir.filePath(QStringLiteral("card.dd"));
    QVERIFY(make_image(plain, 5000000));
    QVERIFY(drive.load_from(plain));
    // A plain image without a header reports its file length, 5,000,000 bytes.
    QCOMPARE(drive.size, 5000000LL);
    // A folder is no image.
    QVERIFY(!drive.load_from(dir.path()));
}

void DriveListTest::unmount_every_mounted_partition()
{
    QStringList unmounted;
    set_unmounter([&](const QString& device) {
        unmounted.append(device);
        return true;
    });
    VDrive drive;
    QVERIFY(drive.load_from(QStringLiteral("sdc2")));
    QVERIFY(drive.unmount());
    QCOMPARE(unmounted, QStringList{QStringLiteral("/dev/sdc1")});

    unmounted.clear();
    QVERIFY(drive.load_from(QStringLiteral("mmcblk0")));
    QVERIFY(!drive.unmount());
    QVERIFY(unmounted.isEmpty());

    set_unmounter([&](const QString&) { return false; });
    QVERIFY(drive.load_from(QStringLiteral("sdb")));
    QVERIFY(!drive.unmount());
}

void DriveListTest::open_by_kind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("write");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<int>("access");

    QTest::newRow("partition for writing") << int(VDrive::LogicalDrive) << "sdb1" << true << "/dev/sdb1" << O_RDWR;
    QTest::newRow("whole disk for reading") << int(VDrive::PhysicalDrive) << "mmcblk0" << false << "/dev/mmcblk0" << O_RDONLY;
    QTest::newRow("image, asked for writing") << int(VDrive::ImageDrive) << "IMAGE" << true << "IMAGE" << O_RDONLY;
    QTest::newRow("no drive") << int(VDrive::NoDrive) << "sdb" << false << "" << -1;
}

void DriveListTest::open_by_kind()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(bool, write);
    QFETCH(QString, opened);
    QFETCH(int, access);

    // Every redirected open lands on this 4096-byte file, so no real device node is touched.
    const QString image = dir.filePath(QStringLiteral("stand_in.img"));
    QVERIFY(make_image(image, 4096));
    if (name == QLatin1String("IMAGE"))
        name = opened = image;
    FaultyRawIo raw;
    // Device nodes are never really opened: the stand-in answers for them.
    raw.redirect_open(QStringLiteral("/dev/") + name, image);
    VDrive drive;
    drive.kind = kind;
    drive.name = name;
    int fd = drive.open(write);
    // In the NoDrive row, open fails without reaching the raw layer at all.
    if (access < 0) {
        QCOMPARE(fd, -1);
        QVERIFY(raw.opens().isEmpty());
        return;
    }
    QVERIFY(fd >= 0);
    wio_close(fd);
    QCOMPARE(raw.opens().size(), 1);
    QCOMPARE(raw.opens().first().path, opened);
    // A partition opened for writing is asked for read-write, while the image row gets read-only
    // even when writing is asked. Each open carries O_CLOEXEC.
    QCOMPARE(raw.opens().first().flags & O_ACCMODE, access);
    QVERIFY(raw.opens().first().flags & O_CLOEXEC);
}

void DriveListTest::texts()
{
    QCOMPARE(VDrive::fat_type_str(QStringLiteral("DOS_FAT_32")), QStringLiteral("32"));
    // The width is read from a FAT text in any case: DOS_FAT_32 gives 32 and fat16 gives 16. A FAT
    // text without a width, or a non-FAT text ending in a number, gives an empty string.
    QCOMPARE(VDrive::fat_type_str(QStringLiteral("fat16")), QStringLiteral("16"));
    QCOMPARE(VDrive::fat_type_str(QStringLiteral("DOS_FAT")), QString());
    QCOMPARE(VDrive::fat_type_str(QStringLiteral("Linux_32")), QString());
    QVERIFY(VDrive::is_fat_str(QStringLiteral("vFaT")));
    QVERIFY(!VDrive::is_fat_str(QStringLiteral("EXT4")));

    VDrive drive;
    drive.name = QStringLiteral("sdb1");
    drive.size = 64467968;
    drive.content = QStringLiteral("DOS_FAT_32");
    std::ostringstream out;
    out << drive;
    // Streaming writes the name, the size text and the content in brackets. 64,467,968 bytes give
    // 64 MB, as in drive_fields.
    QCOMPARE(QString::fromStdString(out.str()), QStringLiteral("sdb1 64 MB (DOS_FAT_32)"));
    // A default drive has no name, and its log prefix is empty rather than a lone underscore.
    QCOMPARE(VDrive().log_prefix(), QString());
}

QTEST_GUILESS_MAIN(DriveListTest)
#include "test_drive_list.moc"
