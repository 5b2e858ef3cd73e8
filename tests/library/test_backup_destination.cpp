// What the destructive and the backup tasks learn before they start: which
// drive is meant (its device, maker and model, size and volume labels, over a
// fake machine), and what the destination's folder tells about the room for
// a backup (a full path, an existing folder, the file it would replace).

#include "engine/io/drive.h"
#include "fake_machine.h"
#include "library/backup_destination.h"
#include "library/drive_identity.h"
#include "sample_drives.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using test_support::FakeMachine;
using test_support::make_drive;

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

class BackupDestinationTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { FakeMachine::uninstall(); }

    void drive_identity_data();
    void drive_identity();
    void room_of_a_destination();
};

void BackupDestinationTest::drive_identity_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QStringList>("labels");
    using L = QStringList;
    QTest::newRow("a card's partition: the reader's model, the label with its blank")
        << "sdb1" << 1 << "/dev/sdb1" << "Generic STORAGE DEVICE" << L{"CANON DC"};
    QTest::newRow("named with /dev/") << "/dev/sdb1" << 1 << "/dev/sdb1" << "Generic STORAGE DEVICE" << L{"CANON DC"};
    QTest::newRow("the whole disk: every partition's label")
        << "sdb" << 2 << "/dev/sdb" << "Generic STORAGE DEVICE" << L{"CANON DC", "<b>SPARE</b>"};
    QTest::newRow("a memory card slot: the card's name") << "mmcblk0p1" << 1 << "/dev/mmcblk0p1" << "SD64G" << L{};
    QTest::newRow("only udev names the model") << "sdc" << 2 << "/dev/sdc" << "SanDisk Cruzer Blade" << L{};
    QTest::newRow("a drive the machine does not know") << "sdq1" << 1 << "/dev/sdq1" << "" << L{};
}

void BackupDestinationTest::drive_identity()
{
    QFETCH(QString, drive);
    QFETCH(int, kind);
    QFETCH(QString, device);
    QFETCH(QString, model);
    QFETCH(QStringList, labels);
    QTemporaryDir dir;
    const QString root = dir.path();
    FakeMachine machine(root);
    const QString usb = QStringLiteral("pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/host6/target6:0:0/6:0:0:0");
    machine.disk(QStringLiteral("sdb"), usb, 62333952, true, 8, 16);
    machine.partition(QStringLiteral("sdb"), QStringLiteral("sdb1"), 62325760, 8, 17,
                      {"ID_FS_TYPE=vfat", "ID_FS_LABEL=CANON_DC", "ID_FS_LABEL_ENC=CANON\\x20DC"});
    machine.partition(QStringLiteral("sdb"), QStringLiteral("sdb2"), 8192, 8, 18,
                      {"ID_FS_TYPE=vfat", "ID_FS_LABEL_ENC=\\x3cb\\x3eSPARE\\x3c/b\\x3e"});
    const QString sdb = root + QStringLiteral("/sys/devices/") + usb + QStringLiteral("/block/sdb");
    write(sdb + QStringLiteral("/device/vendor"), "Generic \n");
    write(sdb + QStringLiteral("/device/model"), "STORAGE DEVICE  \n");
    const QString mmc = QStringLiteral("platform/mmc_host/mmc0/mmc0:0001");
    machine.disk(QStringLiteral("mmcblk0"), mmc, 124735488, true, 179, 0);
    machine.partition(QStringLiteral("mmcblk0"), QStringLiteral("mmcblk0p1"), 124727296, 179, 1, {"ID_FS_TYPE=exfat"});
    write(root + QStringLiteral("/sys/devices/") + mmc + QStringLiteral("/block/mmcblk0/device/name"), "SD64G\n");
    machine.disk(QStringLiteral("sdc"), QStringLiteral("pci0000:00/usb2/2-1/host7/target7:0:0/7:0:0:0"), 30031872, true,
                 8, 32, {"ID_VENDOR=SanDisk", "ID_MODEL=Cruzer_Blade", "ID_MODEL_ENC=Cruzer\\x20Blade\\x20\\x20"});
    machine.install();

    const DriveIdentity identity
        = identify_drive(make_drive(drive, VDrive::Kind(kind), true, QStringLiteral("FAT32"), {}, 31'914'983'424));
    QCOMPARE(identity.device, device);
    QCOMPARE(identity.model, model);
    QCOMPARE(identity.labels, labels);
    QCOMPARE(identity.size, make_drive(drive, VDrive::Kind(kind), true, {}, {}, 31'914'983'424).str_size());

    // A card image is its file.
    const DriveIdentity image = identify_drive(make_drive(QStringLiteral("/tmp/x/card.img"), VDrive::ImageDrive, true, {}));
    QCOMPARE(image.device, QStringLiteral("/tmp/x/card.img"));
    QVERIFY(image.model.isEmpty());
    QVERIFY(image.labels.isEmpty());
}

void BackupDestinationTest::room_of_a_destination()
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("old.cib"));
    write(existing, QByteArray(12345, 'x'));

    const BackupRoom fresh = examine_backup_room(dir.filePath(QStringLiteral("new.cib")));
    QVERIFY(fresh.absolute);
    QVERIFY(fresh.folder_exists);
    QVERIFY(fresh.free > 0);
    QCOMPARE(fresh.existing, qint64(0));

    const BackupRoom replacing = examine_backup_room(existing);
    QCOMPARE(replacing.existing, qint64(12345));

    const BackupRoom missing = examine_backup_room(dir.filePath(QStringLiteral("no/such/folder/new.cib")));
    QVERIFY(missing.absolute);
    QVERIFY(!missing.folder_exists);
    QCOMPARE(judge_backup_space(missing, 1), BackupSpace::NoFolder);

    const BackupRoom relative = examine_backup_room(QStringLiteral("new.cib"));
    QVERIFY(!relative.absolute);
    QCOMPARE(judge_backup_space(relative, 1), BackupSpace::NotAbsolute);

    // Card image names: exactly ".cib" adds a header and a trailer.
    QVERIFY(is_card_image_name(QStringLiteral("/a/b.cib")));
    QVERIFY(!is_card_image_name(QStringLiteral("/a/b.CIB")));
    QCOMPARE(backup_file_size(QStringLiteral("/a/b.cib"), 1000), qint64(1190));
    QCOMPARE(backup_file_size(QStringLiteral("/a/b.img"), 1000), qint64(1000));
}

QTEST_MAIN(BackupDestinationTest)
#include "test_backup_destination.moc"
