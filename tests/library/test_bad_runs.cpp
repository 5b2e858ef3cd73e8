// A run of unreadable sectors on the card, read by every road the data takes
// out: a copy along the FAT chain, a contiguous copy, the whole recovery of a
// quick-formatted card, and a backup into a card image. Every readable byte
// outside the run comes back, the run reads as zeros, exactly its sectors are
// counted, and no copy holding them passes for a clean one. And failing cards
// whose unreadable sectors lie where the recovery judges a file or a folder:
// every file is still recovered, copied and counted.

#include "../engine/recovery_fixture.h"
#include "card_faults.h"

#include "engine/io/card_image.h"
#include "engine/fat/cluster_geometry.h"
#include "engine/io/device_io.h"
#include "engine/io/drive.h"
#include "engine/output/file_copier.h"
#include "engine/io/raw_io.h"
#include "library/image_thread.h"
#include "library/lib_tidewhistle.h"
#include "library/scalls.h"
#include "library/vdir.h"
#include "library/wakeable_thread.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

using namespace fat_fixture;
using namespace recovery_fixture;

namespace {

constexpr int cluster_sectors = 4;

// Sectors [first, first + count) of one file cannot be read, whichever
// descriptor reads it: a read that reaches the run brings the sectors before
// it, a read that starts on it fails.
class BadRun {
public:
    BadRun(const QString& path, std::int64_t first, std::int64_t count) : first_(first), end_(first + count)
    {
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        inode_ = info.st_ino;
        RawIoHooks hooks;
        hooks.pread = [this](int fd, void* buf, size_t len, std::int64_t offset) -> ssize_t {
            struct stat info {};
            if (::fstat(fd, &info) == 0 && info.st_ino == inode_) {
                const std::int64_t sector = offset / 512;
                if (sector >= first_ && sector < end_) {
                    errno = EIO;
                    return -1;
                }
                if (offset < first_ * 512 && offset + static_cast<std::int64_t>(len) > first_ * 512)
                    len = static_cast<size_t>(first_ * 512 - offset);
            }
            return ::pread(fd, buf, len, offset);
        };
        set_raw_io_hooks(hooks);
    }
    ~BadRun() { set_raw_io_hooks({}); }

private:
    ino_t inode_ = 0;
    std::int64_t first_;
    std::int64_t end_;
};

QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// `bytes` as they lie at card offset `at`, the run's sectors zeroed.
QByteArray with_run_zeroed(QByteArray bytes, std::int64_t at, std::int64_t first, std::int64_t count)
{
    for (std::int64_t sector = first; sector < first + count; ++sector) {
        const std::int64_t from = std::max<std::int64_t>(sector * 512 - at, 0);
        const std::int64_t to = std::min<std::int64_t>((sector + 1) * 512 - at, bytes.size());
        if (from < to)
            bytes.replace(from, to - from, QByteArray(to - from, '\0'));
    }
    return bytes;
}

// Where the unreadable sectors of a failing card lie.
enum class Fault {
    FirstSector,        // a picture's first sector
    FirstCluster,       // its whole first cluster
    FirstAndLastSector, // its first and its last sector
    FolderSector,       // a sector of its folder's entries
    FolderFirstSector,  // the folder's first sector, with its dot entries
};

// Every file below `folder`, by its path relative to it.
QHash<QString, QByteArray> files_under(const QString& folder)
{
    QHash<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), read_all(path));
    }
    return files;
}

const dir_t* file_of_size(const dir_t& top, std::uint32_t size)
{
    for (const FoundFile& f : all_files(top))
        if (f.node->size() == size)
            return f.node;
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class BadRunsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void every_readable_byte_comes_back_data();
    void every_readable_byte_comes_back();
    void failing_cards_keep_every_file_data();
    void failing_cards_keep_every_file();

private:
    // A FAT16 card holding the picture, formatted again when asked; its
    // path, or empty when it could not be made.
    QString build_card(test_support::CardImageBuilder& card, bool formatted);
    void copy_of_a_live_file(const QString& how, int run, bool inside);
    void recovery_of_a_formatted_card(int run, bool inside);
    void backup(int run, bool inside);

    QTemporaryDir dir;
    QByteArray picture;
};

void BadRunsTest::initTestCase()
{
    thread_timing::set_handshake_delay_for_tests(1);
    picture = noisy_picture(5);
    QVERIFY(picture.size() > 2 * 1024 * 1024);
}

void BadRunsTest::cleanupTestCase()
{
    thread_timing::set_handshake_delay_for_tests(250);
}

void BadRunsTest::init()
{
    set_quick_options();
    clear_recovery_hooks();
}

void BadRunsTest::cleanup()
{
    set_raw_io_hooks({});
    clear_recovery_hooks();
    reset_volume();
}

void BadRunsTest::every_readable_byte_comes_back_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("run");
    QTest::addColumn<bool>("inside"); // inside a read request, or at its start
    for (const char* how : {"chain copy", "contiguous copy", "formatted card", "backup"})
        for (const int run : {1, 16, 17, 20, 200, 2000})
            for (const bool inside : {false, true})
                QTest::addRow("%s, %d bad %s", how, run, inside ? "inside a read" : "at a read's start")
                    << QString::fromLatin1(how) << run << inside;
}

void BadRunsTest::every_readable_byte_comes_back()
{
    QFETCH(QString, how);
    QFETCH(int, run);
    QFETCH(bool, inside);
    if (how == QLatin1String("backup"))
        backup(run, inside);
    else if (how == QLatin1String("formatted card"))
        recovery_of_a_formatted_card(run, inside);
    else
        copy_of_a_live_file(how, run, inside);
}

// The run's first sector: 256 KB into the file, on a 256 KB boundary of the
// card (where a window, a backup chunk or a copy block starts) or 10 sectors
// past it.
static std::int64_t run_start(std::int64_t file_offset, bool inside)
{
    const std::int64_t boundary = (file_offset + 262144 + 262143) / 262144 * 262144;
    return boundary / 512 + (inside ? 10 : 0);
}

QString BadRunsTest::build_card(test_support::CardImageBuilder& card, bool formatted)
{
    card.set_size(24 << 20).set_fat(16).set_sectors_per_cluster(cluster_sectors);
    card.add_file(QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), picture);
    const auto built = card.build();
    if (!built.ok()) {
        qWarning("%s", qPrintable(built.error));
        return {};
    }
    if (formatted && !quick_format(built.path, 16, cluster_sectors))
        return {};
    return built.path;
}

void BadRunsTest::copy_of_a_live_file(const QString& how, int run, bool inside)
{
    EndCountingSink sink;
    test_support::CardImageBuilder card;
    const QString image = build_card(card, false);
    QVERIFY(!image.isEmpty());
    InputImage opened(image);
    QVERIFY(opened.ok());
    run_recovery(image);
    const dir_t* node = file_of_size(root, static_cast<std::uint32_t>(picture.size()));
    QVERIFY(node);
    QVERIFY(node_bytes(node) == picture);

    // The card goes bad after the analysis.
    const std::int64_t at = calc_cluster_pos(node->fat());
    const std::int64_t first = run_start(at, inside);
    BadRun bad(image, first, run);
    reset_read_state();
    const int copy = how == QLatin1String("chain copy") ? node->fat_copy : -1;
    QVERIFY(copy != -1 || how != QLatin1String("chain copy"));
    const QString target = dir.filePath(QStringLiteral("copy.jpg"));
    std::int64_t unreadable = -1;
    QVERIFY(copy_file(node->size(), node->fat(), copy, node->shift, QFile::encodeName(target).constData(), false,
                      &unreadable));
    QCOMPARE(unreadable, std::int64_t(run));
    QCOMPARE(nerrors, run);
    QVERIFY(read_all(target) == with_run_zeroed(picture, at, first, run));
}

void BadRunsTest::recovery_of_a_formatted_card(int run, bool inside)
{
    EndCountingSink sink;
    test_support::CardImageBuilder card;
    const QString image = build_card(card, true);
    QVERIFY(!image.isEmpty());
    InputImage opened(image);
    QVERIFY(opened.ok());
    // Where the picture lies: a first look while the card still reads.
    run_recovery(image);
    const dir_t* clean = file_of_size(root, static_cast<std::uint32_t>(picture.size()));
    QVERIFY(clean);
    const std::int64_t at = calc_cluster_pos(clean->fat());
    reset_volume();

    const std::int64_t first = run_start(at, inside);
    BadRun bad(image, first, run);
    run_recovery(image);
    QCOMPARE(sink.ends, 2);
    const dir_t* node = file_of_size(root, static_cast<std::uint32_t>(picture.size()));
    QVERIFY2(node, "the picture is not back at its size");
    QCOMPARE(calc_cluster_pos(node->fat()), at);
    QCOMPARE(nerrors, run);
    const QString target = dir.filePath(QStringLiteral("recovered.jpg"));
    std::int64_t unreadable = -1;
    QVERIFY(copy_file(node->size(), node->fat(), node->fat_copy, node->shift, QFile::encodeName(target).constData(),
                      false, &unreadable));
    QCOMPARE(unreadable, std::int64_t(run));
    QVERIFY(read_all(target) == with_run_zeroed(picture, at, first, run));
}

void BadRunsTest::backup(int run, bool inside)
{
    QByteArray card(4 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < card.size(); ++i)
        card[i] = static_cast<char>((i * 7 + i / 512 * 13) & 0xFF);
    const QString source = dir.filePath(QStringLiteral("card.img"));
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(card), card.size());
    }
    const std::int64_t first = run_start(0, inside);
    BadRun bad(source, first, run);

    LibTidewhistle lib;
    QObject::connect(&lib, &LibTidewhistle::error_handler, &lib,
                     [&lib](const QString&, int, const QVariant&) { lib.error_handled(0); });
    bool ended = false;
    QObject::connect(&lib, &LibTidewhistle::drive_end, &lib, [&ended](bool) { ended = true; });
    VDrive drive;
    QVERIFY(drive.load_from(source));
    ImageThread thread;
    const QString target = dir.filePath(QStringLiteral("backup.cib"));
    thread.set_file_name(target);
    QVERIFY(thread.visit(drive, false, 0, -1));
    QTRY_VERIFY_WITH_TIMEOUT(ended && thread.isFinished(), 120000);

    const QByteArray copy = read_all(target);
    QCOMPARE(copy.size(), CIB_HEADER_SIZE + card.size() + CIB_TRAILER_SIZE);
    cib_t header;
    std::memcpy(&header, copy.constData(), sizeof header);
    QVERIFY(header.is_valid());
    QCOMPARE(int(header.read_errors), run);
    QVERIFY(copy.mid(CIB_HEADER_SIZE, card.size()) == with_run_zeroed(card, 0, first, run));
}

void BadRunsTest::failing_cards_keep_every_file_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("a picture's first sector unreadable") << Fault::FirstSector;
    QTest::newRow("a picture's first cluster unreadable") << Fault::FirstCluster;
    QTest::newRow("a picture's first and last sector unreadable") << Fault::FirstAndLastSector;
    QTest::newRow("a sector of a folder's entries unreadable") << Fault::FolderSector;
    QTest::newRow("a folder's first sector unreadable") << Fault::FolderFirstSector;
}

// A card of 24 pictures under long names, three entries each, in a folder
// of two clusters. Recovered and copied as the quick recovery does, every
// picture is in the copy (with zeros in place of its unreadable sectors), and
// the library counts what the final page shows: the files found, the files
// copied whole and with zeros, and the unreadable sectors.
void BadRunsTest::failing_cards_keep_every_file()
{
    QFETCH(Fault, fault);
    test_support::CardImageBuilder card;
    card.set_size(16 << 20).set_fat(16).set_sectors_per_cluster(cluster_sectors);
    const QString folder = QStringLiteral("DCIM/100TEST");
    QStringList paths;
    for (int i = 1; i <= 24; ++i) {
        paths << QStringLiteral("%1/Holiday %2.jpg").arg(folder).arg(i, 2, 10, QLatin1Char('0'));
        card.add_jpeg(paths.last(), QSize(320, 240), i);
    }
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    const QString image = built.path;
    const QByteArray bytes = read_all(image);
    const Geometry g = minfo(image, 0);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    const qint64 cluster_bytes = g.cluster_sectors * 512;
    const qint64 data = (g.reserved + g.fats * g.sectors_per_fat) * 512 + g.root_slots * 32;

    test_support::CardFaults faults;
    faults.path = QFile::encodeName(image);
    // The pictures whose entries can all be read, and each picture's bytes
    // as the copy holds them.
    QSet<QString> named(paths.cbegin(), paths.cend());
    QHash<QString, QByteArray> expected;
    for (const QString& path : paths)
        expected.insert(path, card.contents(path));
    const QString picked = paths[18];
    const qint64 at = bytes.indexOf(expected[picked]);
    QVERIFY(at > data && (at - data) % cluster_bytes == 0);
    const qint64 last = (at + expected[picked].size() - 1) / 512;
    switch (fault) {
    case Fault::FirstSector:
        faults.bad_sectors << at / 512;
        break;
    case Fault::FirstCluster:
        for (int k = 0; k < cluster_sectors; ++k)
            faults.bad_sectors << at / 512 + k;
        break;
    case Fault::FirstAndLastSector:
        faults.bad_sectors << at / 512 << last;
        break;
    case Fault::FolderSector:
    case Fault::FolderFirstSector: {
        QString error;
        const QList<qint64> clusters = mshowfat(image, 0, folder, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(clusters.size() >= 2);
        const qint64 bad = (data + (clusters[0] - 2) * cluster_bytes) / 512 + (fault == Fault::FolderSector ? 1 : 0);
        faults.bad_sectors << bad;
        // The folder's entries in order: each picture's long-name pieces and
        // then its short entry, after the dot entries.
        int picture = 0;
        bool piece_lost = false;
        for (const qint64 cluster : clusters) {
            const qint64 offset = data + (cluster - 2) * cluster_bytes;
            for (qint64 e = offset; e < offset + cluster_bytes && picture < paths.size(); e += 32) {
                const char first = bytes.at(e);
                const char attributes = bytes.at(e + 11);
                if (first == 0 || first == '.')
                    continue;
                piece_lost = piece_lost || e / 512 == bad;
                if (attributes == 0x0F)
                    continue;
                if (piece_lost)
                    named.remove(paths[picture]);
                ++picture;
                piece_lost = false;
            }
        }
        QCOMPARE(picture, paths.size());
        QVERIFY(!named.isEmpty() && named.size() < paths.size());
        break;
    }
    }
    qint64 zeroed_sectors = 0;
    for (const qint64 sector : std::as_const(faults.bad_sectors))
        if (sector >= at / 512 && sector <= last) {
            const qint64 from = sector * 512 - at;
            const qint64 n = std::min<qint64>(512, expected[picked].size() - from);
            expected[picked].replace(from, n, QByteArray(n, '\0'));
            ++zeroed_sectors;
        }
    faults.install();

    // Unreadable sectors are read past; each copy with zeros goes on.
    LibTidewhistle lib;
    QObject::connect(&lib, &LibTidewhistle::error_handler, &lib,
                     [&lib](const QString&, int code, const QVariant&) { lib.error_handled(code == -14 ? 0 : code); });
    VDrive drive;
    QVERIFY(drive.load_from(image));
    QSignalSpy recovered(&lib, &LibTidewhistle::recovery_end);
    QVERIFY(lib.recover(drive, LibTidewhistle::AutoSize | LibTidewhistle::CacheInput | LibTidewhistle::FastRead |
                                   LibTidewhistle::RecoverFat | LibTidewhistle::TruncateUniform));
    QTRY_VERIFY_WITH_TIMEOUT(!recovered.isEmpty(), 120000);
    QCOMPARE(recovered.first().first().toBool(), false);
    QCOMPARE(lib.get_total_file_count(), int(paths.size()));

    QTemporaryDir destination;
    QSignalSpy copied(&lib, &LibTidewhistle::tree_end);
    const SCalls<IDirFile> save{SCall<IDirFile>(&IDirFile::save, {destination.path(), true})};
    QVERIFY(lib.visit_tree(VDir(), save, LibTidewhistle::CheckedOnly));
    QTRY_VERIFY_WITH_TIMEOUT(!copied.isEmpty(), 120000);
    QCOMPARE(lib.failed_saves.load(), 0);
    QCOMPARE(lib.saved_files.load() + lib.zeroed_files.load(), int(paths.size()));
    QCOMPARE(lib.zeroed_files.load(), zeroed_sectors > 0 ? 1 : 0);
    QCOMPARE(lib.zeroed_sectors.load(), zeroed_sectors);

    // A picture whose entries could not all be read comes back by its data,
    // under another name, up to the end of its last cluster.
    const QHash<QString, QByteArray> copies = files_under(destination.path());
    QCOMPARE(copies.size(), int(paths.size()));
    for (const QString& path : paths) {
        if (named.contains(path)) {
            QVERIFY2(copies.value(path) == expected[path], qPrintable(path));
            continue;
        }
        const bool found = std::any_of(copies.cbegin(), copies.cend(), [&](const QByteArray& copy) {
            return copy.startsWith(expected[path]) && copy.size() < expected[path].size() + cluster_bytes;
        });
        QVERIFY2(found, qPrintable(path + QStringLiteral(" is not in the copy")));
    }
}

QTEST_MAIN(BadRunsTest)
#include "test_bad_runs.moc"
