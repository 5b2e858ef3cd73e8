// Drive icons: every kind of drive gets one, from the theme or drawn.

#include "engine/io/drive.h"
#include "platform/drive_icons.h"

#include <QtTest>

// Checks VDrive::icon for each kind of drive, that the drawn fallback icons differ by kind, and
// that image drives show VDrive::file_icon.
class DriveIconsTest : public QObject {
    Q_OBJECT

private slots:
    void every_drive_has_an_icon_data();
    void every_drive_has_an_icon();
    void drawn_icons_differ_by_kind();
    void image_drives_show_the_start_up_icon();
};

// NoDrive is the only row expected to have no icon.
void DriveIconsTest::every_drive_has_an_icon_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("ejectable");
    QTest::addColumn<bool>("has_icon");
    QTest::newRow("fixed disk") << "sda" << int(VDrive::PhysicalDrive) << false << true;
    QTest::newRow("card reader") << "sdb1" << int(VDrive::LogicalDrive) << true << true;
    QTest::newRow("SD card") << "mmcblk0p1" << int(VDrive::LogicalDrive) << true << true;
    QTest::newRow("image") << "/tmp/card.cib" << int(VDrive::ImageDrive) << true << true;
    QTest::newRow("no drive") << "" << int(VDrive::NoDrive) << false << false;
}

void DriveIconsTest::every_drive_has_an_icon()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(bool, ejectable);
    QFETCH(bool, has_icon);
    VDrive drive;
    drive.name = name;
    drive.kind = kind;
    drive.ejectable = ejectable;
    const QIcon icon = drive.icon();
    QCOMPARE(!icon.isNull(), has_icon);
    // A non-null icon must also render at 32 by 32 pixels.
    if (has_icon)
        QVERIFY(!icon.pixmap(32, 32).isNull());
}

// The drawn icons are compared as 48-pixel images: disk against card, then card against flash.
void DriveIconsTest::drawn_icons_differ_by_kind()
{
    const QImage disk = fallback_drive_icon(DriveIconKind::HardDisk).pixmap(48, 48).toImage();
    const QImage card = fallback_drive_icon(DriveIconKind::Removable).pixmap(48, 48).toImage();
    const QImage flash = fallback_drive_icon(DriveIconKind::Flash).pixmap(48, 48).toImage();
    QVERIFY(!disk.isNull() && !card.isNull() && !flash.isNull());
    QVERIFY(disk != card);
    QVERIFY(card != flash);
}

void DriveIconsTest::image_drives_show_the_start_up_icon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    // file_icon is static, so it is reset to an empty icon at the end so later tests don't see the
    // red one.
    VDrive::file_icon = QIcon(pixmap);
    VDrive drive;
    drive.kind = VDrive::ImageDrive;
    // An image drive's icon must render pixel for pixel as the file_icon just set.
    QCOMPARE(drive.icon().pixmap(16, 16).toImage(), pixmap.toImage());
    VDrive::file_icon = QIcon();
}

QTEST_MAIN(DriveIconsTest)
#include "test_drive_icons.moc"
