// Finding the volume on card images built at test time: boot records, FAT
// copies, root directory, FAT type and geometry, checked against what minfo
// says; and the scan's limits on damaged or hostile cards.

#include "card_image_builder.h"
#include "engine/fat/cluster_geometry.h"
#include "engine/fat/dev_log.h"
#include "engine/io/device_io.h"
#include "engine/fat/fat_tables.h"
#include "engine/core/shared_state.h"
#include "engine/fat/volume_search.h"
#include "engine/fat/volume_state.h"
#include "fake_device.h"
#include "fat_volume_fixture.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace fat_fixture;
using test_support::CardImageBuilder;

namespace {

// One card to build and then damage. size is in bytes. fat is passed to set_fat. fats is the
// number of copies: 1 adds "--fats 1" to the build. zero_boot, damage_fat2 and claim choose what
// is patched after minfo has read the intact geometry.
struct Layout {
    const char* name;
    int fat;
    qint64 size;
    int cluster_sectors; // 0: mkfs.fat's choice
    int mbr;             // partition start sector, 0: none
    bool active;         // mark the partition active
    int fats;
    const char* label;
    bool system_folder;
    bool zero_boot;   // the boot sector (and a FAT32 backup) zeroed
    bool damage_fat2;
    const char* claim; // type text written over the boot record's, or ""
};

// layouts_data feeds these rows to layouts() by name. A row's index also picks its image file,
// card<row>.img. The 2.2 GB rows use 2200LL because 2200 << 20 does not fit in an int.
const Layout layouts[] = {
    {"FAT12 superfloppy 4 MB", 12, 4 << 20, 0, 0, false, 2, "", false, false, false, ""},
    {"FAT16 superfloppy 32 MB", 16, 32 << 20, 0, 0, false, 2, "", false, false, false, ""},
    {"FAT32 superfloppy 64 MB", 32, 64 << 20, 1, 0, false, 2, "", false, false, false, ""},
    {"FAT32 with 32 KB clusters", 32, 2200LL << 20, 64, 0, false, 2, "", false, false, false, ""},
    {"FAT16 partition at sector 2048", 16, 64 << 20, 0, 2048, false, 2, "", false, false, false, ""},
    {"FAT16 active partition at sector 8192", 16, 64 << 20, 0, 8192, true, 2, "", false, false, false, ""},
    {"FAT32 active partition at sector 8192", 32, 96 << 20, 1, 8192, true, 2, "", false, false, false, ""},
    {"active partition past the first tenth of a small card", 16, 32 << 20, 0, 8192, true, 2, "", false, false, false, ""},
    {"one FAT only", 16, 32 << 20, 0, 0, false, 1, "", false, false, false, ""},
    {"one FAT behind a partition table", 16, 64 << 20, 0, 2048, true, 1, "", false, false, false, ""},
    {"labelled card with DCIM and a system folder", 16, 32 << 20, 0, 0, false, 2, "CAMERA", true, false, false, ""},
    {"labelled FAT32 card", 32, 64 << 20, 1, 0, false, 2, "CAMERA", true, false, false, ""},
    {"boot sector zeroed", 16, 32 << 20, 0, 0, false, 2, "", false, true, false, ""},
    {"FAT copy 2 damaged", 16, 32 << 20, 0, 0, false, 2, "", false, false, true, ""},
    {"FAT32 boot sector and backup zeroed", 32, 64 << 20, 1, 0, false, 2, "", false, true, false, ""},
    {"FAT16 of 2.2 GB with its boot sector zeroed", 16, 2200LL << 20, 128, 0, false, 2, "", false, true, false, ""},
    {"FAT16 whose boot record says FAT12", 16, 64 << 20, 0, 0, false, 2, "", false, false, false, "FAT12   "},
    {"FAT16 whose boot record says FAT32", 16, 64 << 20, 0, 0, false, 2, "", false, false, false, "FAT32   "},
};

// What the recovery driver does with the search's results before it reads
// the FATs itself.
void analyse()
{
    // Runs the search that fills pbr, pbr_offset, fat_offset and root_offset. Its result is kept
    // in size_from_pbr, which layouts() checks.
    size_from_pbr = get_size_from_pbr();
    // The boot record supplies the cluster size only when one was found and gave a size. Otherwise
    // read_fats has to work the cluster size out, as in the zeroed-boot rows.
    if (pbr_offset != -1 && size_from_pbr != 0)
        cluster_size = pbr.bpb.sectors_per_cluster * 512u;
    // read_fats runs only if no FAT is loaded yet. init's reset_volume brings allocated_fatsize
    // back to zero before each test.
    if (allocated_fatsize == 0)
        read_fats(false);
}

QString hex(qint64 value)
{
    // Upper-case hexadecimal with no prefix, because the expected messages add "0x" themselves:
    // 1,048,576 gives "100000".
    return QString::number(value, 16).toUpper();
}

// A sector that reads as a root directory: one file at cluster 2.
QByteArray root_like_sector()
{
    QByteArray sector(512, '\0');
    // The 8.3 name fills the entry's first 11 bytes, with no dot.
    memcpy(sector.data(), "IMG_0001JPG", 11);
    // Attribute byte 0x20 marks an ordinary archived file.
    sector[11] = 0x20;
    // Bytes 26-27 hold the low word of the first cluster: cluster 2.
    sector[26] = 2;
    // Bytes 28-31 hold the size, little-endian: 0x03E8 is 1,000 bytes.
    sector[28] = char(0xE8);
    sector[29] = 3;
    return sector;
}

} // namespace

// Each test reads and writes the engine's global volume state directly. That is why init and
// cleanup reset it around every test. dir lasts as long as the test object and holds every image
// built.
class VolumeSearchTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layouts_data();
    void layouts();
    void failing_card_is_still_read();
    void garbage_hidden_sectors_do_not_stretch_the_scan();
    void stop_request_ends_the_scan();
    void hostile_boot_records_never_crash();
    void reading_fats_without_a_cluster_size_is_not_fatal();
    void estimated_cluster_size_is_a_power_of_two_data();
    void estimated_cluster_size_is_a_power_of_two();
    void huge_sectors_per_fat_stays_bounded();
    void small_fat32_becomes_fat16();
    void fat_ending_at_the_root_is_one_copy();
    void reset_empties_the_volume();
    void dev_log_lists_the_parameters();

private:
    QTemporaryDir dir;
};

void VolumeSearchTest::init()
{
    QVERIFY(dir.isValid());
    // Tests change forced_fattype, size_from_pbr and input_size themselves, and reset_volume does
    // not restore all of them, so they are cleared here.
    forced_fattype = FAT_AUTO;
    size_from_pbr = 0;
    input_size = 0;
    reset_volume();
}

void VolumeSearchTest::cleanup()
{
    reset_volume();
}

void VolumeSearchTest::layouts_data()
{
    // Only the row index is passed, and the test reads the whole Layout from it.
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(std::size(::layouts)); ++i)
        QTest::newRow(::layouts[i].name) << i;
}

void VolumeSearchTest::layouts()
{
    QFETCH(int, row);
    const Layout& l = ::layouts[row];

    CardImageBuilder card;
    card.set_size(l.size).set_fat(l.fat).set_sectors_per_cluster(l.cluster_sectors).set_mbr(l.mbr);
    if (*l.label)
        card.set_label(QString::fromLatin1(l.label));
    // Files of several sizes, so the FAT holds chains of different lengths. The 400,000-byte movie
    // spans many clusters whatever the cluster size.
    card.add_jpeg(QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), QSize(1024, 768), 1)
        .add_jpeg(QStringLiteral("DCIM/100TEST/IMG_0002.JPG"), QSize(640, 480), 2)
        .add_file(QStringLiteral("NOTES.TXT"), QByteArray(3000, 'n'))
        .add_file(QStringLiteral("DCIM/100TEST/MVI_0003.MOV"), QByteArray(400000, 'm'));
    if (l.system_folder)
        card.make_folder(QStringLiteral("System Volume Information"))
            .set_attributes(QStringLiteral("System Volume Information"), QStringLiteral("+s+h"));
    QStringList extra;
    // The builder has no call for the FAT count, so it is passed to the script through build_with.
    if (l.fats == 1)
        extra << QStringLiteral("--fats") << QStringLiteral("1");
    const QString image = dir.filePath(QStringLiteral("card%1.img").arg(row));
    const auto built = build_with(card, image, extra);
    QVERIFY2(built.ok(), qPrintable(built.error));

    // The partition's start in bytes: 0 for a superfloppy, 2048 * 512 = 1,048,576 for the
    // sector-2048 rows.
    const qint64 part = qint64(l.mbr) * 512;
    // The geometry is read before any damage, so it holds the true layout the search must find.
    const Geometry g = minfo(image, part);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    QCOMPARE(g.fats, qint64(l.fats));

    if (l.active) {
        // Byte 446 is the status byte of the first partition entry; 0x80 marks that partition
        // active.
        QVERIFY(patch(image, 446, QByteArray(1, char(0x80))));
        // A stale boot record before the partition: the scan jumps over it
        // to the active partition's start.
        if (l.fats == 2)
            QVERIFY(patch(image, 100 * 512, read_bytes(image, part, 512)));
    }
    if (l.zero_boot) {
        // Zeroing the boot sector makes the search locate the FATs and root without a boot record.
        QVERIFY(patch(image, part, QByteArray(512, '\0')));
        if (l.fat == 32)
            QVERIFY(patch(image, part + 6 * 512, QByteArray(512, '\0')));
    }
    if (*l.claim)
        QVERIFY(patch(image, part + (QByteArray(l.claim).startsWith("FAT32") ? 82 : 54), QByteArray(l.claim)));
    // The first FAT starts after the reserved sectors: with 4 reserved sectors at partition 0 that
    // is byte 2,048.
    const qint64 fat0 = part + g.reserved * 512;
    const qint64 fat_bytes = g.sectors_per_fat * 512;
    if (l.damage_fat2) {
        // 8 KB of noise over the start of copy 2. The fixed seed gives the same bytes on every
        // run.
        QByteArray noise(8192, '\0');
        QRandomGenerator rng(42);
        for (char& c : noise)
            c = char(rng.bounded(256));
        QVERIFY(patch(image, fat0 + fat_bytes, noise));
    }

    RecordingSink sink;
    InputImage opened(image);
    QVERIFY(opened.ok());
    analyse();
    QVERIFY2(sink.fatals.isEmpty(), qPrintable(sink.fatals.join('\n')));

    // Maps minfo's entry width onto the engine's type constants. Any width other than 12 or 16
    // counts as FAT32.
    const int type = g.fat_bits == 12 ? FAT12 : g.fat_bits == 16 ? FAT16 : FAT32;
    const qint64 cluster_bytes = g.cluster_sectors * 512;
    const qint64 data_start = fat0 + g.fats * fat_bytes;
    // A FAT32 root is a chain in the data area starting at root_cluster. Root cluster 2 puts it at
    // data_start itself. FAT12 and FAT16 roots start right after the last FAT copy.
    const qint64 expected_root = type == FAT32 ? data_start + (g.root_cluster - 2) * cluster_bytes : data_start;
    // The number of entries one copy holds, plus 2, capped at the type's largest cluster plus one.
    // At four half-bytes per FAT16 entry, a 16,384-byte copy gives 16384 * 2 / 4 + 2 = 8,194.
    const qint64 expected_max = std::min<qint64>(fat_bytes * 2 / fat_nibbles[type] + 2, fat_largest[type] + 1);

    // With the boot sector zeroed, pbr_offset stays -1, but the FATs and root must still be found
    // where minfo put them.
    QCOMPARE(pbr_offset, l.zero_boot ? qint64(-1) : part);
    QCOMPARE(fat_offset[0], fat0);
    QCOMPARE(fat_offset[1], l.fats == 2 ? fat0 + fat_bytes : qint64(-1));
    QCOMPARE(root_offset, expected_root);
    QCOMPARE(fattype, type);
    if (l.zero_boot) {
        // Estimated from the FAT's size: the FAT covers at least every
        // cluster, so the estimate is never above the real size.
        QVERIFY(cluster_size >= 512 && cluster_size <= cluster_bytes);
        // x & (x - 1) is zero only for a power of two or zero, and the check above already rules
        // out zero.
        QCOMPARE(cluster_size & (cluster_size - 1), 0u);
    } else {
        QCOMPARE(qint64(cluster_size), cluster_bytes);
    }
    QCOMPARE(qint64(max_cluster), expected_max);
    QCOMPARE(qint64(fatsize), fat_bytes);
    // The size comes from the boot record's total sector count. A zeroed record gives no size.
    QCOMPARE(size_from_pbr, l.zero_boot ? qint64(0) : g.total_sectors * 512);

    const bool mbr_reported = sink.messages.contains(QStringLiteral("Found Master Boot Record at 0x0 (sector 0)..."));
    // The MBR message must appear exactly for the rows that have a partition table.
    QCOMPARE(mbr_reported, l.mbr != 0);
    if (!l.zero_boot)
        QVERIFY(sink.messages.contains(QStringLiteral("Found Partition Boot Record at 0x%1 (sector %2)...").arg(hex(part)).arg(part / 512)));
    QVERIFY(sink.messages.contains(QStringLiteral("Found Root Directory at 0x%1 (sector %2)...").arg(hex(expected_root)).arg(expected_root / 512)));
}

void VolumeSearchTest::failing_card_is_still_read()
{
    CardImageBuilder card;
    card.set_size(32 << 20).set_fat(16)
        .add_jpeg(QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), QSize(1024, 768), 1)
        .add_file(QStringLiteral("DCIM/100TEST/MVI_0002.MOV"), QByteArray(400000, 'm'));
    const auto built = card.build(dir.filePath(QStringLiteral("failing.img")));
    QVERIFY2(built.ok(), qPrintable(built.error));
    const Geometry g = minfo(built.path, 0);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    const qint64 fat0 = g.reserved * 512;
    const qint64 fat_bytes = g.sectors_per_fat * 512;

    // FaultyRawIo fails reads of the sectors it is given. This sink is fake_device's, whose lists
    // are reached through methods.
    fake_device::FaultyRawIo raw;
    fake_device::RecordingSink sink;
    InputImage opened(built.path);
    QVERIFY(opened.ok());
    // Must follow InputImage, which sets the input handle being marked.
    raw.mark_faulty(input);
    // Copy 2's first sector, a sector inside copy 1 and one of the root's
    // neighbours cannot be read.
    raw.fail_sector((fat0 + fat_bytes) / 512);
    raw.fail_sector(fat0 / 512 + 3);
    raw.fail_sector((fat0 + 2 * fat_bytes) / 512 + 5);
    analyse();
    QVERIFY(sink.fatals().isEmpty());
    // At least one recorded read error shows the faults were actually hit during the search.
    QVERIFY(!sink.error_sectors().isEmpty());
    QCOMPARE(pbr_offset, qint64(0));
    QCOMPARE(fat_offset[0], fat0);
    QCOMPARE(fat_offset[1], fat0 + fat_bytes);
    QCOMPARE(root_offset, fat0 + 2 * fat_bytes);
    QCOMPARE(fattype, int(FAT16));
    // Drops the faults before InputImage closes the input at scope end.
    raw.clear_faults();
}

void VolumeSearchTest::garbage_hidden_sectors_do_not_stretch_the_scan()
{
    // An empty volume: the root holds nothing the scan could recognise, so
    // it runs to its limit. Something root-like lies far beyond the FAT area.
    CardImageBuilder card;
    card.set_size(32 << 20).set_fat(16);
    const auto built = card.build(dir.filePath(QStringLiteral("hidden.img")));
    QVERIFY2(built.ok(), qPrintable(built.error));
    // Puts the root-like sector at 2 MB, sector 4,096.
    QVERIFY(patch(built.path, 2 << 20, root_like_sector()));

    // The same image is checked with no hidden sectors and with a huge, garbage count.
    for (const quint32 hidden : {0u, 0x00FFFFFFu}) {
        QByteArray field(4, '\0');
        qToLittleEndian(hidden, field.data());
        // BPB offset 17, absolute byte 28, holds the little-endian hidden-sector count.
        QVERIFY(patch(built.path, 11 + 17, field));
        RecordingSink sink;
        InputImage opened(built.path);
        // Only the search runs here. read_fats is not called.
        get_size_from_pbr();
        QCOMPARE(pbr_offset, qint64(0));
        QVERIFY(fat_offset[1] > fat_offset[0]);
        // The scan never reached the root-like sector; the root is where
        // the sound record puts it.
        QVERIFY2(sink.messages.filter(QStringLiteral("Found Root Directory")).isEmpty(), qPrintable(sink.messages.join('\n')));
        // The FAT layout is unchanged, so the root follows copy 2 by one copy's length: fat1 +
        // (fat1 - fat0).
        QCOMPARE(root_offset, 2 * fat_offset[1] - fat_offset[0]);
    }
}

void VolumeSearchTest::stop_request_ends_the_scan()
{
    CardImageBuilder card;
    card.set_size(32 << 20).set_fat(16).add_file(QStringLiteral("A.TXT"), "a");
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    RecordingSink sink;
    // Set before the search starts, so its first cancellation check stops it with nothing found.
    sink.stop = true;
    InputImage opened(built.path);
    QCOMPARE(get_size_from_pbr(), qint64(0));
    QCOMPARE(pbr_offset, qint64(-1));
    QCOMPARE(fat_offset[0], qint64(-1));
}

void VolumeSearchTest::hostile_boot_records_never_crash()
{
    // Random partition tables and boot records (signed, with random fields)
    // in front of random FAT-looking sectors: the search ends, stays inside
    // its window and allocates nothing absurd.
    const QString path = dir.filePath(QStringLiteral("hostile.img"));
    QFile file(path);
    // A 16 MB image of zeros, which every round reuses.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(16 << 20));
    file.close();
    // The fixed seed makes the 40 rounds repeat exactly.
    QRandomGenerator rng(2024);
    const auto random_bytes = [&](int count) {
        QByteArray bytes(count, '\0');
        for (char& c : bytes)
            c = char(rng.bounded(256));
        return bytes;
    };
    RecordingSink sink;
    // Every round writes a new sector 0 over the same file. FAT-like sectors from earlier rounds
    // stay, so later rounds see more candidates.
    for (int round = 0; round < 40; ++round) {
        QByteArray boot = random_bytes(512);
        // The jump byte and the 55 AA signature make the random sector pass as a boot record.
        boot[0] = char(0xEB);
        boot[510] = 0x55;
        boot[511] = char(0xAA);
        boot[11] = 0; // 512 bytes per sector
        boot[12] = 2;
        if (round % 2) { // a partition table pointing somewhere in the card
            // Odd rounds clear the jump byte, so the sector reads as a partition table instead.
            boot[0] = 0;
            boot[1] = 0;
            for (int e = 0; e < 4; ++e) {
                char* entry = boot.data() + 446 + 16 * e;
                // Only the first entry is marked active.
                entry[0] = char(e == 0 ? 0x80 : 0);
                // Offsets 8 and 12 hold each entry's start sector and length. Values below 40,000
                // sectors (20,480,000 bytes) can point past the 16 MB image.
                qToLittleEndian(quint32(rng.bounded(40000u)), entry + 8);
                qToLittleEndian(quint32(rng.bounded(40000u)), entry + 12);
            }
        }
        QVERIFY(patch(path, 0, boot));
        for (int k = 0; k < 6; ++k) {
            QByteArray fat = random_bytes(512);
            // F8 FF FF is how a FAT's first entries begin on a fixed disk, so the search takes
            // these random sectors for FATs.
            fat[0] = char(0xF8);
            fat[1] = char(0xFF);
            fat[2] = char(0xFF);
            // Each FAT-like sector goes somewhere in the first 3,000 sectors (1.5 MB).
            QVERIFY(patch(path, qint64(rng.bounded(3000u)) * 512, fat));
        }
        InputImage opened(path);
        size_from_pbr = get_size_from_pbr();
        // sectors_per_cluster may be random or zero, so read_fats gets cluster sizes of every
        // kind.
        cluster_size = pbr.bpb.sectors_per_cluster * 512u;
        read_fats(false);
        QVERIFY(sink.fatals.isEmpty());
        // However large the random record's fields, the FAT buffer stays at or below 1 MB.
        QVERIFY(allocated_fatsize <= 1u << 20);
        // The root must stay inside a tenth of the card plus 1 MB.
        QVERIFY(root_offset < input_size / 10 + (1 << 20));
        QVERIFY(max_cluster >= 0);
    }
    size_from_pbr = 0;
}

void VolumeSearchTest::reading_fats_without_a_cluster_size_is_not_fatal()
{
    QFile blank(dir.filePath(QStringLiteral("blank.img")));
    QVERIFY(blank.open(QIODevice::WriteOnly) && blank.resize(8 << 20));
    blank.close();
    RecordingSink sink;
    InputImage opened(blank.fileName());
    reset_volume();
    // With probing on, a blank card gives read_fats nothing to accept, so it returns false.
    QVERIFY(!read_fats(true)); // probing: nothing to go on
    // Without probing, it succeeds and fills in an estimated cluster size and cluster count.
    QVERIFY(read_fats(false));
    QVERIFY(sink.fatals.isEmpty());
    QVERIFY(cluster_size >= 512 && cluster_size <= 65536);
    QCOMPARE(cluster_size & (cluster_size - 1), 0u);
    QVERIFY(max_cluster > 2);
}

void VolumeSearchTest::estimated_cluster_size_is_a_power_of_two_data()
{
    // per_cluster sets the image size per FAT entry. expected is the cluster size read_fats must
    // choose, which never exceeds 65,536 in these rows.
    QTest::addColumn<qint64>("per_cluster");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("small") << qint64(600) << 512u;
    QTest::newRow("16,000-odd bytes") << qint64(16100) << 16384u;
    QTest::newRow("a 48-unit row") << qint64(45000) << 32768u;
    QTest::newRow("a 96-unit row") << qint64(97000) << 65536u;
    QTest::newRow("beyond the table") << qint64(900000) << 65536u;
}

void VolumeSearchTest::estimated_cluster_size_is_a_power_of_two()
{
    QFETCH(qint64, per_cluster);
    QFETCH(quint32, expected);
    // Two FAT16 copies of 16,384 bytes: 8,194 entries.
    const qint64 size = per_cluster * 8194;
    QFile sparse(dir.filePath(QStringLiteral("sparse.img")));
    QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(size));
    sparse.close();
    RecordingSink sink;
    InputImage opened(sparse.fileName());
    reset_volume();
    // Forcing FAT16 and placing both copies by hand leaves read_fats only the cluster size to
    // estimate.
    forced_fattype = FAT16;
    fat_offset[0] = 512;
    fat_offset[1] = 512 + 16384;
    QVERIFY(read_fats(false));
    // Restored before the checks, because a failing QCOMPARE returns from the test at once.
    forced_fattype = FAT_AUTO;
    QCOMPARE(max_cluster, 8194);
    QCOMPARE(cluster_size, expected);
}

void VolumeSearchTest::huge_sectors_per_fat_stays_bounded()
{
    QFile blank(dir.filePath(QStringLiteral("huge.img")));
    QVERIFY(blank.open(QIODevice::WriteOnly) && blank.resize(32 << 20));
    blank.close();
    RecordingSink sink;
    InputImage opened(blank.fileName());
    reset_volume();
    pbr_offset = 0;
    pbr.jump[0] = 0xEB;
    pbr.bpb.sectors_per_cluster = 8;
    pbr.bpb.fat_count = 2;
    le::put16(pbr.bpb.bytes_per_sector_, 512);
    le::put16(pbr.bpb.reserved_sectors_, 32);
    // A FAT32 sectors-per-FAT count of 0x7FFFFFFF describes a FAT far larger than the 32 MB image.
    le::put32(pbr.info.fat32.sectors_per_fat32_, 0x7FFFFFFF);
    memcpy(pbr.info.fat32.fs_type, "FAT32   ", 8);
    // A 32 MB volume with 4,096-byte clusters has 8,192 clusters.
    size_from_pbr = 32 << 20;
    cluster_size = 4096;
    QVERIFY(read_fats(false));
    QVERIFY(sink.fatals.isEmpty());
    // 8,192 clusters of 4 KB: no FAT needs more than a few dozen KB.
    QVERIFY2(allocated_fatsize <= 256 * 1024, qPrintable(QString::number(allocated_fatsize)));
    // The gap between the two copies is bounded too, not just the buffer.
    QVERIFY(fat_offset[1] - fat_offset[0] <= 256 * 1024);
    size_from_pbr = 0;
}

void VolumeSearchTest::small_fat32_becomes_fat16()
{
    // 1,000,000,000 bytes whose boot record says FAT32 but whose table holds
    // 60,000 FAT32 entries: too few clusters for FAT32.
    QFile sparse(dir.filePath(QStringLiteral("small32.img")));
    QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(1000000000));
    sparse.close();
    RecordingSink sink;
    InputImage opened(sparse.fileName());
    reset_volume();
    memcpy(pbr.info.fat32.fs_type, "FAT32   ", 8);
    fat_offset[0] = 512;
    // The copies sit 240,000 bytes apart: 60,000 four-byte FAT32 entries.
    fat_offset[1] = 512 + 240000;
    QVERIFY(read_fats(false));
    QCOMPARE(fattype, FAT16);
    // Read as FAT16 the table has 120,002 entries, but FAT16 numbers end at
    // 0xFFEF: the values above are markers, never clusters.
    QCOMPARE(max_cluster, 0xFFF0);
}

void VolumeSearchTest::fat_ending_at_the_root_is_one_copy()
{
    QFile sparse(dir.filePath(QStringLiteral("rootdistance.img")));
    QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(8 << 20));
    sparse.close();
    RecordingSink sink;
    InputImage opened(sparse.fileName());
    reset_volume();
    fat_offset[0] = 512;
    // The root begins 8,192 bytes after the first FAT. Only one copy of that size fits, so
    // read_fats has to conclude the card has one FAT.
    root_offset = 512 + 8192;
    QVERIFY(read_fats(true));
    QCOMPARE(fatsize, 8192u);
    QCOMPARE(fat_offset[1], qint64(-1));
    QCOMPARE(int(pbr.bpb.fat_count), 1);
}

void VolumeSearchTest::reset_empties_the_volume()
{
    // Every field is set away from its reset value, so each check below proves reset_volume
    // cleared it.
    input_size = 4'000'000'000LL;
    pbr_offset = 5;
    fat_offset[0] = fat_offset[1] = root_offset = 7;
    max_cluster = 100;
    cluster_size = 2048;
    cluster2 = 99;
    cluster_shift = 512;
    file_number = 42;
    shifting_enabled = 1;
    aborted = true;
    // Allocates FAT buffers and maps so the reset has memory to release.
    alloc_fats(1000, true);
    init_fat_maps();
    used_clusters[5] = 1;
    pbr.jump[0] = 0xEB;
    root.add_entry(lfn_t(), 0);
    reset_volume();
    // With a 4,000,000,000-byte input, reset picks FAT32. With 2,000,000,000 bytes it picks FAT16.
    QCOMPARE(fattype, FAT32);
    QCOMPARE(pbr_offset, qint64(-1));
    QCOMPARE(fat_offset[0], qint64(-1));
    QCOMPARE(fat_offset[1], qint64(-1));
    QCOMPARE(root_offset, qint64(-1));
    QCOMPARE(max_cluster, 0);
    QCOMPARE(cluster_size, 0u);
    QCOMPARE(cluster2, qint64(-1));
    QCOMPARE(cluster_shift, 0);
    QCOMPARE(allocated_fatsize, 0u);
    QVERIFY(fats[0].empty() && ofats[0].empty() && used_clusters.empty());
    QCOMPARE(file_number, 1);
    QCOMPARE(shifting_enabled, -1);
    QVERIFY(!aborted);
    QCOMPARE(pbr.jump[0], 0);
    QCOMPARE(root.child_count(), std::size_t(0));
    input_size = 2'000'000'000LL;
    reset_volume();
    QCOMPARE(fattype, FAT16);
    // input_size is zeroed by hand, because reset_volume does not clear it.
    input_size = 0;
}

void VolumeSearchTest::dev_log_lists_the_parameters()
{
    // In test mode the log is written to test_prefix followed by "dev.log".
    test_mode = true;
    test_prefix = QFile::encodeName(dir.filePath(QStringLiteral("card_"))).toStdString();
    original_device_size = 33554432;
    input_size = 33554432;
    // The "size from pbr" line shows found_pbr_size and marks it ignored while size_from_pbr is 0.
    found_pbr_size = 33554432;
    size_from_pbr = 0;
    pbr_offset = 0;
    fat_offset[0] = 2048;
    fat_offset[1] = 34816;
    // -1 is printed as its 64-bit two's complement, 0xFFFFFFFFFFFFFFFF.
    root_offset = -1;
    cluster2 = 0x14000;
    cluster_size = 2048;
    fattype = FAT16;
    fatsize = 32768;
    max_cluster = 16386;
    allocated_fatsize = 65536;
    write_dev_log();
    test_mode = false;
    QFile log(dir.filePath(QStringLiteral("card_dev.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(log.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 14); // thirteen lines and the final newline
    QCOMPARE(lines[0], QStringLiteral("; TIDEWHISTLE DEVICE PARAMETERS LOG FILE"));
    QCOMPARE(lines[1], QStringLiteral("; device size   : 0x2000000 (33554432)"));
    QCOMPARE(lines[2], QStringLiteral("; size from pbr : 0x2000000 (33554432) => ignored"));
    QCOMPARE(lines[4], QStringLiteral("; pbr offset    : 0x0"));
    QCOMPARE(lines[5], QStringLiteral("; fat offsets   : 0x800 0x8800"));
    QCOMPARE(lines[6], QStringLiteral("; root offset   : 0xFFFFFFFFFFFFFFFF"));
    QCOMPARE(lines[7], QStringLiteral("; cluster2      : 0x14000"));
    QCOMPARE(lines[8], QStringLiteral("; cluster size  : 2048"));
    QCOMPARE(lines[9], QStringLiteral("; fattype       : FAT16"));
    QCOMPARE(lines[10], QStringLiteral("; fat size      : 32768"));
    QCOMPARE(lines[11], QStringLiteral("; allocated fat : 65536"));
    QCOMPARE(lines[12], QStringLiteral("; max cluster   : 16386"));

    // A log that cannot be created costs a line on stderr, nothing more.
    test_mode = true;
    // The folder does not exist, so the log cannot be created. The call must return, and no file
    // may appear.
    test_prefix = QFile::encodeName(dir.filePath(QStringLiteral("missing/folder/card_"))).toStdString();
    write_dev_log();
    test_mode = false;
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("missing/folder/card_dev.log"))));
    // The size globals and allocated_fatsize are cleared by hand so they do not reach later tests.
    original_device_size = input_size = 0;
    allocated_fatsize = 0;
}

QTEST_GUILESS_MAIN(VolumeSearchTest)
#include "test_volume_search.moc"
