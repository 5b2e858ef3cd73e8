// Layouts the analysis reads from the card itself where nothing else tells
// them: the size of a FAT12/16 root whose boot sector and first FAT are
// gone (and the cluster size its folders agree on), and the cluster size of
// a volume analysed without its FAT (512-byte clusters on a disk or card
// far larger than a card of that cluster size would be). Each card is built
// with mkfs.fat and mtools at test time.

#include "recovery_fixture.h"
#include "test_support.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

using namespace fat_fixture;
using namespace recovery_fixture;

namespace {

// A FAT12 or FAT16 card as mkfs.fat lays it out with the given root and
// reserved sectors (0: its own choice).
struct RootRow {
    int fat;
    qint64 size;
    int cluster_sectors;
    int reserved;
    int root_entries;
};

// A FAT32 volume of 512-byte clusters: `volume` bytes at the start of a
// sparse disk of `disk` bytes (in a partition), or the whole card when they
// are equal.
struct SmallClusterRow {
    qint64 volume;
    qint64 disk;
    bool deep;
};

// A card quick-formatted by mkfs.fat with the geometry it had, optionally
// with one forged folder entry in its empty root whose "." entry lies where
// clusters of `forged_sectors` would put it (0: none).
struct QuickFormatRow {
    int fat;
    qint64 size;
    int cluster_sectors;
    int forged_sectors;
};

} // namespace

Q_DECLARE_METATYPE(RootRow)
Q_DECLARE_METATYPE(SmallClusterRow)
Q_DECLARE_METATYPE(QuickFormatRow)

class CardLayoutsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void a_fixed_root_is_measured_on_the_card_data();
    void a_fixed_root_is_measured_on_the_card();
    void without_the_fat_the_volume_keeps_its_cluster_size_data();
    void without_the_fat_the_volume_keeps_its_cluster_size();
    void a_quick_format_keeps_the_record_cluster_size_data();
    void a_quick_format_keeps_the_record_cluster_size();
    void a_disk_larger_than_the_analysis_says_which_part_it_reads();

private:
    std::unique_ptr<EndCountingSink> sink;
    // The cards of 512-byte clusters, each built once, by volume and disk size.
    std::map<std::pair<qint64, qint64>, std::unique_ptr<test_support::CardImageBuilder>> small_cluster_cards;
    QTemporaryDir work;
};

void CardLayoutsTest::init()
{
    sink = std::make_unique<EndCountingSink>();
    set_quick_options();
    clear_recovery_hooks();
}

void CardLayoutsTest::cleanup()
{
    clear_recovery_hooks();
    reset_volume();
    sink.reset();
}

void CardLayoutsTest::a_fixed_root_is_measured_on_the_card_data()
{
    QTest::addColumn<RootRow>("row");
    const qint64 mb = 1 << 20;
    // The first is the layout mkfs.fat gave a 1 GB card.
    QTest::newRow("1 GB, 32 KB clusters, 64 reserved sectors, 1,024 root entries") << RootRow{16, 1024 * mb, 64, 64, 1024};
    QTest::newRow("1 GB, 16 KB clusters, 512 root entries (mkfs.fat's own layout)") << RootRow{16, 1024 * mb, 32, 0, 512};
    QTest::newRow("1 GB, 32 KB clusters, 2,048 root entries") << RootRow{16, 1024 * mb, 64, 64, 2048};
    QTest::newRow("64 MB, 2 KB clusters, 512 root entries") << RootRow{16, 64 * mb, 4, 0, 512};
    QTest::newRow("128 MB, 4 KB clusters, 1,024 root entries") << RootRow{16, 128 * mb, 8, 0, 1024};
    QTest::newRow("128 MB, 8 KB clusters, 2,048 root entries") << RootRow{16, 128 * mb, 16, 0, 2048};
    QTest::newRow("FAT12, 8 MB, 4 KB clusters, 512 root entries") << RootRow{12, 8 * mb, 8, 0, 512};
}

// The boot sector, the reserved sectors and the whole first FAT copy zeroed;
// the second copy, the root and the folders intact. The root's size is read
// from the card: every live file comes back whole in its folder under its
// name, through the default answers (the deep recovery question answered as
// Return on its box answers it).
void CardLayoutsTest::a_fixed_root_is_measured_on_the_card()
{
    QFETCH(RootRow, row);
    test_support::CardImageBuilder card;
    card.set_size(row.size).set_fat(row.fat).set_sectors_per_cluster(row.cluster_sectors);
    QStringList written;
    for (int i = 1; i <= 12; ++i) {
        const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        written << (i <= 8 ? QStringLiteral("DCIM/100TEST/") : QStringLiteral("DCIM/101TEST/")) + name;
        card.add_file(written.back(), picture(i, QSize(240 + 60 * i, 180 + 40 * i)));
    }
    written << QStringLiteral("MISC/NOTES.TXT") << QStringLiteral("README.TXT");
    card.add_file(written[12], test_support::random_bytes(70000, 3));
    card.add_file(written[13], test_support::random_bytes(3000, 4));
    card.add_file(QStringLiteral("DCIM/100TEST/IMG_0099.JPG"), picture(99, QSize(320, 240)));
    card.delete_file(QStringLiteral("DCIM/100TEST/IMG_0099.JPG"));
    QStringList extra{QStringLiteral("--root-entries"), QString::number(row.root_entries)};
    if (row.reserved > 0)
        extra << QStringLiteral("--reserved") << QString::number(row.reserved);
    const QString image = work.filePath(QStringLiteral("root.img"));
    QFile::remove(image);
    const auto removed = qScopeGuard([&] { QFile::remove(image); });
    const auto built = build_with(card, image, extra);
    QVERIFY2(built.ok(), qPrintable(built.error));
    const Geometry g = minfo(image, 0);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    QCOMPARE(g.root_slots, qint64(row.root_entries));
    QCOMPARE(g.fat_bits, row.fat);
    QVERIFY(patch(image, 0, QByteArray(int((g.reserved + g.sectors_per_fat) * 512), '\0')));

    int questions = 0;
    recovery_hooks_t hooks;
    hooks.ask_shifting = [&questions] {
        ++questions;
        shifting_enabled = shifting_advised ? 1 : 0;
    };
    set_recovery_hooks(hooks);
    InputImage opened(image);
    QVERIFY(opened.ok());
    run_recovery(image);
    QCOMPARE(sink->ends, 1);
    QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));
    const QString measured = QStringLiteral("Root directory size seems to be 0x%1 bytes (%2 entries)...")
                                 .arg(row.root_entries * 32, 0, 16).arg(row.root_entries);
    QVERIFY2(sink->messages.contains(measured, Qt::CaseInsensitive), qPrintable(sink->messages.join('\n')));
    expect_files(all_files(root), card, written, {}, {}, false);
    // Found where the card's structures put them: nothing lies inside clusters.
    QCOMPARE(questions, 0);
}

void CardLayoutsTest::without_the_fat_the_volume_keeps_its_cluster_size_data()
{
    QTest::addColumn<SmallClusterRow>("row");
    const qint64 mb = 1 << 20;
    const qint64 gb = qint64(1) << 30;
    for (const bool deep : {false, true}) {
        const char* answer = deep ? "deep recovery" : "deep recovery skipped";
        QTest::addRow("256 MB volume on a 4 GB disk, %s", answer) << SmallClusterRow{256 * mb, 4 * gb, deep};
        QTest::addRow("256 MB volume on a 16 GB disk, %s", answer) << SmallClusterRow{256 * mb, 16 * gb, deep};
        QTest::addRow("4 GB card, %s", answer) << SmallClusterRow{4 * gb, 4 * gb, deep};
    }
}

// The recovery from clusters alone ("No" to "Are you satisfied?") looks at
// every 512-byte boundary of a volume of 512-byte clusters, however large the
// disk around it: every picture comes back whole, whatever the answer to the
// deep recovery question.
void CardLayoutsTest::without_the_fat_the_volume_keeps_its_cluster_size()
{
    QFETCH(SmallClusterRow, row);
    QStringList written;
    for (int i = 1; i <= 24; ++i)
        written << QStringLiteral("DCIM/100TEST/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
    const QString image = work.filePath(QStringLiteral("small-clusters-%1-%2.img").arg(row.volume).arg(row.disk));
    std::unique_ptr<test_support::CardImageBuilder>& card = small_cluster_cards[{row.volume, row.disk}];
    if (!card) {
        card = std::make_unique<test_support::CardImageBuilder>();
        card->set_size(row.volume).set_fat(32).set_sectors_per_cluster(1);
        if (row.disk > row.volume)
            card->set_mbr(2048);
        // Sizes that leave each picture's start on another sector of a 4 KB
        // cluster.
        for (int i = 1; i <= 24; ++i)
            card->add_file(written[i - 1], picture(i, QSize(200 + 37 * i, 150 + 23 * i)));
        const auto built = card->build(image);
        QVERIFY2(built.ok(), qPrintable(built.error));
        QVERIFY(QFile::resize(image, row.disk));
    }

    ignore_fat = true;
    recovery_hooks_t hooks;
    hooks.ask_shifting = [&row] { shifting_enabled = row.deep ? 1 : 0; };
    set_recovery_hooks(hooks);
    InputImage opened(image);
    QVERIFY(opened.ok());
    run_recovery(image);
    QCOMPARE(sink->ends, 1);
    QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));
    const std::vector<FoundFile> files = all_files(root);
    QStringList lost;
    for (const QString& path : written) {
        const QByteArray wanted = card->contents(path);
        if (std::none_of(files.begin(), files.end(), [&](const FoundFile& f) { return node_bytes(f.node) == wanted; }))
            lost << path;
    }
    QVERIFY2(lost.isEmpty(), qPrintable(QStringLiteral("%1 of 24 not recovered whole from the clusters: %2")
                                            .arg(lost.size())
                                            .arg(lost.join(QStringLiteral(", ")))));
    QCOMPARE(cluster_size, 512u);
}

void CardLayoutsTest::a_quick_format_keeps_the_record_cluster_size_data()
{
    QTest::addColumn<QuickFormatRow>("row");
    const qint64 mb = 1 << 20;
    // Small SD cards: FAT12 with large clusters, as mkfs.fat makes them.
    QTest::newRow("FAT12, 16 MB, 8 KB clusters") << QuickFormatRow{12, 16 * mb, 16, 0};
    QTest::newRow("FAT12, 16 MB, 16 KB clusters") << QuickFormatRow{12, 16 * mb, 32, 0};
    QTest::newRow("FAT12, 32 MB, 16 KB clusters") << QuickFormatRow{12, 32 * mb, 32, 0};
    QTest::newRow("FAT16, 160 MB, 32 KB clusters") << QuickFormatRow{16, 160 * mb, 64, 0};
    QTest::newRow("FAT16, 160 MB, 32 KB clusters, a forged \".\" entry for 16 KB clusters")
        << QuickFormatRow{16, 160 * mb, 64, 32};
}

// Pictures in DCIM/100CANON, the card then quick-formatted: its FAT and
// root are empty and give no evidence, so the sound boot record's cluster
// size stands and every picture keeps its name from the folders' clusters.
// One forged entry does not outweigh the record.
void CardLayoutsTest::a_quick_format_keeps_the_record_cluster_size()
{
    QFETCH(QuickFormatRow, row);
    test_support::CardImageBuilder card;
    card.set_size(row.size).set_fat(row.fat).set_sectors_per_cluster(row.cluster_sectors);
    QStringList written;
    for (int i = 1; i <= 8; ++i) {
        written << QStringLiteral("DCIM/100CANON/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        card.add_file(written.back(), picture(i, QSize(200 + 70 * i, 150 + 50 * i)));
    }
    const QString image = work.filePath(QStringLiteral("formatted.img"));
    QFile::remove(image);
    const auto removed = qScopeGuard([&] { QFile::remove(image); });
    const auto built = card.build(image);
    QVERIFY2(built.ok(), qPrintable(built.error));
    QVERIFY(quick_format(image, row.fat, row.cluster_sectors));
    const Geometry g = minfo(image, 0);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    QCOMPARE(g.cluster_sectors, qint64(row.cluster_sectors));
    if (row.forged_sectors > 0) {
        // A folder entry at cluster 300, whose "." lies where the other
        // cluster size puts that cluster, far past the pictures.
        const qint64 root = (g.reserved + g.fats * g.sectors_per_fat) * 512;
        const qint64 data = root + g.root_slots * 32;
        const qint64 cluster = 300;
        const auto entry = [](const char* name, quint16 first) {
            QByteArray e(32, '\0');
            e.replace(0, 11, QByteArray(name));
            e[11] = char(0x10);
            e[26] = char(first & 0xFF);
            e[27] = char(first >> 8);
            return e;
        };
        QVERIFY(patch(image, root, entry("OLDDIR     ", cluster)));
        QVERIFY(patch(image, data + (cluster - 2) * row.forged_sectors * 512, entry(".          ", cluster) + entry("..         ", 0)));
    }

    InputImage opened(image);
    QVERIFY(opened.ok());
    run_recovery(image);
    QCOMPARE(sink->ends, 1);
    QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));
    QCOMPARE(cluster_size, std::uint32_t(row.cluster_sectors * 512));
    expect_files(all_files(root), card, written, {}, {}, true);
}

// A disk larger than the analysis can hold a table for (the drive list's
// size of a 1.2 TB disk) is told in the window which part is read; a card
// is not. The recovery is stopped once the words are said.
void CardLayoutsTest::a_disk_larger_than_the_analysis_says_which_part_it_reads()
{
    class StoppingSink : public EndCountingSink {
    public:
        void engine_warning(const QString& text) override
        {
            EndCountingSink::engine_warning(text);
            stop = true;
        }
    };
    const QString said = QStringLiteral(
        "This disk is larger than Tidewhistle can analyse: it recovers the files of its first 1,099,509,760,000 bytes.");
    test_support::CardImageBuilder card;
    card.set_size(16 << 20).set_fat(16).add_file(QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), picture(1));
    const QString image = work.filePath(QStringLiteral("large.img"));
    const auto removed = qScopeGuard([&] { QFile::remove(image); });
    const auto built = card.build(image);
    QVERIFY2(built.ok(), qPrintable(built.error));
    for (const qint64 disk : {qint64(1200) * 1000 * 1000 * 1000, qint64(16 << 20)}) {
        StoppingSink stopping;
        InputImage opened(image);
        QVERIFY(opened.ok());
        input_size = disk;
        run_recovery(image);
        QCOMPARE(stopping.ends, 1);
        QCOMPARE(stopping.messages.contains(said), disk > (qint64(16) << 20));
        reset_volume();
    }
}

QTEST_GUILESS_MAIN(CardLayoutsTest)
#include "test_card_layouts.moc"
