// Cards whose partitions a camera did not make: two FAT volumes of other
// types and cluster sizes on one card, a partition without the boot flag past
// the card's first tenth, a partition table that is gone. Every live file
// comes back byte for byte under its folder and name (in its volume's own
// folder where the card holds several), every deleted one by its name, and
// a picture past every volume from the card's clusters.

#include "recovery_fixture.h"
#include "partitioned_disk.h"
#include "test_support.h"

#include "engine/output/file_copier.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace fat_fixture;
using namespace recovery_fixture;

namespace {

constexpr qint64 MB = 1 << 20;

// One partition of a row: its FAT type and cluster size, its size (0: up to
// the next one, or the card's end less `tail`).
struct PartitionRow {
    int fat;
    int cluster_sectors;
    qint64 size = 0;
};

struct VolumeRow {
    qint64 disk;
    qint64 first_sector; // where partition 1 starts
    bool active;         // its status 0x80, else 0
    bool table_zeroed;   // sector 0 zeroed after the card was made
    std::vector<PartitionRow> partitions;
    qint64 tail = 0;     // bytes past the last partition
};

// What one volume holds: live files by path, and deleted ones.
struct VolumeFiles {
    QStringList live;
    QStringList deleted;
};

const VolumeFiles first_files = {
    {"DCIM/100TEST/IMG_0001.JPG", "DCIM/100TEST/IMG_0002.JPG", "NOTES.TXT"},
    {"DCIM/100TEST/IMG_0003.JPG"},
};
const VolumeFiles second_files = {
    {"DCIM/200TEST/IMG_0201.JPG", "DCIM/200TEST/IMG_0202.JPG", "DOCS/REPORT.PDF"},
    {"DCIM/200TEST/IMG_0203.JPG"},
};

// A small picture (or other bytes) at each path; the deleted ones deleted
// last, so that nothing is written over them.
void fill(test_support::CardImageBuilder& card, const VolumeFiles& files, int seed)
{
    for (const QString& path : files.live + files.deleted) {
        if (path.endsWith(QLatin1String(".JPG")))
            card.add_file(path, picture(seed, QSize(320 + 16 * seed, 240)));
        else
            card.add_file(path, test_support::random_bytes(20000 + 500 * seed, seed));
        ++seed;
    }
    for (const QString& path : files.deleted)
        card.delete_file(path);
}

// The file under `top` at `path`, null when there is none; fails the test
// when there are several.
const dir_t* file_at(const std::vector<FoundFile>& files, const QString& path)
{
    const dir_t* found = nullptr;
    for (const FoundFile& f : files) {
        if (f.path != path)
            continue;
        if (found)
            qWarning("%s recovered twice", qPrintable(path));
        found = f.node;
    }
    return found;
}

QString paths_of(const std::vector<FoundFile>& files)
{
    QStringList paths;
    for (const FoundFile& f : files)
        paths << f.path;
    return paths.join(QStringLiteral(", "));
}

} // namespace

Q_DECLARE_METATYPE(VolumeRow)

// Keeps each progress report with the number of texts said before it; asks
// for a stop once `stop_at` is said.
class ProgressSink : public EndCountingSink {
public:
    void engine_progress(int percent) override { progress.append({int(messages.size()), percent}); }
    void engine_msg(const QString& text) override
    {
        EndCountingSink::engine_msg(text);
        if (!stop_at.isEmpty() && text == stop_at)
            stop = true;
    }
    QList<QPair<int, int>> progress;
    QString stop_at;
};

class CardVolumesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void every_volume_keeps_its_names_data();
    void every_volume_keeps_its_names();
    void first_volume_fragmented_file_is_copied_byte_for_byte_data();
    void first_volume_fragmented_file_is_copied_byte_for_byte();
    void a_label_of_dots_only_names_no_folder_data();
    void a_label_of_dots_only_names_no_folder();
    void a_stopped_recovery_leaves_the_whole_bar();

private:
    std::unique_ptr<ProgressSink> sink;
    QTemporaryDir work;
};

void CardVolumesTest::init()
{
    sink = std::make_unique<ProgressSink>();
    set_quick_options();
    clear_recovery_hooks();
}

void CardVolumesTest::cleanup()
{
    clear_recovery_hooks();
    reset_volume();
    sink.reset();
}

void CardVolumesTest::every_volume_keeps_its_names_data()
{
    QTest::addColumn<VolumeRow>("row");
    // Two volumes of other types and cluster sizes (mtools writes FAT32
    // files only from 65,525 clusters on) and 1 MB left over past them.
    const auto two_volumes = [](qint64 disk, qint64 start) {
        if (disk == 16 * MB)
            return std::vector<PartitionRow>{{12, 4, (disk - start * 512 - 2 * MB) / 2 / MB * MB}, {16, 1}};
        if (disk == 32 * MB)
            return std::vector<PartitionRow>{{12, 8, (disk - start * 512 - 2 * MB) / 2 / MB * MB}, {16, 2}};
        return std::vector<PartitionRow>{{16, 4, disk - start * 512 - MB - 35 * MB}, {32, 1}};
    };
    for (const qint64 disk : {16 * MB, 32 * MB, 64 * MB})
        for (const qint64 start : {2048, 4096, 8192})
            for (const bool active : {false, true})
                QTest::addRow("two volumes, %lld MB, partition 1 at %lld, status %s", disk / MB, start, active ? "0x80" : "0")
                    << VolumeRow{disk, start, active, false, two_volumes(disk, start), MB};
    for (const qint64 disk : {16 * MB, 32 * MB, 64 * MB})
        QTest::addRow("two volumes, %lld MB, partition 1 at 4096, table zeroed", disk / MB)
            << VolumeRow{disk, 4096, false, true, two_volumes(disk, 4096), MB};
    // The layout of the card the trials met: FAT16 of 8 KB clusters, 400 MB
    // from sector 8,192, FAT32 of 4 KB clusters from sector 827,392.
    QTest::newRow("two volumes, 1 GB, FAT16 and FAT32")
        << VolumeRow{1024 * MB, 8192, false, false, {{16, 16, 400 * MB}, {32, 8}}, MB};
    // One volume past the card's first tenth, status 0 as partitioning
    // tools leave it.
    QTest::newRow("one volume, 16 MB, at 4096, status 0") << VolumeRow{16 * MB, 4096, false, false, {{12, 0}}};
    QTest::newRow("one volume, 16 MB, at 8192, status 0") << VolumeRow{16 * MB, 8192, false, false, {{12, 0}}};
    QTest::newRow("one volume, 32 MB, at 8192, status 0") << VolumeRow{32 * MB, 8192, false, false, {{12, 16}}};
    QTest::newRow("one volume, 64 MB, at 8192, status 0") << VolumeRow{64 * MB, 8192, false, false, {{16, 0}}};
    QTest::newRow("one volume, 16 MB, at 8192, status 0x80") << VolumeRow{16 * MB, 8192, true, false, {{12, 0}}};
    QTest::newRow("one volume, 16 MB, at 4096, table zeroed") << VolumeRow{16 * MB, 4096, false, true, {{12, 0}}};
    QTest::newRow("one volume, 32 MB, at 8192, table zeroed") << VolumeRow{32 * MB, 8192, false, true, {{12, 16}}};
}

void CardVolumesTest::every_volume_keeps_its_names()
{
    QFETCH(VolumeRow, row);
    const bool several = row.partitions.size() > 1;
    test_support::CardImageBuilder first;
    test_support::CardImageBuilder second;
    const std::vector<test_support::CardImageBuilder*> cards{&first, &second};
    std::vector<test_support::DiskPartition> partitions;
    qint64 sector = row.first_sector;
    for (std::size_t i = 0; i < row.partitions.size(); ++i) {
        const PartitionRow& p = row.partitions[i];
        const qint64 size = p.size > 0 ? p.size : row.disk - row.tail - sector * 512;
        cards[i]->set_size(size).set_fat(p.fat).set_sectors_per_cluster(p.cluster_sectors);
        const int type = p.fat == 12 ? 0x01 : p.fat == 16 ? 0x06 : 0x0C;
        partitions.push_back({sector, cards[i], type, i == 0 && row.active});
        sector += size / 512;
    }
    first.set_label(QStringLiteral("CAMERA"));
    fill(first, first_files, 1);
    fill(second, second_files, 11);
    const QString image = work.filePath(QStringLiteral("card.img"));
    const auto removed = qScopeGuard([&] { QFile::remove(image); });
    const QString error = test_support::build_partitioned_disk(image, row.disk, partitions);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A picture in the space past every volume.
    const QByteArray past_volumes = picture(77, QSize(200, 150));
    if (row.tail > 0)
        QVERIFY(patch(image, row.disk - row.tail + 4096, past_volumes));
    if (row.table_zeroed)
        QVERIFY(patch(image, 0, QByteArray(512, '\0')));

    InputImage opened(image);
    QVERIFY(opened.ok());
    run_recovery(image);
    QCOMPARE(sink->ends, 1);
    QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));

    // One folder per volume where there are two; the tree as it always was
    // where there is one.
    const std::vector<const VolumeFiles*> contents{&first_files, &second_files};
    std::vector<const dir_t*> tops{&root};
    if (several) {
        const std::vector<dir_t*> kids = root.children();
        QStringList names;
        for (const dir_t* kid : kids)
            names << QString::fromStdString(kid->lfn());
        QCOMPARE(names, QStringList({"CAMERA", "Volume 2"}));
        tops = {kids[0], kids[1]};
    }
    std::vector<std::vector<FoundFile>> volume_files;
    for (const dir_t* top : tops) {
        volume_files.push_back(all_files(*top));
        // Each volume's files found by their data are shown as such.
        for (const dir_t* kid : top->children())
            if (kid->lfn() == "FOUND")
                QVERIFY(is_recovery_dir(kid));
    }
    for (std::size_t v = 0; v < tops.size(); ++v) {
        const std::vector<FoundFile>& files = volume_files[v];
        for (const QString& path : contents[v]->live) {
            const dir_t* node = file_at(files, path);
            QVERIFY2(node, qPrintable(QStringLiteral("volume %1: %2 not recovered; recovered: %3").arg(v + 1).arg(path, paths_of(files))));
            QVERIFY2(node_bytes(node) == cards[v]->contents(path), qPrintable(QStringLiteral("%1 recovered with other bytes").arg(path)));
        }
        for (const QString& path : contents[v]->deleted) {
            const QString name = path.section(QLatin1Char('/'), -1);
            const auto it = std::find_if(files.begin(), files.end(), [&](const FoundFile& f) { return f.path.endsWith(name); });
            QVERIFY2(it != files.end(), qPrintable(QStringLiteral("volume %1: deleted %2 not recovered by name; recovered: %3").arg(v + 1).arg(name, paths_of(files))));
            QVERIFY2(node_bytes(it->node) == cards[v]->contents(path), qPrintable(QStringLiteral("deleted %1 recovered with other bytes").arg(path)));
        }
        // The other volume's files are not found again in this one's clusters.
        for (std::size_t other = 0; other < tops.size(); ++other) {
            if (other == v)
                continue;
            for (const QString& path : contents[other]->live) {
                const QByteArray bytes = cards[other]->contents(path);
                const bool again = std::any_of(files.begin(), files.end(), [&](const FoundFile& f) { return node_bytes(f.node) == bytes; });
                QVERIFY2(!again, qPrintable(QStringLiteral("%1 of volume %2 also recovered in volume %3").arg(path).arg(other + 1).arg(v + 1)));
            }
        }
    }
    // One bar for the whole card: the next volume goes on from where the
    // first left it, and the bar ends full.
    if (several) {
        const qsizetype next = sink->messages.indexOf(QStringLiteral("Recovering the files of the card's next volume..."));
        QVERIFY(next >= 0);
        int first_volume = 0;
        int later_volumes = 100;
        for (const auto& [said, percent] : sink->progress) {
            if (said > next)
                later_volumes = std::min(later_volumes, percent);
            else
                first_volume = std::max(first_volume, percent);
        }
        QVERIFY2(later_volumes >= first_volume,
                 qPrintable(QStringLiteral("back from %1 % to %2 %").arg(first_volume).arg(later_volumes)));
        QVERIFY(first_volume > 0);
        QCOMPARE(sink->progress.last().second, 100);
    }
    if (row.tail > 0) {
        const std::vector<FoundFile> all = all_files(root);
        const bool found = std::any_of(all.begin(), all.end(), [&](const FoundFile& f) { return node_bytes(f.node) == past_volumes; });
        QVERIFY2(found, "the picture past every volume was not recovered");
    }
}

void CardVolumesTest::first_volume_fragmented_file_is_copied_byte_for_byte_data()
{
    QTest::addColumn<int>("first_fat");
    QTest::addColumn<int>("second_fat");
    QTest::newRow("FAT16 then FAT32") << 16 << 32;
    QTest::newRow("FAT12 then FAT16") << 12 << 16;
}

// The first volume's files are read from the runs kept of their chains once
// the second volume is analysed: a file in three pieces (a hole another file
// left, then past the file after it) is read and copied byte for byte.
void CardVolumesTest::first_volume_fragmented_file_is_copied_byte_for_byte()
{
    QFETCH(int, first_fat);
    QFETCH(int, second_fat);
    const qint64 disk = 64 * MB;
    const qint64 first_size = first_fat == 12 ? 6 * MB : 24 * MB;
    test_support::CardImageBuilder first;
    test_support::CardImageBuilder second;
    first.set_size(first_size).set_fat(first_fat).set_sectors_per_cluster(4);
    second.set_size(disk - MB - 2048 * 512 - first_size).set_fat(second_fat).set_sectors_per_cluster(second_fat == 32 ? 1 : 4);
    // Holes of 3 and 2 clusters, each between kept files: the file written
    // last fills both and goes on after them.
    first.add_file(QStringLiteral("HOLE1.BIN"), test_support::random_bytes(3 * 2048, 1));
    first.add_file(QStringLiteral("KEEP1.BIN"), test_support::random_bytes(2 * 2048 + 100, 2));
    first.add_file(QStringLiteral("HOLE2.BIN"), test_support::random_bytes(2 * 2048, 3));
    first.add_file(QStringLiteral("KEEP2.BIN"), test_support::random_bytes(2048 + 7, 4));
    first.delete_file(QStringLiteral("HOLE1.BIN"));
    first.delete_file(QStringLiteral("HOLE2.BIN"));
    const QString path = QStringLiteral("PIECES.BIN");
    first.add_file(path, test_support::random_bytes(9 * 2048 + 333, 5));
    second.add_file(QStringLiteral("OTHER.BIN"), test_support::random_bytes(30000, 6));
    const QString image = work.filePath(QStringLiteral("card.img"));
    const auto removed = qScopeGuard([&] { QFile::remove(image); });
    const QString error = test_support::build_partitioned_disk(
        image, disk, {{2048, &first, first_fat == 12 ? 0x01 : 0x06, true}, {2048 + first_size / 512, &second, second_fat == 32 ? 0x0C : 0x06, false}});
    QVERIFY2(error.isEmpty(), qPrintable(error));

    InputImage opened(image);
    QVERIFY(opened.ok());
    run_recovery(image);
    QCOMPARE(sink->ends, 1);
    const std::vector<dir_t*> tops = root.children();
    QCOMPARE(tops.size(), std::size_t(2));
    const std::vector<FoundFile> files = all_files(*tops[0]);
    const dir_t* node = file_at(files, path);
    QVERIFY2(node, qPrintable(paths_of(files)));
    QCOMPARE(held_volume(), 1);
    const QByteArray expected = first.contents(path);
    QVERIFY(node_bytes(node) == expected);
    for (const bool through_memory : {false, true}) {
        const QString target = work.filePath(through_memory ? QStringLiteral("memory.bin") : QStringLiteral("stream.bin"));
        const file_place place(*node);
        QCOMPARE(place.fat_copy, FAT_COPY_RUNS);
        std::int64_t unreadable = 0;
        QVERIFY(copy_file(node->size(), place.first, place.fat_copy, place.shift, QFile::encodeName(target).constData(),
                          through_memory, &unreadable));
        QCOMPARE(unreadable, std::int64_t(0));
        QFile copied(target);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QVERIFY2(copied.readAll() == expected, through_memory ? "copied through memory with other bytes" : "copied with other bytes");
    }
}

void CardVolumesTest::a_label_of_dots_only_names_no_folder_data()
{
    QTest::addColumn<QByteArray>("label");
    QTest::newRow("eleven dots") << QByteArray("...........");
    QTest::newRow("two dots") << QByteArray("..         ");
    QTest::newRow("one dot") << QByteArray(".          ");
}

// A volume's label of dots only (in its root and its boot record) would name
// a folder "." or ".." and a copy would go to the folder above: the volume's
// folder takes the name a volume without a label gets.
void CardVolumesTest::a_label_of_dots_only_names_no_folder()
{
    QFETCH(QByteArray, label);
    const qint64 disk = 32 * MB;
    const qint64 first_size = 12 * MB;
    test_support::CardImageBuilder first;
    test_support::CardImageBuilder second;
    first.set_size(first_size).set_fat(16).set_sectors_per_cluster(4).set_label(QStringLiteral("CAMERA"));
    second.set_size(disk - MB - 2048 * 512 - first_size).set_fat(16).set_sectors_per_cluster(4);
    first.add_file(QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), picture(1, QSize(160, 120)));
    second.add_file(QStringLiteral("DCIM/200TEST/IMG_0201.JPG"), picture(2, QSize(160, 120)));
    const QString image = work.filePath(QStringLiteral("card.img"));
    const auto removed = qScopeGuard([&] { QFile::remove(image); });
    const QString error = test_support::build_partitioned_disk(
        image, disk, {{2048, &first, 0x06, true}, {2048 + first_size / 512, &second, 0x06, false}});
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The label in the boot record and in the root, both made of dots.
    const qint64 start = 2048 * 512;
    const QByteArray head = read_bytes(image, start, MB);
    int patched = 0;
    for (qsizetype at = head.indexOf("CAMERA     "); at >= 0; at = head.indexOf("CAMERA     ", at + 1), ++patched)
        QVERIFY(patch(image, start + at, label));
    QCOMPARE(patched, 2);

    InputImage opened(image);
    QVERIFY(opened.ok());
    run_recovery(image);
    QCOMPARE(sink->ends, 1);
    QStringList names;
    for (const dir_t* kid : root.children())
        names << QString::fromStdString(kid->lfn());
    QVERIFY2(names == QStringList({"Volume 1", "Volume 2"}), qPrintable(names.join(", ") + " | " + paths_of(all_files(root))));
    const std::vector<FoundFile> files = all_files(*root.children().front());
    QVERIFY2(file_at(files, QStringLiteral("DCIM/100TEST/IMG_0001.JPG")), qPrintable(paths_of(files)));
}

// A recovery of a two-volume card stopped while its first volume is searched
// (the bar given to that volume's stretch) gives the bar back whole: the
// next work's 100 % is the full bar.
void CardVolumesTest::a_stopped_recovery_leaves_the_whole_bar()
{
    const qint64 disk = 32 * MB;
    test_support::CardImageBuilder first;
    test_support::CardImageBuilder second;
    first.set_size(12 * MB).set_fat(16).add_file(QStringLiteral("A.TXT"), test_support::random_bytes(5000, 1));
    second.set_size(disk - MB - 12 * MB).set_fat(16).add_file(QStringLiteral("B.TXT"), test_support::random_bytes(5000, 2));
    const QString image = work.filePath(QStringLiteral("card.img"));
    const auto removed = qScopeGuard([&] { QFile::remove(image); });
    const QString error = test_support::build_partitioned_disk(image, disk, {{2048, &first, 0x06}, {2048 + 12 * MB / 512, &second, 0x06}});
    QVERIFY2(error.isEmpty(), qPrintable(error));

    InputImage opened(image);
    QVERIFY(opened.ok());
    sink->stop_at = QStringLiteral("Looking for PBR, FAT, and Root Directory...");
    run_recovery(image);
    QCOMPARE(sink->ends, 1);
    QVERIFY(sink->last_cancelled);
    sink->stop = false;
    sink->progress.clear();
    report_progress(100);
    QVERIFY(!sink->progress.isEmpty());
    QCOMPARE(sink->progress.last().second, 100);
}

QTEST_GUILESS_MAIN(CardVolumesTest)
#include "test_card_volumes.moc"
