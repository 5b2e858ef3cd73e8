// What mounted file systems are stored on: an overlay's folders read from
// the mount table as overlayfs reads its options (a comma, a blank, a
// backslash, a colon inside a folder's name), and the walk down from a
// device to what stores it, through a loop device's backing file, over a
// fake machine (a live system started from a USB stick).

#include "fake_machine.h"
#include "platform/mount_storage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>

using test_support::FakeMachine;
using test_support::mountinfo;
using test_support::overlay_option_folder;

namespace {

std::pair<int, int> numbers_of(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {-1, -1};
    return {int(major(info.st_dev)), int(minor(info.st_dev))};
}

MountEntry overlay_entry(const QByteArray& options)
{
    const QList<MountEntry> entries
        = parse_mountinfo("48 27 0:41 / /merged rw,relatime - overlay overlay rw," + options + "\n");
    return entries.value(0);
}

} // namespace

class MountStorageTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { FakeMachine::uninstall(); }

    void overlay_folders_data();
    void overlay_folders();
    void overlay_stored_where_its_upper_folder_is_data();
    void overlay_stored_where_its_upper_folder_is();
    void walk_through_a_loop_device_to_the_stick();
};

void MountStorageTest::overlay_folders_data()
{
    QTest::addColumn<QByteArray>("options"); // as the mount table shows them
    QTest::addColumn<QStringList>("folders");
    using L = QStringList;
    // Given to mount(8) as "upperdir=/M/co\,mma": the overlay keeps the
    // backslash, the table escapes both.
    QTest::newRow("a comma in the upper folder's name")
        << QByteArray("lowerdir=/L,upperdir=/M/co\\134\\054mma,workdir=/M/wk") << L{"/M/co,mma", "/M/wk", "/L"};
    QTest::newRow("a blank") << QByteArray("lowerdir=/L,upperdir=/M/co\\040mma,workdir=/M/w\\040k")
                             << L{"/M/co mma", "/M/w k", "/L"};
    QTest::newRow("a backslash") << QByteArray("lowerdir=/L,upperdir=/M/b\\134\\134sl,workdir=/M/wk")
                                 << L{"/M/b\\sl", "/M/wk", "/L"};
    // Given through fsconfig as the name itself.
    QTest::newRow("a comma given unescaped") << QByteArray("upperdir=/M/co\\054mma,workdir=/M/wk")
                                             << L{"/M/co,mma", "/M/wk"};
    QTest::newRow("lower folders, a colon in a name, data-only layers")
        << QByteArray("lowerdir=/L1:/L\\134:c::/data,upperdir=/U,workdir=/W") << L{"/L1", "/L:c", "/data", "/U", "/W"};
    // One folder each, taken as given.
    QTest::newRow("lowerdir+ and datadir+")
        << QByteArray("lowerdir+=/lo:we,lowerdir+=/lo\\134bs,datadir+=/d\\054x") << L{"/lo:we", "/lo\\bs", "/d,x"};
    QTest::newRow("other options") << QByteArray("lowerdir=/L,index=off,uuid=on,redirect_dir=on") << L{"/L"};
}

void MountStorageTest::overlay_folders()
{
    QFETCH(QByteArray, options);
    QFETCH(QStringList, folders);
    QStringList expected = folders;
    QStringList got = ::overlay_folders(overlay_entry(options));
    expected.sort();
    got.sort();
    QCOMPARE(got, expected);

    // Only an overlay joins folders.
    MountEntry other = overlay_entry(options);
    other.fs_type = QStringLiteral("ext4");
    QVERIFY(::overlay_folders(other).isEmpty());
}

void MountStorageTest::overlay_stored_where_its_upper_folder_is_data()
{
    QTest::addColumn<QString>("upper"); // the upper folder's name
    QTest::newRow("plain") << "upper";
    QTest::newRow("a comma") << "co,mma";
    QTest::newRow("a blank") << "co mma";
    QTest::newRow("a backslash and a colon") << "b\\s:l";
}

// Over a fake machine whose disk sdz1 has the numbers of the test's own
// folders: an overlay whose lower folder is nowhere is stored on sdz1
// through its upper folder, whatever its name.
void MountStorageTest::overlay_stored_where_its_upper_folder_is()
{
    QFETCH(QString, upper);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    // The work folder, on the same file system, named alike.
    const QString upper_folder = base + QLatin1Char('/') + upper;
    const QString work_folder = upper_folder + QStringLiteral("-work");
    QVERIFY(QDir().mkpath(upper_folder));
    QVERIFY(QDir().mkpath(work_folder));
    const std::pair<int, int> numbers = numbers_of(base);
    const int other_major = numbers.first == 250 ? 251 : 250;

    FakeMachine machine(base + QStringLiteral("/machine"));
    machine.disk(QStringLiteral("sdz"), QStringLiteral("pci0/usb1/1-1"), 131072, true, other_major, 0);
    machine.partition(QStringLiteral("sdz"), QStringLiteral("sdz1"), 131000, numbers.first, numbers.second);
    machine.mounts({QStringLiteral("48 27 0:41 / %1/merged rw,relatime - overlay overlay rw,lowerdir=/no/such,"
                                   "upperdir=%2,workdir=%3")
                        .arg(base, overlay_option_folder(upper_folder), overlay_option_folder(work_folder))});
    machine.install();

    const MountStorage storage;
    QCOMPARE(storage.mounts().size(), 1);
    QCOMPARE(storage.storage_of(storage.mounts().first()),
             QList<dev_t>{makedev(unsigned(numbers.first), unsigned(numbers.second))});
}

// A live system: "/" is an overlay over a squashfs on loop96, whose backing
// file lies on the stick's partition sdq1. The walk from "/" goes through
// the loop device to the stick.
void MountStorageTest::walk_through_a_loop_device_to_the_stick()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = QFileInfo(dir.path()).canonicalFilePath();
    FakeMachine machine(base + QStringLiteral("/machine"));
    const test_support::LiveSystem live(machine, base);
    if (live.mounts.isEmpty())
        QSKIP("no file system of another device to stand for the squashfs (/dev/shm)");
    machine.mounts(live.mounts);
    machine.install();

    const MountStorage storage;
    const MountEntry* system = nullptr;
    for (const MountEntry& entry : storage.mounts())
        if (entry.mount_point == QLatin1String("/"))
            system = &entry;
    QVERIFY(system);
    QStringList reached;
    QStringList backed;
    const bool stopped = storage.walk_down(storage.storage_of(*system), [&](const MediaInfo& m, const LoopBacking* backing) {
        reached << m.name;
        if (backing)
            backed << m.name;
        return MountStorage::Walk::Below;
    });
    QVERIFY(!stopped);
    QCOMPARE(reached, (QStringList{"loop96", "sdq1"}));
    QCOMPARE(backed, QStringList{"loop96"});

    // A visit that stops ends the whole walk; one that does not go below a
    // device never reaches what stores it.
    QStringList first;
    QVERIFY(storage.walk_down(storage.storage_of(*system), [&](const MediaInfo& m, const LoopBacking*) {
        first << m.name;
        return MountStorage::Walk::Stop;
    }));
    QCOMPARE(first, QStringList{"loop96"});
    QStringList above;
    QVERIFY(!storage.walk_down(storage.storage_of(*system), [&](const MediaInfo& m, const LoopBacking*) {
        above << m.name;
        return MountStorage::Walk::NotBelow;
    }));
    QCOMPARE(above, QStringList{"loop96"});
}

QTEST_GUILESS_MAIN(MountStorageTest)
#include "test_mount_storage.moc"
