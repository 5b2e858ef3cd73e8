// FAT chains read through the engine equal what mshowfat lists, for each FAT
// type: fragmented files, FAT12's packed entries, a chain that loops, a
// bad-cluster marker in a chain and FAT32 entries with their reserved high
// bits set.

#include "card_image_builder.h"
#include "engine/fat/fat_chain_check.h"
#include "engine/fat/cluster_geometry.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/volume_search.h"
#include "engine/fat/volume_state.h"
#include "fat_volume_fixture.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace fat_fixture;
using test_support::CardImageBuilder;

namespace {

// The chain from `first` in copy 0 as the engine follows it.
QList<qint64> engine_chain(int first)
{
    QList<qint64> out;
    for (qint64 c = first; is_chain_cluster(c) && !out.contains(c); c = fat_next(int(c), 0))
        out << c;
    return out;
}

// Writes entry `cluster` into a FAT held in `fat`, in the type's layout.
void put_entry(QByteArray& fat, int bits, qint64 cluster, quint32 value)
{
    auto* bytes = reinterpret_cast<unsigned char*>(fat.data());
    if (bits == 12) {
        const qint64 at = cluster * 3 / 2;
        if (cluster & 1) {
            bytes[at] = static_cast<unsigned char>((bytes[at] & 0x0F) | ((value & 0x0F) << 4));
            bytes[at + 1] = static_cast<unsigned char>(value >> 4);
        } else {
            bytes[at] = static_cast<unsigned char>(value);
            bytes[at + 1] = static_cast<unsigned char>((bytes[at + 1] & 0xF0) | ((value >> 8) & 0x0F));
        }
    } else if (bits == 16) {
        le::put16(bytes + cluster * 2, static_cast<std::uint16_t>(value));
    } else {
        le::put32(bytes + cluster * 4, value);
    }
}

quint32 get_entry(const QByteArray& fat, int bits, qint64 cluster)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(fat.constData());
    if (bits == 12) {
        const qint64 at = cluster * 3 / 2;
        return cluster & 1 ? (bytes[at] >> 4) | (bytes[at + 1] << 4) : bytes[at] | ((bytes[at + 1] & 0x0F) << 8);
    }
    return bits == 16 ? le::get16(bytes + cluster * 2) : le::get32(bytes + cluster * 4);
}

} // namespace

class FatChainsTest : public QObject {
    Q_OBJECT

private slots:
    void chains_equal_mshowfat_data();
    void chains_equal_mshowfat();

private:
    QTemporaryDir dir;
};

void FatChainsTest::chains_equal_mshowfat_data()
{
    QTest::addColumn<int>("bits");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("cluster_sectors");
    QTest::addColumn<int>("mbr");
    QTest::newRow("FAT12") << 12 << qint64(2 << 20) << 1 << 0;
    QTest::newRow("FAT16") << 16 << qint64(32 << 20) << 2 << 0;
    QTest::newRow("FAT16 in a partition") << 16 << qint64(40 << 20) << 2 << 2048;
    QTest::newRow("FAT32") << 32 << qint64(64 << 20) << 1 << 0;
}

void FatChainsTest::chains_equal_mshowfat()
{
    QFETCH(int, bits);
    QFETCH(qint64, size);
    QFETCH(int, cluster_sectors);
    QFETCH(int, mbr);
    const int cluster = cluster_sectors * 512;
    const auto blob = [cluster](int clusters, char fill) { return QByteArray(clusters * cluster - 100, fill); };

    CardImageBuilder card;
    card.set_size(size).set_fat(bits).set_sectors_per_cluster(cluster_sectors).set_mbr(mbr)
        .add_file(QStringLiteral("DCIM/A.JPG"), blob(5, 'a'))
        .add_file(QStringLiteral("DCIM/B.JPG"), blob(3, 'b'))
        .add_file(QStringLiteral("DCIM/C.JPG"), blob(4, 'c'))
        .add_file(QStringLiteral("DCIM/E.JPG"), blob(7, 'e'))
        .delete_file(QStringLiteral("DCIM/B.JPG"))
        .add_file(QStringLiteral("DCIM/D.JPG"), blob(9, 'd')) // fills B's hole, then goes on
        .add_file(QStringLiteral("DCIM/F.JPG"), blob(6, 'f'));
    const QString image = dir.filePath(QStringLiteral("chains%1-%2.img").arg(bits).arg(mbr));
    const auto built = card.build(image);
    QVERIFY2(built.ok(), qPrintable(built.error));

    const qint64 part = qint64(mbr) * 512;
    const Geometry g = minfo(image, part);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    const qint64 fat0 = part + g.reserved * 512;
    const qint64 fat_bytes = g.sectors_per_fat * 512;

    QString error;
    const QList<qint64> a = mshowfat(image, part, QStringLiteral("DCIM/A.JPG"), &error);
    const QList<qint64> c = mshowfat(image, part, QStringLiteral("DCIM/C.JPG"), &error);
    const QList<qint64> e = mshowfat(image, part, QStringLiteral("DCIM/E.JPG"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(a.size(), 5);
    QCOMPARE(c.size(), 4);
    QCOMPARE(e.size(), 7);

    // Damage in both copies: A's last cluster loops back to its second, C's
    // second cluster is marked bad, and on FAT32 E's entries carry the
    // reserved high bits.
    QByteArray fat = read_bytes(image, fat0, fat_bytes);
    put_entry(fat, bits, a.last(), quint32(a[1]));
    const quint32 bad = bits == 12 ? 0xFF7 : bits == 16 ? 0xFFF7 : 0x0FFFFFF7;
    put_entry(fat, bits, c[1], bad);
    if (bits == 32)
        for (const qint64 cl : e)
            put_entry(fat, bits, cl, get_entry(fat, bits, cl) | 0xF0000000u);
    for (qint64 copy = 0; copy < g.fats; ++copy)
        QVERIFY(patch(image, fat0 + copy * fat_bytes, fat));

    RecordingSink sink;
    InputImage opened(image);
    QVERIFY(opened.ok());
    size_from_pbr = get_size_from_pbr();
    cluster_size = pbr.bpb.sectors_per_cluster * 512u;
    if (allocated_fatsize == 0)
        QVERIFY(read_fats(false));
    QCOMPARE(fattype, bits == 12 ? int(FAT12) : bits == 16 ? int(FAT16) : int(FAT32));
    init_fat_maps();

    for (const char* name : {"A", "C", "D", "E", "F"}) {
        const QString path = QStringLiteral("DCIM/%1.JPG").arg(QLatin1String(name));
        const QList<qint64> oracle = mshowfat(image, part, path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(engine_chain(int(oracle.first())), oracle);
    }
    QCOMPARE(engine_chain(int(a.first())), a); // the loop ends where A's clusters repeat
    QCOMPARE(engine_chain(int(c.first())), c.mid(0, 2));
    QVERIFY(bad_cluster(int(c[1])));
    QVERIFY(!bad_cluster(int(c[0])));
    QCOMPARE(calc_last_cluster(int(a.first()), 0), int(a.last()));

    // Choosing a copy: a chain that loops or ends early within the size is
    // unsound; the others are sound.
    QCOMPARE(check_fat_chain(int(a.first()), std::uint64_t(5 * cluster - 100), false), 0); // the loop lies past its size
    QCOMPARE(check_fat_chain(int(a.first()), std::uint64_t(6 * cluster - 100), false), -1);
    QCOMPARE(check_fat_chain(int(c.first()), std::uint64_t(4 * cluster - 100), false), -1);
    QCOMPARE(check_fat_chain(int(e.first()), std::uint64_t(7 * cluster - 100), false), 0);
    const QList<qint64> d = mshowfat(image, part, QStringLiteral("DCIM/D.JPG"), &error);
    // mtools fills B's hole on FAT12/16; on FAT32 it follows the free-cluster hint.
    if (bits != 32)
        QVERIFY2(d.last() - d.first() + 1 > d.size(), "D is meant to be fragmented");
    QCOMPARE(check_fat_chain(int(d.first()), std::uint64_t(9 * cluster - 100), false), 0);
    // The middle of a chain is no file's start.
    QCOMPARE(check_fat_chain(int(d[1]), std::uint64_t(cluster), false), -1);

    // The DCIM folder: its clusters hold directory entries beginning with
    // "." and "..", so its chain is sound; once its cluster is owned it is not.
    cluster2 = bits == 32 ? root_offset : root_offset + g.root_slots * 32;
    const QByteArray root_dir = read_bytes(image, root_offset, 512);
    const int at = root_dir.indexOf("DCIM       ");
    QVERIFY(at >= 0 && at % 32 == 0);
    direntry_t dcim;
    memcpy(&dcim, root_dir.constData() + at, sizeof dcim);
    QCOMPARE(check_direntry(dcim, false), 0);
    used_clusters[std::size_t(dcim.fat())] = 1;
    QCOMPARE(check_direntry(dcim, false), -1);
    QVERIFY(sink.fatals.isEmpty());
    reset_volume();
}

QTEST_GUILESS_MAIN(FatChainsTest)
#include "test_fat_chains.moc"
