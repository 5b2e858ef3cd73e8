// What the library tells the interface's drive pages: the drive lists with
// a source of our own and their two filters, whether a folder lies on a
// drive (by device numbers, a partition's disk and the disk's mount points,
// over a fake machine; inside a card image mounted through a real loop
// device where the machine allows it), and the user's picture and document
// folders as the desktop names them.

#include "engine/io/drive.h"
#include "fake_machine.h"
#include "loop_mount.h"
#include "sample_drives.h"
#include "library/drive_lists.h"
#include "library/folder_on_drive.h"
#include "library/lib_tidewhistle.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using test_support::FakeMachine;
using test_support::LoopMount;
using test_support::OverlayMount;
using test_support::mountinfo;

using test_support::make_drive;

namespace {

// Collects the names in the order the list holds them, so one comparison checks both which drives
// a filter kept and that the source's order survived.
QStringList names(const VDriveList& list)
{
    QStringList result;
    for (const VDrive& drive : list)
        result.append(drive.name);
    return result;
}

} // namespace

// Each slot that hands the library a drive list source or installs a fake machine leaves it in
// place; cleanup removes both after every row, so no row sees drives or devices set up by another.
class DriveListsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void source_and_filters_data();
    void source_and_filters();
    void source_gets_the_physical_switch();

    void folder_on_drive_data();
    void folder_on_drive();
    void folder_on_a_device_stored_in_the_card_image_data();
    void folder_on_a_device_stored_in_the_card_image();
    void folder_inside_a_mounted_card_image_data();
    void folder_inside_a_mounted_card_image();

    void user_folders_data();
    void user_folders();
};

void DriveListsTest::cleanup()
{
    // Replaces the source with an empty function; the lambdas the tests set capture their locals
    // by reference, and those locals are gone once a test returns.
    set_drive_list_source({});
    FakeMachine::uninstall();
}

// Each of the six drives passes or fails by its third and fourth make_drive arguments: "removable
// only" drops sda, the one drive built with false; "FAT or nothing reported only" drops sdd1,
// reported as EXT4, and keeps those with FAT32 or ""; "none", of kind NoDrive, is missing from
// every row, filters or not.
void DriveListsTest::source_and_filters_data()
{
    QTest::addColumn<bool>("ejectable_only");
    QTest::addColumn<bool>("analyzable_only");
    QTest::addColumn<QStringList>("listed");
    using L = QStringList;
    // Expected names keep the order in which the source returns the drives.
    QTest::newRow("no filter") << false << false << L{"sdb1", "sda", "card.img", "sdc", "sdd1"};
    QTest::newRow("removable only") << true << false << L{"sdb1", "card.img", "sdc", "sdd1"};
    QTest::newRow("FAT or nothing reported only") << false << true << L{"sdb1", "sda", "card.img", "sdc"};
    QTest::newRow("both") << true << true << L{"sdb1", "card.img", "sdc"};
}

void DriveListsTest::source_and_filters()
{
    QFETCH(bool, ejectable_only);
    QFETCH(bool, analyzable_only);
    QFETCH(QStringList, listed);
    VDriveList all;
    all << make_drive("sdb1", VDrive::LogicalDrive, true, "FAT32") << make_drive("sda", VDrive::PhysicalDrive, false, "")
        << make_drive("card.img", VDrive::ImageDrive, true, "") << make_drive("sdc", VDrive::PhysicalDrive, true, "")
        << make_drive("sdd1", VDrive::LogicalDrive, true, "EXT4") << make_drive("none", VDrive::NoDrive, true, "");
    // The source ignores the physical switch and returns every drive, so only the filters of
    // list_drives decide what is listed.
    set_drive_list_source([&](bool) { return all; });
    QCOMPARE(names(list_drives(false, ejectable_only, analyzable_only)), listed);
}

// Records the first argument of each list_drives call as the source receives it: one source call
// per list_drives, in call order, and the filter flags of the second call do not change what the
// source is asked.
void DriveListsTest::source_gets_the_physical_switch()
{
    QList<bool> asked;
    set_drive_list_source([&](bool physical) {
        asked.append(physical);
        return VDriveList();
    });
    list_drives(true, false, false);
    list_drives(false, true, true);
    // The extra parentheses keep the braced list's comma from splitting the macro's arguments.
    QCOMPARE(asked, (QList<bool>{true, false}));
}

// kind reaches the drive as VDrive::Kind(kind), so rows give the drive kind by its enum value; an
// empty mount_point gives the drive none.
void DriveListsTest::folder_on_drive_data()
{
    QTest::addColumn<QString>("folder"); // under the test's own folder
    QTest::addColumn<QString>("drive");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("mount_point"); // the drive's, under the test's folder
    QTest::addColumn<bool>("on_drive");

    // The test's folders live on the fake card sdz (its partition sdz1 has
    // their device numbers); sdy is another disk, mounted under "mnt".
    QTest::newRow("folder on the card's partition") << "photos" << "sdz1" << 1 << "" << true;
    // The whole disk and its other partition sdz2 both count, since sdz1, which holds the folders,
    // is a partition of sdz; sdz2 itself carries other numbers.
    QTest::newRow("the card's whole disk") << "photos" << "sdz" << 2 << "" << true;
    QTest::newRow("another partition of the same disk") << "photos" << "sdz2" << 1 << "" << true;
    // This folder is never created, so the lookup has to work from a path that does not exist yet.
    QTest::newRow("a folder not made yet") << "photos/new/deeper" << "sdz1" << 1 << "" << true;
    QTest::newRow("named with /dev/") << "photos" << "/dev/sdz1" << 1 << "" << true;
    QTest::newRow("another disk") << "photos" << "sdy1" << 1 << "" << false;
    // Only the mount table ties "mnt" to sdy1: on disk it is a plain folder with the folders' own
    // device numbers.
    QTest::newRow("under another disk's mount point") << "mnt/DCIM" << "sdy1" << 1 << "" << true;
    QTest::newRow("that mount point itself") << "mnt" << "sdy" << 2 << "" << true;
    // "mntx" begins with the characters of "mnt" but is not under it; the row fails if a mount
    // point is matched as a plain text prefix.
    QTest::newRow("beside the mount point") << "mntx" << "sdy1" << 1 << "" << false;
    QTest::newRow("under the drive's own mount point") << "own/a" << "sdx1" << 1 << "own" << true;
    // The same partition name with the card image kind is expected not to count, whatever its
    // name.
    QTest::newRow("a card image is no device") << "photos" << "sdz1" << 3 << "" << false;
    QTest::newRow("no drive") << "photos" << "" << 0 << "" << false;
}

void DriveListsTest::folder_on_drive()
{
    QFETCH(QString, folder);
    QFETCH(QString, drive);
    QFETCH(int, kind);
    QFETCH(QString, mount_point);
    QFETCH(bool, on_drive);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // canonicalFilePath resolves symbolic links in the temporary path, so the folders, the fake
    // mount entry and the drive's mount point are all given in one spelling.
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    // Only these folders exist; "photos/new/deeper" is not among them.
    for (const char* made : {"photos", "mnt/DCIM", "mntx", "own/a"})
        QVERIFY(QDir().mkpath(base + QLatin1Char('/') + QLatin1String(made)));
    struct stat info;
    // st_dev is the device that holds base and every folder made under it, since none of them is a
    // mount point.
    QVERIFY(stat(QFile::encodeName(base).constData(), &info) == 0);
    const int maj = static_cast<int>(major(info.st_dev));
    const int min = static_cast<int>(minor(info.st_dev));
    // Numbers no real folder of the test has.
    const int other_major = maj == 250 ? 251 : 250;

    // With the folders on device 8:1, other_major is 250, so sdz is 250:0 and sdz1 8:1; had the
    // folders been on major 250, every fake number would use 251 instead.
    FakeMachine machine(base + QStringLiteral("/machine"));
    // Apart from sdz1, every fake device gets other_major with a minor of its own (0, 2, 16, 17,
    // 32, 33), so no other device can be mistaken for the one holding the folders.
    machine.disk(QStringLiteral("sdz"), QStringLiteral("pci0/usb1/1-1"), 131072, true, other_major, 0);
    machine.partition(QStringLiteral("sdz"), QStringLiteral("sdz1"), 65536, maj, min);
    machine.partition(QStringLiteral("sdz"), QStringLiteral("sdz2"), 65536, other_major, 2);
    machine.disk(QStringLiteral("sdy"), QStringLiteral("pci0/usb1/1-2"), 131072, true, other_major, 16);
    machine.partition(QStringLiteral("sdy"), QStringLiteral("sdy1"), 131000, other_major, 17);
    machine.disk(QStringLiteral("sdx"), QStringLiteral("pci0/usb1/1-3"), 131072, true, other_major, 32);
    machine.partition(QStringLiteral("sdx"), QStringLiteral("sdx1"), 131000, other_major, 33);
    // The single entry names base/mnt with sdy1's numbers (other_major:17) and /dev/sdy1 as
    // source; sdx1 has no entry, so its row can only succeed through the mount point given with
    // the drive.
    machine.mounts({mountinfo(40, QStringLiteral("%1:17").arg(other_major), base + QStringLiteral("/mnt"),
                              QStringLiteral("vfat"), QStringLiteral("/dev/sdy1"))});
    // Installed only after every device and mount is described; cleanup uninstalls it.
    machine.install();

    // An empty mount_point column yields a null QString, the drive without a mount point that
    // every row but "own/a" uses.
    VDrive target = make_drive(drive, VDrive::Kind(kind), true, QStringLiteral("FAT32"),
                               mount_point.isEmpty() ? QString() : base + QLatin1Char('/') + mount_point);
    // The leading :: picks the free function, which the slot of the same name would otherwise
    // hide.
    QCOMPARE(::folder_on_drive(base + QLatin1Char('/') + folder, target), on_drive);
}

// Each row gives the folders' device numbers to a different fake device, and the expected result
// says whether that device leads back to card.img.
void DriveListsTest::folder_on_a_device_stored_in_the_card_image_data()
{
    QTest::addColumn<QString>("device"); // what holds the test's folders
    QTest::addColumn<bool>("on_drive");
    QTest::newRow("a loop device over the image") << "loop" << true;
    QTest::newRow("a partition of a loop device over the image") << "loop partition" << true;
    QTest::newRow("a device mapper device on a loop device over the image") << "mapper" << true;
    QTest::newRow("a loop device over another file, the image elsewhere") << "other loop" << false;
    // The image lies in the folders' file system, which the other file
    // holds: a new file beside the image cannot change it.
    QTest::newRow("a loop device over the file that holds the image") << "holder loop" << false;
    QTest::newRow("an ordinary disk") << "disk" << false;
}

// Over a fake machine, so that it holds without root: the loop device's
// backing file comes from sysfs's path, stat'ed (the kernel is not asked
// about a device the machine does not have).
void DriveListsTest::folder_on_a_device_stored_in_the_card_image()
{
    QFETCH(QString, device);
    QFETCH(bool, on_drive);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    struct stat info;
    QVERIFY(stat(QFile::encodeName(base).constData(), &info) == 0);
    // An image elsewhere: in a file system of another device than the folders'.
    std::unique_ptr<QTemporaryDir> elsewhere;
    // Only "other loop" needs the image on another file system; /dev/shm is tried, and the row is
    // skipped when it cannot be used or shares the folders' device.
    if (device == QLatin1String("other loop")) {
        elsewhere = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tw-XXXXXX"));
        struct stat shm;
        if (!elsewhere->isValid() || stat(QFile::encodeName(elsewhere->path()).constData(), &shm) != 0
            || shm.st_dev == info.st_dev)
            QSKIP("no file system of another device to keep the image in (/dev/shm)");
    }
    // card.img goes under /dev/shm for "other loop" and beside the folders for every other row.
    const QString image = (elsewhere ? elsewhere->path() : base) + QStringLiteral("/card.img");
    const QString other = base + QStringLiteral("/other.img");
    // Both files are made at 1 MiB so each exists to be stat'ed and loaded; other.img backs loop97
    // only in the two over_other rows.
    for (const QString& path : {image, other}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(1 << 20));
    }
    QVERIFY(QDir().mkpath(base + QStringLiteral("/photos")));
    const int maj = static_cast<int>(major(info.st_dev));
    const int min = static_cast<int>(minor(info.st_dev));
    const int other_major = maj == 250 ? 251 : 250;

    // The test's folders have the numbers of the device the row names.
    FakeMachine machine(base + QStringLiteral("/machine"));
    // over_other: loop97 is backed by other.img; whole_loop: loop97 itself carries the folders'
    // numbers, true for "loop" and both over_other rows.
    const bool over_other = device == QLatin1String("other loop") || device == QLatin1String("holder loop");
    const bool whole_loop = device == QLatin1String("loop") || over_other;
    // For "loop partition", loop97 gets other_major:0 and its partition loop97p1 takes the
    // folders' numbers; for "loop", loop97 takes them itself.
    machine.disk(QStringLiteral("loop97"), QStringLiteral("virtual"), 2048, false, whole_loop ? maj : other_major,
                 whole_loop ? min : 0);
    machine.loop(QStringLiteral("loop97"), over_other ? other : image);
    if (device == QLatin1String("loop partition"))
        machine.partition(QStringLiteral("loop97"), QStringLiteral("loop97p1"), 2000, maj, min);
    // dm-0 sits on loop97, so in the "mapper" row the folders' device leads through dm-0 to loop97
    // and from there to card.img.
    machine.disk(QStringLiteral("dm-0"), QStringLiteral("virtual"), 2048, false,
                 device == QLatin1String("mapper") ? maj : other_major, device == QLatin1String("mapper") ? min : 1);
    machine.slave(QStringLiteral("dm-0"), QStringLiteral("loop97"));
    // sdq is a disk with no backing file; in the "disk" row the folders lie on it.
    machine.disk(QStringLiteral("sdq"), QStringLiteral("pci0/ata1"), 2048, false,
                 device == QLatin1String("disk") ? maj : other_major, device == QLatin1String("disk") ? min : 2);
    // An empty mount table leaves device numbers as the only link between folder and image.
    machine.mounts({});
    machine.install();

    VDrive drive;
    // The drive is loaded from card.img's path, wherever the row put it.
    QVERIFY(drive.load_from(image));
    QCOMPARE(::folder_on_drive(base + QStringLiteral("/photos"), drive), on_drive);
}

// These rows need a real loop mount and are skipped, with the helpers' reason, where the machine
// does not allow one.
void DriveListsTest::folder_inside_a_mounted_card_image_data()
{
    QTest::addColumn<QString>("mounted"); // how the image is mounted at "mnt"
    QTest::addColumn<QString>("folder");  // under the test's own folder
    QTest::addColumn<bool>("on_drive");
    QTest::newRow("inside a loop mount of the image") << "whole" << "mnt/DCIM" << true;
    QTest::newRow("the mount point itself") << "whole" << "mnt" << true;
    QTest::newRow("a folder not made yet inside it") << "whole" << "mnt/DCIM/new/deeper" << true;
    QTest::newRow("beside the mount") << "whole" << "elsewhere" << false;
    QTest::newRow("its partition, through loopNp1") << "partitioned" << "mnt/DCIM" << true;
    QTest::newRow("its partition, through a loop at an offset") << "offset" << "mnt/DCIM" << true;
    QTest::newRow("inside an image stored in the mounted image") << "nested" << "inner/DCIM" << true;
    QTest::newRow("inside a btrfs loop mount of the image") << "btrfs" << "mnt/DCIM" << true;
    QTest::newRow("inside an overlay whose upper folder lies in the image") << "overlay" << "merged/DCIM" << true;
    // The mount table shows "up\134\054per": escaped once by the overlay,
    // once more by the table.
    QTest::newRow("an overlay's upper folder named with a comma") << "overlay up,per" << "merged/DCIM" << true;
    QTest::newRow("an overlay's upper folder named with a blank") << "overlay up per" << "merged/DCIM" << true;
    // The file system that holds the image, beside it, and the one that
    // holds that one in turn: a new file there cannot change the image.
    QTest::newRow("inside the image's holder, beside it") << "holder" << "mnt/DCIM" << false;
    QTest::newRow("inside the holder of the image's holder") << "holder of holder" << "mnt/DCIM" << false;
    QTest::newRow("inside a loop mount of another image") << "another" << "mnt/DCIM" << false;
}

// The recovery reads a card image; the folder the files are copied into must
// not lie in a file system stored in that image.
void DriveListsTest::folder_inside_a_mounted_card_image()
{
    QFETCH(QString, mounted);
    QFETCH(QString, folder);
    QFETCH(bool, on_drive);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    const QString card = base + QStringLiteral("/card.img");
    const QString other = base + QStringLiteral("/other.img");
    const QString mount_folder = base + QStringLiteral("/mnt");
    QVERIFY(QDir().mkpath(mount_folder));
    QVERIFY(QDir().mkpath(base + QStringLiteral("/elsewhere")));
    // Both "partitioned" and "offset" make the ext4 image with a partition table; they differ only
    // in the LoopMount layout used to reach the partition.
    const bool partitioned = mounted == QLatin1String("partitioned") || mounted == QLatin1String("offset");
    const bool btrfs = mounted == QLatin1String("btrfs");
    // The holders' rows read a card image that lies in the mounted image (or
    // in an image in it).
    const bool holder = mounted.startsWith(QLatin1String("holder"));
    const QString mounted_image = mounted == QLatin1String("another") ? other
        : holder                                                      ? base + QStringLiteral("/holder.img")
                                                                      : card;
    // The helpers return an empty string on success and otherwise the reason to skip; 16 << 20 is
    // 16 MiB.
    QString made = btrfs ? test_support::make_btrfs_image(mounted_image, 16 << 20)
                         : test_support::make_ext4_image(mounted_image, 16 << 20, partitioned);
    // For "another" the mounted image is other.img, so card.img is made as a separate 8 MiB image
    // that is loaded but never mounted.
    if (made.isEmpty() && mounted == QLatin1String("another"))
        made = test_support::make_ext4_image(card, 8 << 20);
    if (!made.isEmpty())
        QSKIP(qPrintable(made));
    // "partitioned" reaches the partition through loopNp1, "offset" through a loop device set at
    // the partition's offset.
    const LoopMount::Layout layout = mounted == QLatin1String("partitioned") ? LoopMount::Layout::Partitioned
        : mounted == QLatin1String("offset")                                 ? LoopMount::Layout::PartitionOffset
                                                                              : LoopMount::Layout::Whole;
    LoopMount mount(mounted_image, mount_folder, layout, btrfs ? QStringLiteral("btrfs") : QStringLiteral("ext4"));
    if (!mount.mounted())
        QSKIP(qPrintable(mount.skip_reason()));
    QString read = card;
    // Declared after mount, so it is destroyed before mount; overlay and inner below are likewise
    // destroyed in the reverse of their declaration order.
    std::unique_ptr<LoopMount> inner_holder;
    if (holder) {
        // For "holder" the card lies straight in holder.img's file system at mnt; "holder of
        // holder" puts inner.img there, mounts it at base/holding and puts the card in that.
        QString holding = mount_folder;
        if (mounted == QLatin1String("holder of holder")) {
            const QString inner_image = mount_folder + QStringLiteral("/inner.img");
            made = test_support::make_ext4_image(inner_image, 4 << 20);
            if (!made.isEmpty())
                QSKIP(qPrintable(made));
            holding = base + QStringLiteral("/holding");
            QVERIFY(QDir().mkpath(holding));
            inner_holder = std::make_unique<LoopMount>(inner_image, holding);
            if (!inner_holder->mounted())
                QSKIP(qPrintable(inner_holder->skip_reason()));
        }
        read = holding + QStringLiteral("/card.img");
        QFile file(read);
        // A 1 MiB card.img written into the holding file system, so the image read lies inside the
        // image mounted at mnt.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(1 << 20));
    }
    std::unique_ptr<OverlayMount> overlay;
    if (mounted.startsWith(QLatin1String("overlay"))) {
        const QString merged = base + QStringLiteral("/merged");
        // The upper folder lies in the mounted image, so what is written through merged lands in
        // the image; for the named rows mid(8) drops "overlay " and leaves "up,per" or "up per".
        const QString upper = mount_folder + QLatin1Char('/')
            + (mounted == QLatin1String("overlay") ? QStringLiteral("upper") : mounted.mid(8));
        // The work folder, on the same file system, named alike.
        const QString work = upper + QStringLiteral("-work");
        // lower lies beside the mounts, outside the image.
        for (const QString& folder : {base + QStringLiteral("/lower"), merged, upper, work})
            QVERIFY(QDir().mkpath(folder));
        overlay = std::make_unique<OverlayMount>(base + QStringLiteral("/lower"), upper, work, merged);
        if (!overlay->mounted())
            QSKIP(qPrintable(overlay->skip_reason()));
        // Made after the overlay is mounted, so DCIM is created through merged and ends up in the
        // upper folder.
        QVERIFY(QDir().mkpath(merged + QStringLiteral("/DCIM")));
    }
    std::unique_ptr<LoopMount> inner;
    // inner.img lies in the card's file system and is mounted at base/inner, so inner/DCIM is
    // inside an image inside card.img.
    if (mounted == QLatin1String("nested")) {
        // An image kept on the mounted card image, mounted in its turn.
        const QString inner_image = mount_folder + QStringLiteral("/inner.img");
        made = test_support::make_ext4_image(inner_image, 4 << 20);
        if (!made.isEmpty())
            QSKIP(qPrintable(made));
        QVERIFY(QDir().mkpath(base + QStringLiteral("/inner")));
        inner = std::make_unique<LoopMount>(inner_image, base + QStringLiteral("/inner"));
        if (!inner->mounted())
            QSKIP(qPrintable(inner->skip_reason()));
    }
    // Made after every mount, so DCIM lands in the file system now mounted at mnt and not in the
    // folder beneath it.
    QVERIFY(QDir().mkpath(mount_folder + QStringLiteral("/DCIM")));
    if (inner)
        QVERIFY(QDir().mkpath(base + QStringLiteral("/inner/DCIM")));

    VDrive image;
    // read is card.img in most rows; for the holder rows it is the card written into the holding
    // file system.
    QVERIFY(image.load_from(read));
    QCOMPARE(::folder_on_drive(base + QLatin1Char('/') + folder, image), on_drive);
}

// Each row's text is written as user-dirs.dirs in the generic config location; an empty value
// deletes that file.
void DriveListsTest::user_folders_data()
{
    QTest::addColumn<QByteArray>("user_dirs"); // user-dirs.dirs, empty for none
    QTest::addColumn<QString>("pictures");     // under HOME
    QTest::addColumn<QString>("documents");
    QTest::newRow("named by the desktop, localised")
        << QByteArray("XDG_PICTURES_DIR=\"$HOME/Bilder\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n") << "/Bilder"
        << "/Dokumente";
    QTest::newRow("French") << QByteArray("XDG_PICTURES_DIR=\"$HOME/Images\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n")
                            << "/Images" << "/Documents";
    QTest::newRow("nothing named: the usual names") << QByteArray() << "/Pictures" << "/Documents";
}

void DriveListsTest::user_folders()
{
    QFETCH(QByteArray, user_dirs);
    QFETCH(QString, pictures);
    QFETCH(QString, documents);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QVERIFY(QDir().mkpath(config));
    QFile file(config + QStringLiteral("/user-dirs.dirs"));
    // With no file, the expected results are the usual names the last row gives.
    if (user_dirs.isEmpty()) {
        file.remove();
    } else {
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(user_dirs);
        file.close();
    }
    // Both results are compared as absolute paths under QDir::homePath(), to which $HOME in the
    // file is expected to expand.
    QCOMPARE(LibTidewhistle::get_picture_folder(), QDir::homePath() + pictures);
    QCOMPARE(LibTidewhistle::get_document_folder(), QDir::homePath() + documents);
}

QTEST_GUILESS_MAIN(DriveListsTest)
#include "test_drive_lists.moc"
