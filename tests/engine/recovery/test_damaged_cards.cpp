// Damaged and unusual cards, each built with mkfs.fat, sfdisk and mtools and
// then given the one fault a failing card or a careless camera leaves: the
// whole recovery must still give back every written file, byte for byte,
// under its folder and name, and each only once.

#include "recovery_fixture.h"
#include "engine/recovery/orphan_chains.h"
#include "test_support.h"

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <map>
#include <memory>

using namespace fat_fixture;
using namespace recovery_fixture;

namespace {

enum class Damage {
    None,
    FirstFatZeroed,
    BootRecordField, // `field` written at `field_at` of the boot record
    QuickFormatted,
    FewClusterFat16,
    VolumeShorterThanCard,
    VolumeOnLargerCard,
    ClustersMarkedBad,
    FatFullOfBadMarks,
    NameByteBelow20,
    KanjiFirstByte,
    EmptyFile,
    CodePageName,
};

struct CardRow {
    int fat;
    qint64 size;
    int cluster_sectors;
    int mbr;
    Damage damage;
    int field_at = 0;
    QByteArray field = {};
};

// The three small files most rows hold: each spans a few clusters, so that
// reading their chains under the wrong FAT type loses them.
const QStringList small_files = {"DCIM/100TEST/IMG_0001.JPG", "DCIM/100TEST/IMG_0002.JPG", "NOTES.TXT"};

QByteArray le16(int value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(quint16(value), bytes.data());
    return bytes;
}

// Byte offset of the short entry whose 11 name bytes are `name`, -1 when the
// first `span` bytes of the image hold none.
qint64 entry_offset(const QString& image, const QByteArray& name, qint64 span = 8 << 20)
{
    const QByteArray data = read_bytes(image, 0, span);
    for (qsizetype at = data.indexOf(name); at >= 0; at = data.indexOf(name, at + 1))
        if (at % 32 == 0)
            return at;
    return -1;
}

bool run_mkfs(const QStringList& arguments)
{
    QString tool = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (tool.isEmpty())
        tool = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"));
    QProcess mkfs;
    mkfs.start(tool, arguments);
    return mkfs.waitForFinished(60000) && mkfs.exitCode() == 0;
}

bool resize_image(const QString& image, qint64 size)
{
    QFile file(image);
    return file.resize(size);
}

// A card whose boot record gives a wrong cluster size: the pictures of a
// card of `fat` with clusters of `true_sectors`, the record's byte saying
// `wrong_sectors`; quick-formatted afterwards when `formatted`.
struct ClusterRow {
    int fat;
    qint64 size;
    int true_sectors;
    int wrong_sectors;
    bool in_folder;
    bool formatted;
    bool without_fat;
};

// A small volume in a partition at the start of a far larger disk, as a
// card reader or a disk image shows a card partitioned short.
struct DiskRow {
    int fat;
    qint64 card;
    int cluster_sectors;
    qint64 disk;
};

} // namespace

Q_DECLARE_METATYPE(CardRow)
Q_DECLARE_METATYPE(ClusterRow)
Q_DECLARE_METATYPE(DiskRow)

class DamagedCardsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void damaged_structures_keep_the_files_data();
    void damaged_structures_keep_the_files();
    void a_wrong_cluster_size_keeps_the_pictures_data();
    void a_wrong_cluster_size_keeps_the_pictures();
    void a_small_volume_on_a_large_disk_keeps_names_and_folders_data();
    void a_small_volume_on_a_large_disk_keeps_names_and_folders();
    void a_stop_ends_the_orphan_chain_pass_past_a_small_volume();

private:
    std::unique_ptr<EndCountingSink> sink;
    // The cards of the cluster-size rows, each built once, by their geometry.
    std::map<QString, std::unique_ptr<test_support::CardImageBuilder>> cluster_cards;
    QTemporaryDir work;
};

void DamagedCardsTest::init()
{
    sink = std::make_unique<EndCountingSink>();
    set_quick_options();
    clear_recovery_hooks();
}

void DamagedCardsTest::cleanup()
{
    clear_recovery_hooks();
    reset_volume();
    sink.reset();
}

void DamagedCardsTest::damaged_structures_keep_the_files_data()
{
    QTest::addColumn<CardRow>("row");
    const qint64 mb = 1 << 20;
    // SD cards up to 64 MB are FAT12 with large clusters.
    QTest::newRow("FAT12, 16 MB, 8 KB clusters") << CardRow{12, 16 * mb, 16, 0, Damage::None};
    QTest::newRow("FAT12, 16 MB, 8 KB clusters, partition table") << CardRow{12, 16 * mb, 16, 2048, Damage::None};
    QTest::newRow("FAT12, 64 MB, 32 KB clusters") << CardRow{12, 64 * mb, 64, 0, Damage::None};
    QTest::newRow("FAT12, 64 MB, 32 KB clusters, partition table") << CardRow{12, 64 * mb, 64, 2048, Damage::None};
    QTest::newRow("FAT16 of fewer than 4,085 clusters") << CardRow{16, 8 * mb, 2, 0, Damage::FewClusterFat16};
    QTest::newRow("first FAT copy zeroed") << CardRow{16, 16 * mb, 4, 0, Damage::FirstFatZeroed};
    QTest::newRow("FAT32, first FAT copy zeroed") << CardRow{32, 40 * mb, 1, 0, Damage::FirstFatZeroed};
    // Boot record fields that no longer fit the rest: root entries (17),
    // sectors per cluster (13), FAT32 and FAT16 sectors per FAT (36, 22).
    QTest::newRow("root entries 0") << CardRow{16, 16 * mb, 4, 0, Damage::BootRecordField, 17, le16(0)};
    QTest::newRow("root entries 1") << CardRow{16, 16 * mb, 4, 0, Damage::BootRecordField, 17, le16(1)};
    QTest::newRow("root entries 65,535") << CardRow{16, 16 * mb, 4, 0, Damage::BootRecordField, 17, le16(65535)};
    QTest::newRow("sectors per cluster too small for the FAT") << CardRow{16, 16 * mb, 4, 0, Damage::BootRecordField, 13, QByteArray(1, '\x01')};
    QTest::newRow("FAT32 sectors per FAT 0") << CardRow{32, 40 * mb, 1, 0, Damage::BootRecordField, 36, QByteArray(4, '\0')};
    QTest::newRow("FAT16 sectors per FAT 1") << CardRow{16, 16 * mb, 4, 0, Damage::BootRecordField, 22, le16(1)};
    QTest::newRow("quick-formatted, empty root") << CardRow{16, 16 * mb, 4, 0, Damage::QuickFormatted};
    QTest::newRow("volume a little shorter than the card") << CardRow{16, 63 * mb, 4, 0, Damage::VolumeShorterThanCard};
    QTest::newRow("16 MB volume on a 512 MB card") << CardRow{16, 16 * mb, 4, 2048, Damage::VolumeOnLargerCard};
    QTest::newRow("a file's clusters marked bad") << CardRow{16, 16 * mb, 4, 0, Damage::ClustersMarkedBad};
    QTest::newRow("FAT full of bad marks") << CardRow{16, 16 * mb, 4, 0, Damage::FatFullOfBadMarks};
    QTest::newRow("a name byte below 0x20") << CardRow{16, 16 * mb, 4, 0, Damage::NameByteBelow20};
    QTest::newRow("a name beginning with 0xE5 (0x05)") << CardRow{16, 16 * mb, 4, 0, Damage::KanjiFirstByte};
    QTest::newRow("empty file") << CardRow{12, 4 * mb, 0, 0, Damage::EmptyFile};
    QTest::newRow("lower-case and code page 437 short names") << CardRow{12, 4 * mb, 0, 0, Damage::CodePageName};
}

void DamagedCardsTest::damaged_structures_keep_the_files()
{
    QFETCH(CardRow, row);
    test_support::CardImageBuilder card;
    card.set_size(row.size).set_fat(row.fat).set_sectors_per_cluster(row.cluster_sectors).set_mbr(row.mbr);
    QStringList written = small_files;
    QStringList gone;
    QHash<QString, QString> renamed;
    QByteArray after_volume; // a picture written past the volume's end
    int seed = 1;

    switch (row.damage) {
    case Damage::VolumeShorterThanCard: {
        // The files of interest lie in the volume's last clusters.
        const Geometry g = minfo(card.build().path, 0);
        QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
        const qint64 cluster_bytes = g.cluster_sectors * 512;
        const qint64 data_sectors = g.total_sectors - g.reserved - g.fats * g.sectors_per_fat - g.root_slots * 32 / 512;
        // What is left for the other files lies past 65,536,000 bytes.
        const qint64 filler = (data_sectors / g.cluster_sectors - 240) * cluster_bytes;
        written.prepend(QStringLiteral("FILLER.BIN"));
        card.add_file(QStringLiteral("FILLER.BIN"), test_support::random_bytes(filler, 9));
        break;
    }
    case Damage::NameByteBelow20:
    case Damage::KanjiFirstByte:
        written = {"DCIM/100TEST/IMG_0001.JPG", "DCIM/100TEST/IMG_0002.JPG", "DCIM/100TEST/IMG_0003.JPG",
                   "DCIM/100TEST/IMG_0004.JPG"};
        break;
    case Damage::EmptyFile:
        written << QStringLiteral("DCIM/EMPTY.TXT") << QStringLiteral("EMPTY.TXT");
        break;
    case Damage::FirstFatZeroed:
        // A folder of several clusters: its chain is only in the second copy.
        for (int i = 0; i < 70; ++i)
            written << QStringLiteral("DCIM/100TEST/T%1.TXT").arg(i, 3, 10, QLatin1Char('0'));
        break;
    case Damage::CodePageName:
        written = {"pic.png", "CAFE.TXT", "Mixed.TXT"};
        break;
    default:
        break;
    }
    for (const QString& path : written) {
        if (path == QLatin1String("FILLER.BIN"))
            continue;
        if (path.endsWith(QLatin1String(".JPG"), Qt::CaseInsensitive))
            card.add_file(path, picture(seed, QSize(800, 600)));
        else if (path.contains(QLatin1String("EMPTY")))
            card.add_file(path, QByteArray());
        else if (path.contains(QLatin1String("/T")))
            card.add_file(path, test_support::random_bytes(100, seed));
        else
            card.add_file(path, test_support::random_bytes(24000 + 1000 * seed, seed));
        ++seed;
    }
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    const QString image = built.path;
    const qint64 volume = card.partition_offset();
    const Geometry g = minfo(image, volume);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    const qint64 fat0 = volume + g.reserved * 512;
    const qint64 fat_bytes = g.sectors_per_fat * 512;

    // Writes `value` as the entry of each cluster in both FAT copies.
    const auto mark_clusters = [&](qint64 first, qint64 count, quint16 value) {
        for (int copy = 0; copy < g.fats; ++copy)
            for (qint64 c = first; c < first + count; ++c)
                QVERIFY(patch(image, fat0 + copy * fat_bytes + 2 * c, le16(value)));
    };

    switch (row.damage) {
    case Damage::None:
    case Damage::EmptyFile:
        break;
    case Damage::FirstFatZeroed:
        QVERIFY(patch(image, fat0, QByteArray(int(fat_bytes), '\0')));
        break;
    case Damage::BootRecordField:
        QVERIFY(patch(image, volume + row.field_at, row.field));
        break;
    case Damage::QuickFormatted:
        written = {"DCIM/100TEST/IMG_0001.JPG", "DCIM/100TEST/IMG_0002.JPG"};
        QVERIFY(run_mkfs({QStringLiteral("-F"), QString::number(row.fat), QStringLiteral("-s"),
                          QString::number(row.cluster_sectors), image}));
        break;
    case Damage::FewClusterFat16: {
        // A camera's FAT16 of 4,000-odd clusters on 4 MB: the boot record
        // says FAT16 and counts too few clusters for it.
        const qint64 sectors = 4 * 2048;
        QVERIFY(patch(image, volume + 19, le16(int(sectors))));
        QVERIFY(resize_image(image, sectors * 512));
        const qint64 root_sectors = g.root_slots * 32 / 512;
        QVERIFY((sectors - g.reserved - g.fats * g.sectors_per_fat - root_sectors) / g.cluster_sectors < 4085);
        break;
    }
    case Damage::VolumeShorterThanCard:
        QVERIFY(resize_image(image, 64 << 20));
        break;
    case Damage::VolumeOnLargerCard:
        QVERIFY(resize_image(image, 512 << 20));
        after_volume = picture(77, QSize(320, 240));
        QVERIFY(patch(image, 200 << 20, after_volume));
        break;
    case Damage::ClustersMarkedBad: {
        const qint64 at = entry_offset(image, "IMG_0002JPG");
        QVERIFY(at > 0);
        const QByteArray e = read_bytes(image, at, 32);
        const qint64 first = qFromLittleEndian<quint16>(e.constData() + 26);
        const qint64 size = qFromLittleEndian<quint32>(e.constData() + 28);
        const qint64 cluster_bytes = g.cluster_sectors * 512;
        QVERIFY(size > cluster_bytes);
        mark_clusters(first, (size + cluster_bytes - 1) / cluster_bytes, 0xFFF7);
        break;
    }
    case Damage::FatFullOfBadMarks:
        mark_clusters(2, fat_bytes / 2 - 2, 0xFFF7);
        break;
    case Damage::NameByteBelow20: {
        // One flipped bit in the second name: only that file is lost.
        const qint64 at = entry_offset(image, "IMG_0002JPG");
        QVERIFY(at > 0);
        QVERIFY(patch(image, at + 1, QByteArray(1, char('M' ^ 0x40))));
        gone << QStringLiteral("DCIM/100TEST/IMG_0002.JPG");
        break;
    }
    case Damage::KanjiFirstByte: {
        const qint64 at = entry_offset(image, "IMG_0002JPG");
        QVERIFY(at > 0);
        QVERIFY(patch(image, at, QByteArray(1, '\x05')));
        renamed.insert(QStringLiteral("DCIM/100TEST/IMG_0002.JPG"), QString::fromUtf8("DCIM/100TEST/\u03C3MG_0002.JPG"));
        break;
    }
    case Damage::CodePageName: {
        // mtools keeps "pic.png" as PIC.PNG with both lower-case flags and
        // "Mixed.TXT" as a long name; CAFE.TXT's E becomes é (0x82).
        const qint64 pic = entry_offset(image, "PIC     PNG");
        QVERIFY(pic > 0);
        QCOMPARE(read_bytes(image, pic + 12, 1).at(0) & 0x18, 0x18);
        const qint64 cafe = entry_offset(image, "CAFE    TXT");
        QVERIFY(cafe > 0);
        QVERIFY(patch(image, cafe + 3, QByteArray(1, '\x82')));
        renamed.insert(QStringLiteral("CAFE.TXT"), QString::fromUtf8("CAF\u00E9.TXT"));
        break;
    }
    }

    InputImage opened(image);
    QVERIFY(opened.ok());
    run_recovery(image);
    QCOMPARE(sink->ends, 1);
    QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));
    const std::vector<FoundFile> files = all_files(root);
    expect_files(files, card, written, renamed, gone, row.damage == Damage::QuickFormatted);
    if (!after_volume.isEmpty()) {
        const bool found = std::any_of(files.begin(), files.end(), [&](const FoundFile& f) { return node_bytes(f.node) == after_volume; });
        QVERIFY2(found, "the picture past the volume was not recovered");
    }
}

void DamagedCardsTest::a_wrong_cluster_size_keeps_the_pictures_data()
{
    QTest::addColumn<ClusterRow>("row");
    const qint64 mb = 1 << 20;
    struct Card {
        int fat;
        qint64 size;
        int sectors;
        bool in_folder;
        bool formatted;
        const char* name;
    };
    const Card cards[] = {
        {12, 16 * mb, 16, true, false, "FAT12, 8 KB clusters, pictures in a folder"},
        {16, 16 * mb, 4, false, false, "FAT16, 2 KB clusters, pictures in the root"},
        {16, 16 * mb, 4, true, false, "FAT16, 2 KB clusters, pictures in a folder"},
        {16, 16 * mb, 4, true, true, "FAT16, 2 KB clusters, quick-formatted"},
        {32, 72 * mb, 2, true, false, "FAT32, 1 KB clusters, pictures in a folder"},
    };
    for (const Card& card : cards)
        for (int wrong = 1; wrong <= 128; wrong *= 2)
            for (const bool without_fat : {false, true})
                if (wrong != card.sectors)
                    QTest::addRow("%s, %d sectors per cluster in the record, %s", card.name, wrong,
                                  without_fat ? "without the FAT" : "quick")
                        << ClusterRow{card.fat, card.size, card.sectors, wrong, card.in_folder, card.formatted, without_fat};
}

// Byte 13 of the boot record (sectors per cluster) damaged: every picture
// comes back whole, by its name with the FAT, from its clusters without it
// or after a quick format; no cluster boundary of the card goes unlooked at.
void DamagedCardsTest::a_wrong_cluster_size_keeps_the_pictures()
{
    QFETCH(ClusterRow, row);
    QStringList written;
    for (int i = 1; i <= 8; ++i) {
        const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        written << (row.in_folder ? QStringLiteral("DCIM/100TEST/") + name : name);
    }
    const QString key = QStringLiteral("FAT%1-%2-%3-%4").arg(row.fat).arg(row.true_sectors).arg(row.in_folder).arg(row.formatted);
    std::unique_ptr<test_support::CardImageBuilder>& card = cluster_cards[key];
    const QString built = work.filePath(key + QStringLiteral(".img"));
    if (!card) {
        card = std::make_unique<test_support::CardImageBuilder>();
        card->set_size(row.size).set_fat(row.fat).set_sectors_per_cluster(row.true_sectors);
        // From one cluster to a few dozen, whatever the size.
        for (int i = 1; i <= 8; ++i)
            card->add_file(written[i - 1], picture(i, QSize(160 + 90 * i, 120 + 70 * i)));
        const auto result = card->build(built);
        QVERIFY2(result.ok(), qPrintable(result.error));
        if (row.formatted)
            QVERIFY(quick_format(built, row.fat, row.true_sectors));
    }
    const QString image = work.filePath(QStringLiteral("damaged.img"));
    QFile::remove(image);
    QVERIFY(QFile::copy(built, image));
    QCOMPARE(read_bytes(image, 13, 1).at(0), char(row.true_sectors));
    QVERIFY(patch(image, 13, QByteArray(1, char(row.wrong_sectors))));
    ignore_fat = row.without_fat;

    InputImage opened(image);
    QVERIFY(opened.ok());
    run_recovery(image);
    QCOMPARE(sink->ends, 1);
    QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));
    QCOMPARE(row.true_sectors * 512 % cluster_size, 0u);
    const std::vector<FoundFile> files = all_files(root);
    if (!row.without_fat && !row.formatted) {
        QCOMPARE(cluster_size, std::uint32_t(row.true_sectors * 512));
        expect_files(files, *card, written, {}, {}, false);
        return;
    }
    for (const QString& path : written) {
        const QByteArray wanted = card->contents(path);
        const bool found = std::any_of(files.begin(), files.end(), [&](const FoundFile& f) { return node_bytes(f.node) == wanted; });
        QVERIFY2(found, qPrintable(QStringLiteral("%1 not recovered whole from the clusters").arg(path)));
    }
}

void DamagedCardsTest::a_small_volume_on_a_large_disk_keeps_names_and_folders_data()
{
    QTest::addColumn<DiskRow>("row");
    const qint64 mb = 1 << 20;
    const qint64 gb = qint64(1) << 30;
    // From 4 GB on, the disk holds more 512-byte clusters than a cluster
    // size chosen for it would make; the disks are sparse files.
    for (const qint64 disk : {1 * gb, 4 * gb, 16 * gb}) {
        QTest::addRow("FAT32, 60 MB volume, 512-byte clusters, %lld GB disk", disk / gb) << DiskRow{32, 64 * mb, 1, disk};
        QTest::addRow("FAT16, 28 MB volume, 512-byte clusters, %lld GB disk", disk / gb) << DiskRow{16, 32 * mb, 1, disk};
    }
}

// The quick recovery walks the volume with the cluster size its sound boot
// record gives, whatever the size of the disk around it: every picture comes
// back whole under its folder and name.
void DamagedCardsTest::a_small_volume_on_a_large_disk_keeps_names_and_folders()
{
    QFETCH(DiskRow, row);
    test_support::CardImageBuilder card;
    card.set_size(row.card).set_fat(row.fat).set_sectors_per_cluster(row.cluster_sectors).set_mbr(2048);
    QStringList written;
    for (int i = 1; i <= 8; ++i) {
        const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        written << (i <= 5 ? QStringLiteral("DCIM/100TEST/") : QStringLiteral("DCIM/101TEST/")) + name;
        card.add_file(written.back(), picture(i, QSize(200 + 80 * i, 150 + 60 * i)));
    }
    written << QStringLiteral("NOTES.TXT");
    card.add_file(written.back(), test_support::random_bytes(30000, 5));
    const QString image = work.filePath(QStringLiteral("disk.img"));
    QFile::remove(image);
    const auto removed = qScopeGuard([&] { QFile::remove(image); });
    const auto built = card.build(image);
    QVERIFY2(built.ok(), qPrintable(built.error));
    QVERIFY(resize_image(built.path, row.disk));
    // A picture past the volume, within the first 4 GB the scan still reads.
    const QByteArray after_volume = picture(77, QSize(320, 240));
    QVERIFY(patch(built.path, std::min(row.disk - (256 << 20), qint64(3) << 30), after_volume));

    InputImage opened(built.path);
    QVERIFY(opened.ok());
    run_recovery(built.path);
    QCOMPARE(sink->ends, 1);
    QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));
    const std::vector<FoundFile> files = all_files(root);
    expect_files(files, card, written, {}, {}, false);
    QCOMPARE(cluster_size, std::uint32_t(row.cluster_sectors * 512));
    const bool found = std::any_of(files.begin(), files.end(), [&](const FoundFile& f) { return node_bytes(f.node) == after_volume; });
    QVERIFY2(found, "the picture past the volume was not recovered");
}

// A stop pressed while the orphan-chain pass runs through the millions of
// free clusters past a small volume ends the pass there.
void DamagedCardsTest::a_stop_ends_the_orphan_chain_pass_past_a_small_volume()
{
    class StoppingSink : public EndCountingSink {
    public:
        void engine_progress(int percent) override
        {
            if (stop)
                ++reports_after_stop;
            else if (stop_at >= 0 && percent >= stop_at)
                stop = true;
        }
        int stop_at = -1;
        int reports_after_stop = 0;
    };
    test_support::CardImageBuilder card;
    card.set_size(64 << 20).set_fat(32).set_sectors_per_cluster(1).set_mbr(2048);
    card.add_file(QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), picture(1, QSize(400, 300)));
    const QString image = work.filePath(QStringLiteral("disk.img"));
    QFile::remove(image);
    const auto removed = qScopeGuard([&] { QFile::remove(image); });
    const auto built = card.build(image);
    QVERIFY2(built.ok(), qPrintable(built.error));
    QVERIFY(resize_image(image, qint64(4) << 30));

    StoppingSink stopping;
    InputImage opened(image);
    QVERIFY(opened.ok());
    run_recovery(image);
    QCOMPARE(stopping.ends, 1);
    QVERIFY(max_cluster > 8000000);

    // The pass again, stopped halfway through the disk's clusters.
    report_progress(0);
    stopping.stop_at = 50;
    dir_t* found = root.add_entry(lfn_t(direntry_t{}, std::string()), 0);
    int counter = 1;
    recover_orphan_chains(*found, &counter);
    QVERIFY(stopping.stop);
    QCOMPARE(stopping.reports_after_stop, 0);
}

QTEST_GUILESS_MAIN(DamagedCardsTest)
#include "test_damaged_cards.moc"
