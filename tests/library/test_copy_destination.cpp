// Where a recovery's copy goes. The folder the user chose is followed like
// any path the user gives, also through links; no folder the copy makes or
// enters below it may lie on the card being recovered, whatever mount leads
// there: such a folder is refused, and nothing is written into the card.

#include "card_image_builder.h"
#include "loop_mount.h"
#include "sample_drives.h"
#include "test_support.h"

#include "engine/io/drive.h"
#include "library/lib_tidewhistle.h"
#include "library/scalls.h"
#include "library/vdir.h"
#include "library/wakeable_thread.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using test_support::LoopMount;

namespace {

// Every entry below `folder`, relative, sorted.
QStringList tree_of(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

void put_le32(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Appends an ext4 file system of `size` bytes to a card image with a
// partition table and lists it as the table's second partition: a card the
// user has also formatted a partition of, mountable through loopNp2.
QString add_ext4_partition(const QString& image, qint64 size)
{
    QTemporaryDir scratch;
    const QString part = scratch.filePath(QStringLiteral("part.ext4"));
    const QString made = test_support::make_ext4_image(part, size);
    if (!made.isEmpty())
        return made;
    QFile card(image);
    QFile ext4(part);
    if (!card.open(QIODevice::ReadWrite) || !ext4.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot open %1").arg(image);
    const qint64 start = card.size();
    QByteArray mbr = card.read(512);
    if (mbr.size() != 512 || start % 512 != 0)
        return QStringLiteral("%1 has no partition table").arg(image);
    const int entry = 446 + 16;
    mbr[entry + 4] = char(0x83);
    put_le32(mbr, entry + 8, quint32(start / 512));
    put_le32(mbr, entry + 12, quint32(size / 512));
    if (!card.seek(0) || card.write(mbr) != 512 || !card.seek(start) || card.write(ext4.readAll()) != size)
        return QStringLiteral("cannot write %1").arg(image);
    return {};
}

void sync_folder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

// Sets an environment variable until it goes.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name_, const QString& value) : name(name_), before(qgetenv(name_)), was_set(qEnvironmentVariableIsSet(name_))
    {
        qputenv(name, QFile::encodeName(value));
    }
    ~EnvironmentValue()
    {
        if (was_set)
            qputenv(name, before);
        else
            qunsetenv(name);
    }

private:
    const char* name;
    QByteArray before;
    bool was_set;
};

} // namespace

class CopyDestinationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void destination_through_links_data();
    void destination_through_links();
    void no_folder_on_the_card_data();
    void no_folder_on_the_card();
    void no_cache_on_the_card_data();
    void no_cache_on_the_card();

private:
    bool recover(const QString& image);
    bool recover(const VDrive& drive, LibTidewhistle::RecoveryOptions options);
    // Copies every recovered file into `destination` as the copy page does.
    bool copy_to(const QString& destination, bool create_folders);

    test_support::CardImageBuilder card;
    QStringList pictures;
    LibTidewhistle* lib = nullptr;
    QStringList messages;
    QList<QVariant> names;
};

void CopyDestinationTest::initTestCase()
{
    thread_timing::set_handshake_delay_for_tests(1);
    pictures = {"DCIM/100TEST/IMG_0001.JPG", "DCIM/100TEST/IMG_0002.JPG", "DCIM/100TEST/IMG_0003.JPG",
                "DCIM/100TEST/IMG_0004.JPG"};
    card.set_size(16 << 20).set_fat(16).set_mbr(2048);
    for (int i = 0; i < pictures.size(); ++i)
        card.add_jpeg(pictures[i], QSize(160, 120), i);
    card.add_file("NOTES.TXT", "a note on the card\n");
}

void CopyDestinationTest::cleanupTestCase()
{
    thread_timing::set_handshake_delay_for_tests(250);
}

void CopyDestinationTest::init()
{
    lib = new LibTidewhistle;
    messages.clear();
    names.clear();
    // Every failure is answered "go on", as Yes does: each entry is judged.
    QObject::connect(lib, &LibTidewhistle::error_handler, lib,
                     [this](const QString& message, int, const QVariant& name) {
                         messages << message;
                         names << name;
                         lib->error_handled(0);
                     });
}

void CopyDestinationTest::cleanup()
{
    delete lib;
    lib = nullptr;
}

bool CopyDestinationTest::recover(const QString& image)
{
    VDrive drive;
    return drive.load_from(image) && recover(drive, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat);
}

bool CopyDestinationTest::recover(const VDrive& drive, LibTidewhistle::RecoveryOptions options)
{
    QSignalSpy ends(lib, &LibTidewhistle::recovery_end);
    if (!lib->recover(drive, options))
        return false;
    QDeadlineTimer deadline(120000);
    while (ends.isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    lib->cancel_recovery_and_thumbnailing();
    return !ends.isEmpty() && !ends.first().first().toBool();
}

bool CopyDestinationTest::copy_to(const QString& destination, bool create_folders)
{
    QSignalSpy tree_ends(lib, &LibTidewhistle::tree_end);
    const SCalls<IDirFile> save{SCall<IDirFile>(&IDirFile::save, {destination, create_folders})};
    if (!lib->visit_tree(VDir(), save, LibTidewhistle::CheckedOnly))
        return false;
    QDeadlineTimer deadline(60000);
    while (tree_ends.isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    return !tree_ends.isEmpty();
}

void CopyDestinationTest::destination_through_links_data()
{
    QTest::addColumn<int>("links"); // between the folder given and the real one
    QTest::addColumn<bool>("create_folders");
    QTest::newRow("a link to a folder") << 1 << true;
    QTest::newRow("a link to a link to a folder") << 2 << true;
    QTest::newRow("a link to a folder, no folders made") << 1 << false;
}

// "~/Pictures" is often a link to another disk: the copy goes where it leads.
void CopyDestinationTest::destination_through_links()
{
    QFETCH(int, links);
    QFETCH(bool, create_folders);
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    QVERIFY(recover(built.path));
    QCOMPARE(lib->get_total_file_count(), pictures.size() + 1);

    QTemporaryDir home;
    const QString real = home.filePath(QStringLiteral("data/Pictures"));
    QVERIFY(QDir().mkpath(real));
    QString given = real;
    for (int i = 0; i < links; ++i) {
        const QString link = home.filePath(QStringLiteral("link%1").arg(i));
        QVERIFY(QFile::link(given, link));
        given = link;
    }
    QVERIFY(copy_to(given, create_folders));
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
    QCOMPARE(lib->saved_files.load(), pictures.size() + 1);
    QCOMPARE(lib->failed_saves.load(), 0);
    QStringList expected{"NOTES.TXT"};
    for (const QString& picture : pictures)
        expected << (create_folders ? picture : QFileInfo(picture).fileName());
    if (create_folders)
        expected << "DCIM" << "DCIM/100TEST";
    expected.sort();
    QCOMPARE(tree_of(real), expected);
    for (const QString& picture : pictures) {
        const QString copied = real + QLatin1Char('/') + (create_folders ? picture : QFileInfo(picture).fileName());
        QCOMPARE(test_support::read_all(copied), card.contents(picture));
    }
    // The links are left as they were.
    QVERIFY(QFileInfo(given).isSymLink());
    lib->close_drive();
}

void CopyDestinationTest::no_folder_on_the_card_data()
{
    QTest::addColumn<QString>("mounted"); // where the ext4 partition is mounted, below the destination
    QTest::addColumn<bool>("of_the_card"); // the card's own partition, or another image's
    QTest::addColumn<bool>("create_folders");
    QTest::newRow("a sub-folder is a mount of the card") << "DCIM" << true << true;
    QTest::newRow("the destination is a mount of the card") << "" << true << true;
    QTest::newRow("the destination is a mount of the card, no folders made") << "" << true << false;
    QTest::newRow("a sub-folder is a mount of another image") << "DCIM" << false << true;
}

void CopyDestinationTest::no_folder_on_the_card()
{
    QFETCH(QString, mounted);
    QFETCH(bool, of_the_card);
    QFETCH(bool, create_folders);
    QTemporaryDir work;
    const QString image = work.filePath(QStringLiteral("card.img"));
    const auto built = card.build(image);
    QVERIFY2(built.ok(), qPrintable(built.error));
    const QString added = add_ext4_partition(image, 8 << 20);
    if (!added.isEmpty())
        QSKIP(qPrintable(added));
    const QString other = work.filePath(QStringLiteral("other.img"));
    if (!of_the_card) {
        const QString made = test_support::make_ext4_image(other, 8 << 20);
        if (!made.isEmpty())
            QSKIP(qPrintable(made));
    }

    const QString destination = work.filePath(QStringLiteral("Pictures"));
    const QString mount_point = mounted.isEmpty() ? destination : destination + QLatin1Char('/') + mounted;
    QVERIFY(QDir().mkpath(mount_point));
    LoopMount mount(of_the_card ? image : other, mount_point,
                    of_the_card ? LoopMount::Layout::Partitioned : LoopMount::Layout::Whole,
                    QStringLiteral("ext4"), 2);
    if (!mount.mounted())
        QSKIP(qPrintable(mount.skip_reason()));
    const QStringList before = tree_of(mount_point);

    QVERIFY(recover(image));
    QCOMPARE(lib->get_total_file_count(), pictures.size() + 1);
    QVERIFY(copy_to(destination, create_folders));
    sync_folder(mount_point);

    if (!of_the_card) {
        // Another disk's file system is an ordinary destination.
        QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('\n'))));
        QCOMPARE(lib->saved_files.load(), pictures.size() + 1);
        for (const QString& picture : pictures)
            QCOMPARE(test_support::read_all(destination + QLatin1Char('/') + picture), card.contents(picture));
        lib->close_drive();
        return;
    }
    // Nothing went into the card's file system...
    QCOMPARE(tree_of(mount_point), before);
    // ...every file that would have is counted as not copied, and the user
    // is told why (asked once: reports in a row get the same answer).
    QCOMPARE(lib->failed_saves.load(), mounted.isEmpty() ? pictures.size() + 1 : pictures.size());
    QCOMPARE(lib->saved_files.load(), mounted.isEmpty() ? 0 : 1);
    QVERIFY(!messages.isEmpty());
    for (const QString& message : messages)
        QCOMPARE(message, QStringLiteral("This folder is inside the card image being recovered, so nothing is "
                                         "copied into it."));
    if (create_folders)
        QCOMPARE(names.first().toString(), QStringLiteral("DCIM"));
    if (!mounted.isEmpty())
        QCOMPARE(test_support::read_all(destination + QStringLiteral("/NOTES.TXT")),
                 QByteArray("a note on the card\n"));
    lib->close_drive();
}

void CopyDestinationTest::no_cache_on_the_card_data()
{
    QTest::addColumn<QString>("type");   // of the partition mounted
    QTest::addColumn<int>("partition");
    QTest::newRow("the card's own FAT partition") << "vfat" << 1;
    QTest::newRow("another partition of the card") << "ext4" << 2;
}

// XDG_CACHE_HOME inside a mount of the card being recovered (a card, not an
// image: images are not cached): the recovery caches the card in our
// temporary folder and creates nothing on the card.
void CopyDestinationTest::no_cache_on_the_card()
{
    QFETCH(QString, type);
    QFETCH(int, partition);
    QTemporaryDir work;
    const QString image = work.filePath(QStringLiteral("card.img"));
    const auto built = card.build(image);
    QVERIFY2(built.ok(), qPrintable(built.error));
    if (partition == 2) {
        const QString added = add_ext4_partition(image, 8 << 20);
        if (!added.isEmpty())
            QSKIP(qPrintable(added));
    }
    const QString mount_point = work.filePath(QStringLiteral("mnt"));
    const QString runtime = work.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkpath(mount_point));
    QVERIFY(QDir().mkpath(runtime));
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    LoopMount mount(image, mount_point, LoopMount::Layout::Partitioned, type, partition);
    if (!mount.mounted())
        QSKIP(qPrintable(mount.skip_reason()));
    const QStringList before = tree_of(mount_point);
    const EnvironmentValue cache_home("XDG_CACHE_HOME", mount_point + QStringLiteral("/.cache"));
    const EnvironmentValue runtime_dir("XDG_RUNTIME_DIR", runtime);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The cache folder .* is on the card being read")));

    const VDrive drive = test_support::make_drive(mount.loop_device().mid(5), VDrive::PhysicalDrive, true, {}, {},
                                    QFileInfo(image).size());
    QVERIFY(recover(drive, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat | LibTidewhistle::CacheInput));
    QCOMPARE(lib->get_total_file_count(), pictures.size() + 1);
    sync_folder(mount_point);
    QCOMPARE(tree_of(mount_point), before);
    const QString cache = runtime + QStringLiteral("/tidewhistle/photocache.tmp");
    QVERIFY(QFileInfo::exists(cache));
    lib->close_drive();
    QTRY_VERIFY(!QFileInfo::exists(cache));
}

QTEST_GUILESS_MAIN(CopyDestinationTest)
#include "test_copy_destination.moc"
