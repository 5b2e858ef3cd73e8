// Every entry of a card's partition table is a volume: a first partition
// whose boot record is zeroed, damaged or unreadable, partitions of a GUID
// partition table, a second partition that overlaps the first or that a
// short image cuts, and an entry that starts inside the volume before it.
// Every file comes back byte for byte, under its volume's folder by its path
// where the card still names it.

#include "recovery_fixture.h"
#include "card_faults.h"
#include "partitioned_disk.h"
#include "test_support.h"

#include "engine/fat/partition_table.h"
#include "engine/fat/volume_search.h"
#include "engine/io/sector_reader.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace fat_fixture;
using namespace recovery_fixture;

namespace {

constexpr qint64 MB = 1 << 20;
constexpr qint64 FIRST_SECTOR = 2048;

enum class Damage {
    None,
    RecordZeroed,           // the first partition's boot sector zeroed
    LabelAttributeFlipped,  // its root's label entry's attribute byte inverted
    DotEntryWiped,          // its first folder's "." entry zeroed
    RecordUnreadable,       // its boot sector fails to read
    SecondOverlapping,      // the first entry reaches 4 MB into the second partition
    CutShort,               // the image ends 1 MB before the second partition does
    EntryInsideFirst,       // a third entry starts inside the first volume's data
    SecondRecordZeroed,     // the second partition's boot sector zeroed
    SecondTablesZeroed,     // the second partition's boot record and FATs zeroed
    SecondOtherType,        // the same, and its entry typed for Linux (0x83)
    FirstOtherType,         // the first's boot record and FATs zeroed, its entry typed for Linux
};

struct EntriesRow {
    test_support::PartitionTable table;
    int fat;
    int partitions; // 1 or 2
    Damage damage;
    // The first volume's files come back by their names but outside their
    // folders: the first folder no longer reads as one.
    bool first_folders_lost = false;
    // The second volume's files come back by their contents: nothing of its
    // file system tells where its clusters lie.
    bool second_by_content = false;
};

const QStringList first_paths = {
    "DCIM/100CANON/IMG_0001.JPG", "DCIM/100CANON/IMG_0002.JPG", "DCIM/100CANON/IMG_0003.JPG",
    "DCIM/100CANON/IMG_0004.JPG", "DCIM/100CANON/IMG_0005.JPG", "DCIM/100CANON/IMG_0006.JPG",
};
const QStringList second_paths = {
    "DCIM/101CANON/IMG_0101.JPG", "DCIM/101CANON/IMG_0102.JPG", "DCIM/101CANON/IMG_0103.JPG",
    "DCIM/101CANON/IMG_0104.JPG", "DCIM/101CANON/NOTES.TXT", "MISC/IMG_0106.JPG",
};

QString paths_of(const std::vector<FoundFile>& files)
{
    QStringList paths;
    for (const FoundFile& f : files)
        paths << f.path;
    return paths.join(QStringLiteral(", "));
}

// Little-endian bytes of `value`, `width` of them.
QByteArray le_bytes(quint64 value, int width)
{
    QByteArray bytes(width, '\0');
    for (int i = 0; i < width; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// The byte offset of the root (FAT12/16) or of the root's cluster (FAT32)
// of the volume at `offset`.
qint64 root_offset_of(const QString& image, qint64 offset, const Geometry& g)
{
    const qint64 fixed_root = offset + (g.reserved + g.fats * g.sectors_per_fat) * 512;
    if (g.fat_bits != 32)
        return fixed_root;
    const qint64 root_cluster = qFromLittleEndian<quint32>(read_bytes(image, offset + 44, 4).constData());
    return fixed_root + (root_cluster - 2) * g.cluster_sectors * 512;
}

qint64 data_offset_of(qint64 offset, const Geometry& g)
{
    return offset + (g.reserved + g.fats * g.sectors_per_fat) * 512 + g.root_slots * 32;
}


// One GUID table entry: a basic data partition from `first` to `last` (its
// sectors counted from the table).
struct GptEntry {
    quint64 first;
    quint64 last;
};

// A protective MBR at `table`, a GUID header that lists `entries` in the
// sector after it (when `primary`) and a copy of that header in the image's
// last sector (when `backup`); the array in the two sectors after the
// primary header's place.
bool write_gpt(const QString& image, qint64 table, const std::vector<GptEntry>& entries, bool primary, bool backup)
{
    QByteArray mbr(512, '\0');
    mbr[446 + 4] = char(0xEE);
    mbr.replace(446 + 8, 4, le_bytes(1, 4));
    mbr.replace(446 + 12, 4, le_bytes(0xFFFFFFFF, 4));
    mbr[510] = 0x55;
    mbr[511] = char(0xAA);
    const int count = int(entries.size());
    QByteArray header(512, '\0');
    header.replace(0, 8, "EFI PART");
    header.replace(12, 4, le_bytes(92, 4));
    header.replace(72, 8, le_bytes(2, 8));
    header.replace(80, 4, le_bytes(quint64(count), 4));
    header.replace(84, 4, le_bytes(128, 4));
    static const char basic_data[16] = {char(0xA2), char(0xA0), char(0xD0), char(0xEB), char(0xE5), char(0xB9), 0x33, 0x44,
                                        char(0x87), char(0xC0), 0x68, char(0xB6), char(0xB7), 0x26, char(0x99), char(0xC7)};
    QByteArray array(count * 128, '\0');
    for (int i = 0; i < count; ++i) {
        array.replace(i * 128, 16, QByteArray(basic_data, 16));
        array[i * 128 + 16] = char(i + 1); // its own GUID
        array.replace(i * 128 + 32, 8, le_bytes(entries[i].first, 8));
        array.replace(i * 128 + 40, 8, le_bytes(entries[i].last, 8));
    }
    const qint64 size = QFileInfo(image).size();
    return patch(image, table, mbr) && patch(image, table + 1024, array) && (!primary || patch(image, table + 512, header)) &&
           (!backup || patch(image, size - 512, header));
}

} // namespace

Q_DECLARE_METATYPE(EntriesRow)
Q_DECLARE_METATYPE(std::vector<GptEntry>)

class PartitionEntriesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void every_partition_entry_is_a_volume_data();
    void every_partition_entry_is_a_volume();
    void gpt_entries_lie_inside_the_input_data();
    void gpt_entries_lie_inside_the_input();
    void a_long_gpt_lists_at_most_the_volumes_followed();

private:
    std::unique_ptr<EndCountingSink> sink;
    QTemporaryDir work;
};

void PartitionEntriesTest::init()
{
    sink = std::make_unique<EndCountingSink>();
    set_quick_options();
    clear_recovery_hooks();
}

void PartitionEntriesTest::cleanup()
{
    set_raw_io_hooks(RawIoHooks());
    clear_recovery_hooks();
    reset_volume();
    sink.reset();
}

void PartitionEntriesTest::every_partition_entry_is_a_volume_data()
{
    using test_support::PartitionTable;
    QTest::addColumn<EntriesRow>("row");
    const std::pair<Damage, const char*> damages[] = {
        {Damage::RecordZeroed, "boot record zeroed"},
        {Damage::LabelAttributeFlipped, "root label's attribute byte flipped"},
        {Damage::DotEntryWiped, "first folder's \".\" entry wiped"},
        {Damage::RecordUnreadable, "boot sector unreadable"},
    };
    for (const auto& [damage, name] : damages)
        QTest::addRow("two FAT16 partitions, the first's %s", name)
            << EntriesRow{PartitionTable::mbr, 16, 2, damage, damage == Damage::DotEntryWiped};
    QTest::newRow("two FAT32 partitions, the first's boot record zeroed, its backup intact")
        << EntriesRow{PartitionTable::mbr, 32, 2, Damage::RecordZeroed};
    QTest::newRow("two FAT32 partitions, the first's boot sector unreadable, its backup intact")
        << EntriesRow{PartitionTable::mbr, 32, 2, Damage::RecordUnreadable};
    QTest::newRow("two FAT32 partitions in a GUID partition table") << EntriesRow{PartitionTable::gpt, 32, 2, Damage::None};
    QTest::newRow("two FAT16 partitions in a GUID partition table") << EntriesRow{PartitionTable::gpt, 16, 2, Damage::None};
    QTest::newRow("GUID partition table, the first's boot record zeroed")
        << EntriesRow{PartitionTable::gpt, 16, 2, Damage::RecordZeroed};
    QTest::newRow("one FAT16 partition, its root label's attribute byte flipped")
        << EntriesRow{PartitionTable::mbr, 16, 1, Damage::LabelAttributeFlipped};
    QTest::newRow("one FAT16 partition, its boot record zeroed") << EntriesRow{PartitionTable::mbr, 16, 1, Damage::RecordZeroed};
    QTest::newRow("a second FAT16 partition the first entry overlaps")
        << EntriesRow{PartitionTable::mbr, 16, 2, Damage::SecondOverlapping};
    QTest::newRow("a second FAT32 partition the first entry overlaps")
        << EntriesRow{PartitionTable::mbr, 32, 2, Damage::SecondOverlapping};
    QTest::newRow("two FAT16 partitions, the image cut 1 MB short") << EntriesRow{PartitionTable::mbr, 16, 2, Damage::CutShort};
    QTest::newRow("two FAT32 partitions, the image cut 1 MB short") << EntriesRow{PartitionTable::mbr, 32, 2, Damage::CutShort};
    QTest::newRow("an entry starting inside the first volume") << EntriesRow{PartitionTable::mbr, 16, 2, Damage::EntryInsideFirst};
    QTest::newRow("two FAT16 partitions, the second's boot record zeroed")
        << EntriesRow{PartitionTable::mbr, 16, 2, Damage::SecondRecordZeroed};
    QTest::newRow("two FAT32 partitions, the second's boot record and backup zeroed")
        << EntriesRow{PartitionTable::mbr, 32, 2, Damage::SecondRecordZeroed};
    QTest::newRow("two FAT16 partitions, the second's boot record and FATs zeroed")
        << EntriesRow{PartitionTable::mbr, 16, 2, Damage::SecondTablesZeroed, false, true};
    QTest::newRow("a FAT16 partition, then one typed for Linux without a FAT record")
        << EntriesRow{PartitionTable::mbr, 16, 2, Damage::SecondOtherType, false, true};
    QTest::newRow("a partition typed for Linux without a FAT record, then a FAT16 one")
        << EntriesRow{PartitionTable::mbr, 16, 2, Damage::FirstOtherType};
    QTest::newRow("a partition typed for Linux without a FAT record, then a FAT32 one")
        << EntriesRow{PartitionTable::mbr, 32, 2, Damage::FirstOtherType};
}

// The card: partitions of 63 MB from sector 2,048 on a 128 MB disk, status
// 0 as partitioning tools leave it, six files each.
void PartitionEntriesTest::every_partition_entry_is_a_volume()
{
    QFETCH(EntriesRow, row);
    const qint64 disk = 128 * MB;
    const qint64 part_bytes = 63 * MB;
    test_support::CardImageBuilder first;
    test_support::CardImageBuilder second;
    const std::vector<test_support::CardImageBuilder*> cards{&first, &second};
    std::vector<test_support::DiskPartition> partitions;
    for (int i = 0; i < row.partitions; ++i) {
        // mtools writes FAT32 files only from 65,525 clusters on.
        cards[i]->set_size(part_bytes).set_fat(row.fat).set_sectors_per_cluster(row.fat == 32 ? 1 : 0);
        partitions.push_back({FIRST_SECTOR + i * part_bytes / 512, cards[i], row.fat == 32 ? 0x0C : 0x06, false});
    }
    first.set_label(QStringLiteral("CAMERA"));
    second.set_label(QStringLiteral("BACKUP"));
    for (int i = 0; i < 6; ++i)
        first.add_file(first_paths[i], picture(i + 1, QSize(320 + 40 * i, 240 + 30 * i)));
    for (int i = 0; i < 6; ++i) {
        if (second_paths[i].endsWith(QLatin1String(".TXT")))
            second.add_file(second_paths[i], test_support::random_bytes(23000, 21));
        else
            second.add_file(second_paths[i], picture(31 + i, QSize(300 + 36 * i, 200 + 24 * i)));
    }
    const QString image = work.filePath(QStringLiteral("card.img"));
    const auto removed = qScopeGuard([&] { QFile::remove(image); });
    const QString error = test_support::build_partitioned_disk(image, disk, partitions, row.table);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const qint64 first_offset = FIRST_SECTOR * 512;
    const Geometry g = minfo(image, first_offset);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    const qint64 second_offset = first_offset + part_bytes;
    test_support::CardFaults faults;
    switch (row.damage) {
    case Damage::None:
        break;
    case Damage::RecordZeroed:
        QVERIFY(patch(image, first_offset, QByteArray(512, '\0')));
        break;
    case Damage::RecordUnreadable:
        faults.path = QFile::encodeName(image);
        faults.bad_sectors = {FIRST_SECTOR};
        faults.install();
        break;
    case Damage::LabelAttributeFlipped: {
        const qint64 root = root_offset_of(image, first_offset, g);
        QCOMPARE(read_bytes(image, root, 11), QByteArray("CAMERA     "));
        QCOMPARE(read_bytes(image, root + 11, 1).at(0), char(0x08));
        QVERIFY(patch(image, root + 11, QByteArray(1, char(0xF7))));
        break;
    }
    case Damage::DotEntryWiped: {
        // DCIM is the first folder: it takes the first cluster of the data.
        const qint64 folder = data_offset_of(first_offset, g) + (row.fat == 32 ? g.cluster_sectors * 512 : 0);
        QCOMPARE(read_bytes(image, folder, 11), QByteArray(".          "));
        QVERIFY(patch(image, folder, QByteArray(32, '\0')));
        break;
    }
    case Damage::SecondOverlapping: {
        // Entry 1's sector count (bytes 458..461) runs 4 MB into the second.
        const qint64 count = (part_bytes + 4 * MB) / 512;
        QVERIFY(patch(image, 446 + 12, le_bytes(quint64(count), 4)));
        break;
    }
    case Damage::CutShort:
        QVERIFY(QFile::resize(image, disk - (disk - FIRST_SECTOR * 512 - 2 * part_bytes) - MB));
        break;
    case Damage::SecondRecordZeroed:
        QVERIFY(patch(image, second_offset, QByteArray(512, '\0')));
        // The FAT32 backup too: nothing tells the volume's layout.
        if (row.fat == 32)
            QVERIFY(patch(image, second_offset + 6 * 512, QByteArray(512, '\0')));
        break;
    case Damage::SecondTablesZeroed:
    case Damage::SecondOtherType:
    case Damage::FirstOtherType: {
        const bool first_one = row.damage == Damage::FirstOtherType;
        const qint64 offset = first_one ? first_offset : second_offset;
        const Geometry other = minfo(image, offset);
        QVERIFY2(other.error.isEmpty(), qPrintable(other.error));
        QVERIFY(patch(image, offset, QByteArray(int((other.reserved + other.fats * other.sectors_per_fat) * 512), '\0')));
        // The entry's type byte (offset 446 + 16 * index + 4).
        if (row.damage != Damage::SecondTablesZeroed)
            QVERIFY(patch(image, 446 + (first_one ? 0 : 16) + 4, QByteArray(1, char(0x83))));
        break;
    }
    case Damage::EntryInsideFirst: {
        // A third entry, type 0x06, from the middle of the first volume to
        // the end of the disk, its boot sector holding picture data.
        const qint64 inside = FIRST_SECTOR + part_bytes / 512 / 2;
        QByteArray entry(16, '\0');
        entry[4] = char(0x06);
        entry.replace(8, 4, le_bytes(quint64(inside), 4));
        entry.replace(12, 4, le_bytes(quint64(disk / 512 - inside), 4));
        QVERIFY(patch(image, 446 + 32, entry));
        break;
    }
    }

    InputImage opened(image);
    QVERIFY(opened.ok());
    run_recovery(image);
    QCOMPARE(sink->ends, 1);
    QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));
    if (row.damage == Damage::RecordUnreadable) {
        QVERIFY(wio_was_read_error(first_offset));
        QVERIFY(wio_unreadable_sector_count() >= 1);
    }

    // One folder per volume where there are two, the tree as it always was
    // where there is one.
    std::vector<const dir_t*> tops{&root};
    if (row.damage == Damage::SecondOtherType || row.damage == Damage::FirstOtherType) {
        // A partition of another file system is no FAT volume: the card keeps
        // the tree of one volume, the other partition's pictures found by
        // their contents in it.
        tops = {&root, &root};
    } else if (row.partitions > 1) {
        const std::vector<dir_t*> kids = root.children();
        QStringList names;
        for (const dir_t* kid : kids)
            names << QString::fromStdString(kid->lfn());
        QCOMPARE(kids.size(), std::size_t(2));
        // Named by its label wherever the card still holds it.
        const QString second = row.second_by_content ? QStringLiteral("Volume 2") : QStringLiteral("BACKUP");
        QVERIFY2(names.last() == second, qPrintable(names.join(", ")));
        tops = {kids[0], kids[1]};
    }
    const std::vector<QStringList> contents{first_paths, second_paths};
    for (std::size_t v = 0; v < tops.size(); ++v) {
        // The FAT volume after it is the card's first, with its names and
        // folders; the other file system's sectors before it are not
        // searched.
        if (v == 0 && row.damage == Damage::FirstOtherType)
            continue;
        const std::vector<FoundFile> files = all_files(*tops[v]);
        for (const QString& path : contents[v]) {
            const QByteArray wanted = cards[v]->contents(path);
            const bool by_name = v == 0 && row.first_folders_lost;
            const bool by_content = v == 1 && row.second_by_content;
            if (by_content && !wanted.startsWith("\xFF\xD8"))
                continue; // only pictures are known by their contents
            const auto it = std::find_if(files.begin(), files.end(), [&](const FoundFile& f) {
                if (by_content)
                    return node_bytes(f.node) == wanted;
                return by_name ? f.path.section(QLatin1Char('/'), -1) == path.section(QLatin1Char('/'), -1) : f.path == path;
            });
            QVERIFY2(it != files.end(), qPrintable(QStringLiteral("volume %1: %2 not recovered; recovered: %3")
                                                       .arg(v + 1)
                                                       .arg(path, paths_of(files))));
            QVERIFY2(node_bytes(it->node) == wanted, qPrintable(QStringLiteral("%1 recovered with other bytes").arg(path)));
        }
    }
}

// The entries of a GUID table met anywhere in the card, as read from its
// protective MBR: those whose sectors would lie past the input (or past any
// byte offset) are left out, the others kept; the copy of the header at the
// disk's end belongs to a table at the disk's start only.
void PartitionEntriesTest::gpt_entries_lie_inside_the_input_data()
{
    QTest::addColumn<qint64>("table");
    QTest::addColumn<std::vector<GptEntry>>("entries");
    QTest::addColumn<bool>("primary");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<std::vector<GptEntry>>("kept");
    const quint64 most = quint64(INT64_MAX / 512);
    const std::vector<GptEntry> sound{{34, 4095}};
    for (const qint64 table : {qint64(0), qint64(MB)}) {
        const QByteArray where = table ? "a table 1 MB into the card" : "a table at the card's start";
        QTest::addRow("%s, one sound entry", where.constData()) << table << sound << true << false << sound;
        QTest::addRow("%s, an entry at the largest sectors", where.constData())
            << table << std::vector<GptEntry>{{34, 4095}, {most - 2, most - 1}} << true << false << sound;
        // Its end is a byte offset only when counted from the card's start.
        const std::vector<GptEntry> to_the_last{{34, 4095}, {4096, most - 1}};
        QTest::addRow("%s, an entry ending at the largest sector", where.constData())
            << table << to_the_last << true << false << (table ? sound : to_the_last);
        QTest::addRow("%s, an entry starting past the input", where.constData())
            << table << std::vector<GptEntry>{{34, 4095}, {40000, 50000}} << true << false << sound;
        QTest::addRow("%s, an entry reaching past the input", where.constData())
            << table << std::vector<GptEntry>{{34, 4095}, {4096, 50000}} << true << false
            << std::vector<GptEntry>{{34, 4095}, {4096, 50000}};
    }
    QTest::newRow("a table at the card's start, only the header's copy at its end")
        << qint64(0) << sound << false << true << sound;
    QTest::newRow("a table 1 MB into the card, only a header's copy at the card's end")
        << qint64(MB) << sound << false << true << std::vector<GptEntry>{};
}

void PartitionEntriesTest::gpt_entries_lie_inside_the_input()
{
    QFETCH(qint64, table);
    QFETCH(std::vector<GptEntry>, entries);
    QFETCH(bool, primary);
    QFETCH(bool, backup);
    QFETCH(std::vector<GptEntry>, kept);
    const QString image = work.filePath(QStringLiteral("gpt.img"));
    const auto removed = qScopeGuard([&] { QFile::remove(image); });
    {
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(16 * MB));
    }
    QVERIFY(write_gpt(image, table, entries, primary, backup));
    InputImage opened(image);
    QVERIFY(opened.ok());
    const QByteArray sector = read_bytes(image, table, 512);
    const std::vector<partition_entry> read = read_partition_table(reinterpret_cast<const unsigned char*>(sector.constData()), table);
    QCOMPARE(read.size(), kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        QCOMPARE(read[i].start, table + qint64(kept[i].first) * 512);
        QCOMPARE(read[i].end, table + qint64(kept[i].last + 1) * 512);
        QVERIFY(read[i].fat_type);
    }
    // The card's scan meets the table where it lies and goes on.
    get_size_from_pbr();
    QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));
}

// Each volume of a card is searched and read on its own: a GUID table that
// lists 40 partitions gives as many volumes as a card without a table can
// give, the partitions after them analysed with the last one.
void PartitionEntriesTest::a_long_gpt_lists_at_most_the_volumes_followed()
{
    const QString image = work.filePath(QStringLiteral("gpt.img"));
    const auto removed = qScopeGuard([&] { QFile::remove(image); });
    {
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(48 * MB));
    }
    std::vector<GptEntry> entries;
    for (int i = 0; i < 40; ++i)
        entries.push_back({quint64(FIRST_SECTOR + i * 2048), quint64(FIRST_SECTOR + i * 2048 + 2047)});
    QVERIFY(write_gpt(image, 0, entries, true, false));
    InputImage opened(image);
    QVERIFY(opened.ok());
    const std::vector<card_volume> volumes = list_card_volumes();
    QCOMPARE(volumes.size(), MAX_CARD_VOLUMES);
    for (std::size_t i = 0; i < volumes.size(); ++i)
        QCOMPARE(volumes[i].start, qint64(entries[i].first) * 512);
    QCOMPARE(volumes.back().end, input_size);
    const qint64 rest = qint64(entries[MAX_CARD_VOLUMES].first) * 512;
    QVERIFY2(sink->messages.contains(QStringLiteral("The partition table lists more than %1 volumes: the partitions from 0x%2 "
                                                    "(sector %3) on are analysed with the last one")
                                         .arg(MAX_CARD_VOLUMES)
                                         .arg(QString::number(rest, 16).toUpper())
                                         .arg(rest / 512)),
             qPrintable(sink->messages.join('\n')));
}

QTEST_GUILESS_MAIN(PartitionEntriesTest)
#include "test_partition_entries.moc"
