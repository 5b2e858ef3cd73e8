// Cards of a file system the recovery does not read, exFAT (every card of
// 64 GB and more comes so formatted) and NTFS: the recovery says so in plain
// words and gives back every picture and movie by its contents, live,
// deleted or formatted away, reading the card in the volume's own clusters
// (with the FAT or without it), partitioned or not.

#include "foreign_volume_writer.h"
#include "media_writer.h"
#include "recovery_fixture.h"
#include "test_support.h"

#include "engine/fat/foreign_volume.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace fat_fixture;
using namespace recovery_fixture;
using test_support::ForeignFs;
using test_support::ForeignVolumeFile;

namespace {

constexpr qint64 MB = 1 << 20;

struct ForeignRow {
    ForeignFs fs;
    quint32 cluster_size;
    qint64 disk;
    qint64 partition_sector; // 0: the volume fills the card, no table
    bool formatted_again;     // the volume laid out anew over its files
    bool ignore_fat;          // the recovery without the FAT
};

QString said(ForeignFs fs)
{
    return QString::fromLatin1(foreign_volume_text(fs == ForeignFs::Exfat ? foreign_kind::exfat : foreign_kind::ntfs));
}

QByteArray movie(int seed)
{
    test_support::media::Sink sink;
    test_support::media::write_mp4(sink, 3 * MB + 12345, quint32(seed));
    return sink.bytes();
}

} // namespace

Q_DECLARE_METATYPE(ForeignRow)

class ForeignCardsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void files_come_back_by_content_data();
    void files_come_back_by_content();
    void boot_records_are_told_apart_data();
    void boot_records_are_told_apart();

private:
    std::unique_ptr<EndCountingSink> sink;
    QTemporaryDir work;
};

void ForeignCardsTest::init()
{
    sink = std::make_unique<EndCountingSink>();
    set_quick_options();
    clear_recovery_hooks();
}

void ForeignCardsTest::cleanup()
{
    clear_recovery_hooks();
    reset_volume();
    sink.reset();
}

void ForeignCardsTest::files_come_back_by_content_data()
{
    QTest::addColumn<ForeignRow>("row");
    // exFAT cards as cameras format them: 128 KB clusters on an SDXC card's
    // partition at sector 32768, 32 KB on a smaller one without a table.
    QTest::newRow("exFAT, partition at sector 32768, 128 KB clusters")
        << ForeignRow{ForeignFs::Exfat, 128 * 1024, 96 * MB, 32768, false, false};
    QTest::newRow("exFAT, partition, recovery without the FAT")
        << ForeignRow{ForeignFs::Exfat, 128 * 1024, 96 * MB, 32768, false, true};
    QTest::newRow("exFAT, no table, 32 KB clusters") << ForeignRow{ForeignFs::Exfat, 32 * 1024, 64 * MB, 0, false, false};
    QTest::newRow("exFAT, formatted again") << ForeignRow{ForeignFs::Exfat, 128 * 1024, 96 * MB, 32768, true, false};
    QTest::newRow("exFAT, 4 KB clusters") << ForeignRow{ForeignFs::Exfat, 4096, 48 * MB, 2048, false, false};
    QTest::newRow("NTFS, no table, 4 KB clusters") << ForeignRow{ForeignFs::Ntfs, 4096, 48 * MB, 0, false, false};
    QTest::newRow("NTFS, partition at sector 2048") << ForeignRow{ForeignFs::Ntfs, 4096, 64 * MB, 2048, false, false};
}

void ForeignCardsTest::files_come_back_by_content()
{
    QFETCH(ForeignRow, row);
    // Live pictures, a deleted one between them, a movie and a picture
    // deleted last.
    std::vector<ForeignVolumeFile> files{
        {picture(1, QSize(640, 480)), true},
        {picture(2, QSize(320, 240)), false},
        {picture(3, QSize(800, 600)), true},
        {movie(4), true},
        {picture(5, QSize(480, 360)), false},
    };
    const QString image = work.filePath(QStringLiteral("card.img"));
    const auto removed = qScopeGuard([&] { QFile::remove(image); });
    QFile::remove(image);
    const qint64 offset = row.partition_sector * 512;
    const qint64 volume = row.disk - offset;
    QString error = test_support::write_foreign_volume(image, offset, volume, row.fs, row.cluster_size, files);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (row.formatted_again) {
        error = test_support::write_foreign_volume(image, offset, volume, row.fs, row.cluster_size, {});
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    if (row.partition_sector > 0) {
        error = test_support::write_one_partition_table(image, row.partition_sector, volume / 512, 0x07);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    ignore_fat = row.ignore_fat;
    InputImage opened(image);
    QVERIFY(opened.ok());
    run_recovery(image);
    QCOMPARE(sink->ends, 1);
    QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));

    const std::vector<FoundFile> found = all_files(root);
    QStringList paths;
    for (const FoundFile& f : found)
        paths << f.path;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const bool back = std::any_of(found.begin(), found.end(), [&](const FoundFile& f) { return node_bytes(f.node) == files[i].bytes; });
        QVERIFY2(back, qPrintable(QStringLiteral("file %1 not recovered byte for byte; recovered: %2").arg(i + 1).arg(paths.join(", "))));
    }
    QCOMPARE(found.size(), files.size());
    QVERIFY2(sink->messages.contains(said(row.fs)), qPrintable(sink->messages.join('\n')));
    // Kept for the results, which say why the files have no names.
    QCOMPARE(last_foreign_kind(), row.fs == ForeignFs::Exfat ? foreign_kind::exfat : foreign_kind::ntfs);
    // No FAT is made up in it.
    for (const QString& m : sink->messages)
        QVERIFY2(!m.startsWith(QLatin1String("Found FAT copy")) && !m.startsWith(QLatin1String("Shifting clusters")), qPrintable(m));
}

void ForeignCardsTest::boot_records_are_told_apart_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("data_offset");
    QTest::addColumn<quint32>("cluster_size");

    const auto made = [](ForeignFs fs, quint32 cluster) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("v.img"));
        test_support::write_foreign_volume(path, 0, 8 * MB, fs, cluster, {});
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.read(512);
    };
    const QByteArray exfat = made(ForeignFs::Exfat, 128 * 1024);
    const QByteArray ntfs = made(ForeignFs::Ntfs, 4096);
    QTest::newRow("exFAT") << exfat << int(foreign_kind::exfat) << qint64(256 * 512) << quint32(128 * 1024);
    QTest::newRow("NTFS") << ntfs << int(foreign_kind::ntfs) << qint64(0) << quint32(4096);
    QByteArray ntfs_large = ntfs;
    ntfs_large[13] = char(0xF8); // 2^8 sectors a cluster
    QTest::newRow("NTFS, 128 KB clusters") << ntfs_large << int(foreign_kind::ntfs) << qint64(0) << quint32(128 * 1024);

    // Not these: a FAT record, an unsigned one, and damaged fields.
    QByteArray unsigned_exfat = exfat;
    unsigned_exfat[510] = 0;
    QTest::newRow("exFAT without its signature") << unsigned_exfat << int(foreign_kind::none) << qint64(-1) << quint32(0);
    QByteArray fat_fields = exfat;
    fat_fields[16] = 2; // a FAT count, which exFAT keeps zero
    QTest::newRow("exFAT name over FAT fields") << fat_fields << int(foreign_kind::none) << qint64(-1) << quint32(0);
    QByteArray no_heap = exfat;
    no_heap.replace(88, 4, QByteArray(4, '\0'));
    QTest::newRow("exFAT without a cluster heap") << no_heap << int(foreign_kind::none) << qint64(-1) << quint32(0);
    QByteArray huge_clusters = exfat;
    huge_clusters[109] = char(20);
    QTest::newRow("exFAT clusters past 32 MB") << huge_clusters << int(foreign_kind::none) << qint64(-1) << quint32(0);
    QByteArray odd_ntfs = ntfs;
    odd_ntfs[13] = char(3);
    QTest::newRow("NTFS of 3 sectors a cluster") << odd_ntfs << int(foreign_kind::none) << qint64(-1) << quint32(0);
    QByteArray fat_record(512, '\0');
    fat_record[0] = char(0xEB);
    fat_record.replace(3, 8, "MSDOS5.0");
    fat_record[510] = char(0x55);
    fat_record[511] = char(0xAA);
    QTest::newRow("FAT") << fat_record << int(foreign_kind::none) << qint64(-1) << quint32(0);
}

void ForeignCardsTest::boot_records_are_told_apart()
{
    QFETCH(QByteArray, record);
    QFETCH(int, kind);
    QFETCH(qint64, data_offset);
    QFETCH(quint32, cluster_size);
    const foreign_volume v = foreign_file_system(reinterpret_cast<const unsigned char*>(record.constData()), 0);
    QCOMPARE(int(v.kind), kind);
    QCOMPARE(v.data_offset, data_offset);
    QCOMPARE(v.cluster_size, cluster_size);
}

QTEST_GUILESS_MAIN(ForeignCardsTest)
#include "test_foreign_cards.moc"
