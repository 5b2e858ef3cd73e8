// What the destructive and the backup tasks learn before they start: which
// drive is meant (its device, maker and model, size and volume labels, over a
// fake machine), what the destination's folder tells about the room for a
// backup (a full path, an existing folder, the file it would replace), and
// that a backup never writes to its source, under whatever name it is reached
// (links, a bind mount, a file system mounted from it through a loop device,
// btrfs, an overlay), nor to an image file that holds it, and that a target
// changed between the check and the open is judged again.

#include "engine/io/drive.h"
#include "fake_machine.h"
#include "library/backup_destination.h"
#include "library/drive_identity.h"
#include "library/lib_tidewhistle.h"
#include "library/wakeable_thread.h"
#include "loop_mount.h"
#include "sample_drives.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using test_support::FakeMachine;
using test_support::LoopDevice;
using test_support::LoopMount;
using test_support::OverlayMount;
using test_support::make_drive;
using test_support::read_all;

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// What a file system mounted from an image has written reaches the image.
void sync_folder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

// The bytes of an image whose file system is mounted, once that file system
// has stopped writing: btrfs goes on with work of its own for a while after
// a mount (its trees of UUIDs and free space), which reaches the image
// between two syncs.
QByteArray settled_contents(const QString& image, const QStringList& mounted)
{
    QByteArray before;
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (const QString& folder : mounted)
            sync_folder(folder);
        QByteArray now = test_support::read_all(image);
        if (attempt > 0 && now == before)
            return now;
        before = std::move(now);
        QThread::msleep(50);
    }
    return before;
}

// A bind mount of one file onto another, undone when it goes.
struct BindMount {
    BindMount(const QString& from, const QString& onto_) : onto(QFile::encodeName(onto_))
    {
        if (geteuid() != 0)
            reason = QStringLiteral("bind mounts need root");
        else if (::mount(QFile::encodeName(from).constData(), onto.constData(), nullptr, MS_BIND, nullptr) != 0)
            reason = QStringLiteral("bind mount refused: %1").arg(QString::fromLocal8Bit(strerror(errno)));
    }
    ~BindMount()
    {
        if (reason.isEmpty() && ::umount2(onto.constData(), 0) != 0)
            ::umount2(onto.constData(), MNT_DETACH);
    }
    QByteArray onto;
    QString reason;
};

} // namespace

class BackupDestinationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { thread_timing::set_handshake_delay_for_tests(1); }
    void cleanup() { FakeMachine::uninstall(); }

    void drive_identity_data();
    void drive_identity();
    void room_of_a_destination();
    void a_backup_never_writes_to_its_source_data();
    void a_backup_never_writes_to_its_source();
    void a_backup_refused_when_its_target_changes_data();
    void a_backup_refused_when_its_target_changes();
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
    // Tried and left as it was: no file made, none changed.
    QVERIFY(fresh.stores_files);
    QCOMPARE(fresh.create_error, 0);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("new.cib"))));
    QCOMPARE(judge_backup_space(fresh, 1), BackupSpace::Enough);

    // A kernel view has a folder but takes no file, whatever room it claims.
    const BackupRoom kernel = examine_backup_room(QStringLiteral("/proc/x.cib"));
    QVERIFY(kernel.folder_exists);
    QVERIFY(!kernel.stores_files);
    QCOMPARE(judge_backup_space(kernel, 1), BackupSpace::CannotCreate);

    const BackupRoom replacing = examine_backup_room(existing);
    QCOMPARE(replacing.existing, qint64(12345));
    QCOMPARE(replacing.create_error, 0);
    QCOMPARE(QFileInfo(existing).size(), qint64(12345));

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

void BackupDestinationTest::a_backup_never_writes_to_its_source_data()
{
    QTest::addColumn<QString>("target"); // how the destination is made
    QTest::addColumn<QString>("says");   // part of the refusal; empty: accepted
    QTest::newRow("the source itself") << "source" << "cannot replace the card image it copies";
    QTest::newRow("a hard link of it") << "hard link" << "cannot replace the card image it copies";
    QTest::newRow("a symbolic link to it") << "symbolic link" << "cannot replace the card image it copies";
    QTest::newRow("a bind mount of it") << "bind mount" << "cannot replace the card image it copies";
    QTest::newRow("a FIFO, refused at once") << "fifo" << "only replace an ordinary file";
    QTest::newRow("a folder") << "folder" << "cannot replace a folder";
    QTest::newRow("a link that leads nowhere") << "dangling link" << "leads nowhere";
    QTest::newRow("inside a loop mount of it") << "loop" << "inside the card image it copies";
    QTest::newRow("inside its partition, through loopNp1") << "loop partition" << "inside the card image it copies";
    QTest::newRow("inside its partition, through a loop at an offset") << "loop offset"
                                                                       << "inside the card image it copies";
    QTest::newRow("inside a btrfs loop mount of it") << "btrfs" << "inside the card image it copies";
    QTest::newRow("inside an overlay whose upper folder lies on it") << "overlay" << "inside the card image it copies";
    // The mount table shows "up\134\054per": escaped once by the overlay,
    // once more by the table.
    QTest::newRow("inside an overlay whose upper folder's name holds a comma")
        << "overlay up,per" << "inside the card image it copies";
    QTest::newRow("inside an overlay whose upper folder's name holds a blank")
        << "overlay up per" << "inside the card image it copies";
    QTest::newRow("the image file that holds its file system")
        << "holder" << "cannot replace the file that holds the card image it copies";
    QTest::newRow("the image file that holds it two levels down")
        << "holder of holder" << "cannot replace the file that holds the card image it copies";
    QTest::newRow("the image file that holds it three levels down")
        << "holder of holder of holder" << "cannot replace the file that holds the card image it copies";
    // A new file in a file system that holds the image cannot change it.
    QTest::newRow("beside it, in the file system that holds it") << "beside, in its holder" << "";
    QTest::newRow("in the file system that holds its holder") << "beside, in the holder of its holder" << "";
    QTest::newRow("in the btrfs file system that holds its holder")
        << "beside, in the btrfs holder of its holder" << "";
    QTest::newRow("a loop device over a file in an image, into that image")
        << "loop card in holder" << "cannot replace the file that holds the card it copies";
    QTest::newRow("a fresh file") << "fresh" << "";
    QTest::newRow("an unrelated existing file") << "unrelated" << "";
    QTest::newRow("inside a loop mount of another image") << "other loop" << "";
}

// Both the refusal the image page shows and the backup itself: the worker
// must refuse too, before it empties anything. The source, and every image
// file that holds it, stay as they were, byte for byte.
void BackupDestinationTest::a_backup_never_writes_to_its_source()
{
    QFETCH(QString, target);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString source = dir.filePath(QStringLiteral("src.img"));
    const QString mount_folder = dir.filePath(QStringLiteral("mnt"));
    const QString outer = dir.filePath(QStringLiteral("outer.img"));
    QVERIFY(QDir().mkpath(mount_folder));
    std::vector<std::unique_ptr<LoopMount>> mounts; // the innermost last
    const auto innermost_first = qScopeGuard([&mounts] {
        while (!mounts.empty())
            mounts.pop_back();
    });
    QStringList synced; // their folders, the innermost first
    std::unique_ptr<OverlayMount> overlay;
    std::unique_ptr<LoopDevice> loop_card;
    std::unique_ptr<BindMount> bind;
    QStringList holders; // image files that hold the source, the innermost first
    QString beside;      // a new file in a file system that holds the source
    const auto mount = [&](const QString& image, const QString& folder, LoopMount::Layout layout, const QString& type) {
        mounts.push_back(std::make_unique<LoopMount>(image, folder, layout, type));
        synced.prepend(folder);
        return mounts.back()->mounted() ? QString() : mounts.back()->skip_reason();
    };
    const auto random_file = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(test_support::random_bytes(1 << 20, 3)) == 1 << 20;
    };

    QString skip;
    const bool mounts_source = target.startsWith(QLatin1String("loop ")) || target == QLatin1String("loop")
        || target == QLatin1String("btrfs") || target.startsWith(QLatin1String("overlay"));
    if (target == QLatin1String("loop card in holder")) {
        // The card is a loop device over a file in an image mounted here.
        skip = test_support::make_ext4_image(outer, 8 << 20);
        if (skip.isEmpty())
            skip = mount(outer, mount_folder, LoopMount::Layout::Whole, QStringLiteral("ext4"));
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        source = mount_folder + QStringLiteral("/card.img");
        QVERIFY(random_file(source));
        loop_card = std::make_unique<LoopDevice>(source);
        if (!loop_card->attached())
            QSKIP(qPrintable(loop_card->skip_reason()));
        holders << outer;
    } else if (target.contains(QLatin1String("holder"))) {
        // The source lies in an image mounted here, and that one, with more
        // levels, in another...: the outermost is mounted at "mnt".
        const int levels = int(target.count(QLatin1String("holder")));
        QString holding = mount_folder;
        QString image = outer;
        for (int level = 0; level < levels && skip.isEmpty(); ++level) {
            if (level > 0) {
                image = holding + QStringLiteral("/level%1.img").arg(level);
                holding = dir.filePath(QStringLiteral("level%1").arg(level));
                QVERIFY(QDir().mkpath(holding));
            }
            const bool btrfs = level == 0 && target.contains(QLatin1String("btrfs"));
            const qint64 size = qint64(6 << 20) << (levels - 1 - level);
            skip = btrfs ? test_support::make_btrfs_image(image, std::max<qint64>(size, 16 << 20))
                         : test_support::make_ext4_image(image, size);
            if (skip.isEmpty())
                skip = mount(image, holding, LoopMount::Layout::Whole,
                             btrfs ? QStringLiteral("btrfs") : QStringLiteral("ext4"));
            holders.prepend(image);
        }
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        source = holding + QStringLiteral("/src.img");
        QVERIFY(random_file(source));
        if (target.startsWith(QLatin1String("beside")))
            beside = mount_folder + QStringLiteral("/beside.cib");
    } else if (mounts_source || target == QLatin1String("other loop")) {
        const bool partitioned = target == QLatin1String("loop partition") || target == QLatin1String("loop offset");
        const bool btrfs = target == QLatin1String("btrfs");
        const QString image = mounts_source ? source : dir.filePath(QStringLiteral("other.img"));
        skip = btrfs ? test_support::make_btrfs_image(image, 16 << 20)
                     : test_support::make_ext4_image(image, 8 << 20, partitioned);
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
        if (!mounts_source)
            QVERIFY(random_file(source));
        const LoopMount::Layout layout = target == QLatin1String("loop partition") ? LoopMount::Layout::Partitioned
            : target == QLatin1String("loop offset")                              ? LoopMount::Layout::PartitionOffset
                                                                                   : LoopMount::Layout::Whole;
        skip = mount(image, mount_folder, layout, btrfs ? QStringLiteral("btrfs") : QStringLiteral("ext4"));
        if (!skip.isEmpty())
            QSKIP(qPrintable(skip));
    } else {
        QVERIFY(random_file(source));
    }

    QString destination = dir.filePath(QStringLiteral("backup.cib"));
    const QByteArray native = QFile::encodeName(destination);
    if (target == QLatin1String("source"))
        destination = source;
    else if (target == QLatin1String("hard link"))
        QCOMPARE(::link(QFile::encodeName(source).constData(), native.constData()), 0);
    else if (target == QLatin1String("symbolic link"))
        QVERIFY(QFile::link(source, destination));
    else if (target == QLatin1String("dangling link"))
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere/backup.cib")), destination));
    else if (target == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
    else if (target == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(destination));
    else if (target == QLatin1String("unrelated"))
        QVERIFY(QFile(destination).open(QIODevice::WriteOnly) && QFile(destination).resize(12345));
    else if (target == QLatin1String("bind mount")) {
        QVERIFY(QFile(destination).open(QIODevice::WriteOnly));
        bind = std::make_unique<BindMount>(source, destination);
        if (!bind->reason.isEmpty())
            QSKIP(qPrintable(bind->reason));
    } else if (!beside.isEmpty()) {
        destination = beside;
    } else if (!holders.isEmpty()) {
        destination = outer;
    } else if (target.startsWith(QLatin1String("overlay"))) {
        // Only the upper folder lies on the source; the lower one does not.
        const QString lower = dir.filePath(QStringLiteral("lower"));
        const QString merged = dir.filePath(QStringLiteral("merged"));
        const QString upper = mount_folder + QLatin1Char('/')
            + (target == QLatin1String("overlay") ? QStringLiteral("upper") : target.mid(8));
        // The work folder, on the same file system, named alike.
        const QString work = upper + QStringLiteral("-work");
        for (const QString& folder : {lower, merged, upper, work})
            QVERIFY(QDir().mkpath(folder));
        overlay = std::make_unique<OverlayMount>(lower, upper, work, merged);
        if (!overlay->mounted())
            QSKIP(qPrintable(overlay->skip_reason()));
        QVERIFY(QDir().mkpath(merged + QStringLiteral("/DCIM")));
        destination = merged + QStringLiteral("/DCIM/backup.cib");
    } else if (target != QLatin1String("fresh")) {
        destination = mount_folder + QStringLiteral("/DCIM/backup.cib");
        QVERIFY(QDir().mkpath(mount_folder + QStringLiteral("/DCIM")));
    }

    const QByteArray original = settled_contents(source, synced);
    QVERIFY(!original.isEmpty());
    QList<QByteArray> held;
    for (const QString& holder : holders)
        held << settled_contents(holder, synced);
    VDrive drive;
    if (loop_card)
        drive = make_drive(loop_card->device().mid(5), VDrive::PhysicalDrive, false, {}, {}, original.size());
    else
        QVERIFY(drive.load_from(source));

    const QString refusal = backup_refusal(destination, drive);
    if (says.isEmpty())
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    else
        QVERIFY2(refusal.contains(says), qPrintable(refusal));

    LibTidewhistle lib;
    QList<int> codes;
    QStringList messages;
    QObject::connect(&lib, &LibTidewhistle::error_handler, &lib,
                     [&](const QString& message, int code, const QVariant&) {
                         codes << code;
                         messages << message;
                         lib.error_handled(code);
                     });
    QSignalSpy ends(&lib, &LibTidewhistle::drive_end);
    QVERIFY(lib.save_drive(destination, drive, 0, -1));
    QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 60000);
    for (const QString& folder : synced)
        sync_folder(folder);
    QVERIFY(read_all(source) == original); // byte for byte
    // A refused backup wrote nothing into the images that hold the source.
    for (qsizetype i = 0; i < holders.size() && !says.isEmpty(); ++i)
        QVERIFY2(read_all(holders[i]) == held[i], qPrintable(holders[i]));
    if (says.isEmpty()) {
        QCOMPARE(ends.first().first().toBool(), false);
        QVERIFY2(codes.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
        QFile copy(destination);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.size(), qint64(183 + original.size() + 7));
        copy.seek(183);
        QVERIFY(copy.read(original.size()) == original);
    } else {
        QCOMPARE(ends.first().first().toBool(), true); // never a finished backup
        QCOMPARE(codes, QList<int>{-5});
        QCOMPARE(messages, QStringList{refusal});
        if (target == QLatin1String("fifo") || target == QLatin1String("folder"))
            QVERIFY(!QFileInfo(destination).isFile());
    }
}

void BackupDestinationTest::a_backup_refused_when_its_target_changes_data()
{
    QTest::addColumn<QString>("change"); // what the target's name comes to mean after the check
    QTest::addColumn<QString>("says");
    QTest::newRow("the target becomes a hard link of the source") << "hard link"
                                                                  << "cannot replace the card image it copies";
    QTest::newRow("the target becomes a FIFO with a reader") << "fifo" << "only replace an ordinary file";
    QTest::newRow("its folder becomes a link into a mount of the source") << "folder link"
                                                                          << "inside the card image it copies";
}

// Between the check and the open, the name is made to lead elsewhere: what
// is really opened is judged again, nothing is emptied before, and no file
// is left behind.
void BackupDestinationTest::a_backup_refused_when_its_target_changes()
{
    QFETCH(QString, change);
    QFETCH(QString, says);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("src.img"));
    const QString mount_folder = dir.filePath(QStringLiteral("mnt"));
    std::unique_ptr<LoopMount> loop;
    if (change == QLatin1String("folder link")) {
        const QString made = test_support::make_ext4_image(source, 8 << 20);
        if (!made.isEmpty())
            QSKIP(qPrintable(made));
        QVERIFY(QDir().mkpath(mount_folder));
        loop = std::make_unique<LoopMount>(source, mount_folder);
        if (!loop->mounted())
            QSKIP(qPrintable(loop->skip_reason()));
        QVERIFY(QDir().mkpath(mount_folder + QStringLiteral("/DCIM")));
        sync_folder(mount_folder);
    } else {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(test_support::random_bytes(1 << 20, 5)) == 1 << 20);
    }
    const QString folder = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    const QString destination = folder + QStringLiteral("/backup.cib");
    const QByteArray original = read_all(source);
    VDrive drive;
    QVERIFY(drive.load_from(source));
    QVERIFY(backup_refusal(destination, drive).isEmpty()); // as the check sees it

    int reader = -1;
    const auto close_reader = qScopeGuard([&] {
        if (reader >= 0)
            ::close(reader);
    });
    set_backup_open_seam([&](const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        if (change == QLatin1String("hard link")) {
            ::link(QFile::encodeName(source).constData(), native.constData());
        } else if (change == QLatin1String("fifo")) {
            // A reader is there: opening the pipe for writing would work.
            ::mkfifo(native.constData(), 0600);
            reader = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        } else {
            QDir().rename(folder, folder + QStringLiteral(".old"));
            QFile::link(mount_folder + QStringLiteral("/DCIM"), folder);
        }
    });
    const auto no_seam = qScopeGuard([] { set_backup_open_seam({}); });

    LibTidewhistle lib;
    QList<int> codes;
    QStringList messages;
    QObject::connect(&lib, &LibTidewhistle::error_handler, &lib,
                     [&](const QString& message, int code, const QVariant&) {
                         codes << code;
                         messages << message;
                         lib.error_handled(code);
                     });
    QSignalSpy ends(&lib, &LibTidewhistle::drive_end);
    QVERIFY(lib.save_drive(destination, drive, 0, -1));
    QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 60000);
    QCOMPARE(ends.first().first().toBool(), true);
    QCOMPARE(codes, QList<int>{-5});
    QVERIFY2(messages.first().contains(says), qPrintable(messages.first()));
    if (loop) {
        // Nothing was made in the card image's file system.
        QVERIFY(QDir(mount_folder + QStringLiteral("/DCIM")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden));
        sync_folder(mount_folder);
    }
    QVERIFY(read_all(source) == original); // byte for byte
    // Only what the test put there: the link, still the source, or the pipe.
    struct stat left;
    if (change == QLatin1String("hard link")) {
        struct stat original_file;
        QCOMPARE(::stat(QFile::encodeName(source).constData(), &original_file), 0);
        QCOMPARE(::stat(QFile::encodeName(destination).constData(), &left), 0);
        QCOMPARE(left.st_ino, original_file.st_ino);
    } else if (change == QLatin1String("fifo")) {
        QCOMPARE(::lstat(QFile::encodeName(destination).constData(), &left), 0);
        QVERIFY(S_ISFIFO(left.st_mode));
    }
}

QTEST_MAIN(BackupDestinationTest)
#include "test_backup_destination.moc"
