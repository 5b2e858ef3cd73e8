// FAT records, the recovered-tree node and the standard card sizes.

#include "engine/io/device_io.h"
#include "engine/fat/dir_node.h"
#include "engine/core/shared_state.h"
#include "engine/fat/standard_sizes.h"
#include "engine/fat/volume_state.h"

#include <QtTest>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

direntry_t entry(const char name11[12], std::uint8_t attr = ATTR_ARCHIVE, int cluster = 0, std::uint32_t size = 0)
{
    // Value-initialise so every byte not set below is zero, including the high cluster word and
    // the reserved byte that display_names sets afterwards.
    direntry_t e{};
    // Only the 11 name bytes are copied, 8 for the base and 3 for the extension, so a longer raw
    // array, as in the 13-byte display rows, contributes nothing here.
    std::memcpy(e.name, name11, 11);
    e.attr = attr;
    // set_fat follows the global fattype, so the cluster stored depends on which FAT type the test
    // has selected at call time.
    e.set_fat(cluster);
    e.set_size(size);
    return e;
}

// Builds a boot record with just enough fields set for is_valid to pass: 512-byte sectors, 4
// sectors per cluster, two FATs, the jump byte and the signature; the rest stays zero.
pbr_t boot_record(const char* type16, const char* type32, int root_entries, int sectors_per_fat16)
{
    pbr_t p{};
    p.jump[0] = 0xEB;
    le::put16(p.bpb.bytes_per_sector_, 512);
    p.bpb.sectors_per_cluster = 4;
    p.bpb.fat_count = 2;
    le::put16(p.bpb.root_entries_, static_cast<std::uint16_t>(root_entries));
    le::put16(p.bpb.sectors_per_fat16_, static_cast<std::uint16_t>(sectors_per_fat16));
    std::memcpy(p.info.fat16.fs_type, type16, 8);
    // A null type32 leaves the FAT32 type text zeroed, so only the FAT16 text and the geometry are
    // left to decide seems_fat32.
    if (type32)
        std::memcpy(p.info.fat32.fs_type, type32, 8);
    le::put16(p.signature_, 0xAA55);
    return p;
}

} // namespace

class FatRecordsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void first_cluster_data();
    void first_cluster();
    void short_names_data();
    void short_names();
    void display_names_data();
    void display_names();
    void long_name_pieces_keep_utf16();
    void boot_records_data();
    void boot_records();
    void partition_tables();
    void fat_starts_data();
    void fat_starts();
    void standard_sizes_data();
    void standard_sizes();
    void same_standard_size_data();
    void same_standard_size();
    void adding_children_counts_files();
    void unique_entries_merge_by_cluster_only();
    void nodes_do_not_move_while_siblings_are_added();
    void reading_while_the_recovery_appends();
    void check_state_from_children_data();
    void check_state_from_children();
    void check_state_follows_changes_data();
    void check_state_follows_changes();
    void copies_are_deep();
    void node_in_place_data();
    void node_in_place();
    void copies_find_their_node_while_the_folder_is_refilled();
};

// QtTest runs this before each test function; the counters, FAT type and root tree are globals, so
// each test starts from a 64 MB FAT16 input with an empty tree and zero counts.
void FatRecordsTest::init()
{
    fattype = FAT16;
    input_size = 64 * 1024 * 1024;
    total_file_count = 0;
    checked_file_count = 0;
    // Without this, nodes added by one test would stay under root and shift child counts and rows
    // in the next.
    root.clear_children();
}

void FatRecordsTest::first_cluster_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("cluster");
    // On FAT16 and FAT12 the high word is ignored, so high 1 and low 5 read as cluster 5.
    QTest::newRow("FAT16 ignores the high word") << int(FAT16) << 1 << 5 << 5;
    // On FAT32 the high word counts: 1 << 16 plus 5 gives 65541.
    QTest::newRow("FAT32 uses it") << int(FAT32) << 1 << 5 << 65541;
    // 0xF000 in the high word makes 0xF0000005; masking to 28 bits (0x0FFFFFFF) leaves 5.
    QTest::newRow("FAT32 masks to 28 bits") << int(FAT32) << 0xF000 << 5 << 5;
    QTest::newRow("FAT12") << int(FAT12) << 0x1234 << 0xFF5 << 0xFF5;
}

void FatRecordsTest::first_cluster()
{
    QFETCH(int, type);
    QFETCH(int, high);
    QFETCH(int, low);
    QFETCH(int, cluster);
    fattype = type;
    direntry_t e{};
    le::put16(e.fat_hi_, static_cast<std::uint16_t>(high));
    le::put16(e.fat_lo_, static_cast<std::uint16_t>(low));
    QCOMPARE(e.fat(), cluster);

    // set_fat writes the high word on FAT32 only.
    direntry_t f{};
    le::put16(f.fat_hi_, 0x7777);
    f.set_fat(0x00123456);
    QCOMPARE(int(f.fat_lo()), 0x3456);
    QCOMPARE(int(f.fat_hi()), type == FAT32 ? 0x0012 : 0x7777);
}

// Rows show the name rule: trailing blanks are trimmed from base and extension, the dot appears
// only when an extension is left, and blanks inside the base are kept.
void FatRecordsTest::short_names_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("no extension") << QByteArray("README     ") << QByteArray("README");
    QTest::newRow("short extension") << QByteArray("A       TX ") << QByteArray("A.TX");
    QTest::newRow("full") << QByteArray("DSC00001JPG") << QByteArray("DSC00001.JPG");
    QTest::newRow("blank base") << QByteArray("           ") << QByteArray("");
    QTest::newRow("blank base with extension") << QByteArray("        JPG") << QByteArray(".JPG");
    QTest::newRow("inner blank kept") << QByteArray("MY FILE TXT") << QByteArray("MY FILE.TXT");
}

void FatRecordsTest::short_names()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, name);
    QCOMPARE(QByteArray::fromStdString(entry(raw.constData()).get_name()), name);
}

void FatRecordsTest::display_names_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("long_name");
    QTest::addColumn<int>("cluster");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("ext");
    // Each row gives the raw 8.3 bytes, an optional long name, the first cluster, the expected
    // shown name and the expected upper-case extension from get_ext.
    QTest::newRow("short name") << QByteArray("IMG_0001JPG") << "" << 5 << "IMG_0001.JPG" << "JPG";
    QTest::newRow("long name") << QByteArray("HOLIDA~1JPG") << "Holiday at sea.jpeg" << 5 << "Holiday at sea.jpeg" << "JPEG";
    // A leading dot, the listed punctuation and control characters become underscores in the shown
    // name, while the extension comes from the long name when there is one.
    QTest::newRow("leading dot") << QByteArray("HIDDEN~1   ") << ".hidden" << 5 << "_hidden" << "";
    QTest::newRow("colon and question mark") << QByteArray("AB~1    TXT") << "a:b?c<d>e/f\"g.txt" << 5 << "a_b_c_d_e_f_g.txt" << "TXT";
    QTest::newRow("control character") << QByteArray("AB~1    TXT") << QString("a\x01" "b.txt") << 5 << "a_b.txt" << "TXT";
    QTest::newRow("non-latin kept") << QByteArray("FOTO~1  JPG") << QString::fromUtf8("Fot\xC3\xB3 \xE6\x97\xA5.jpg") << 5
                                    << QString::fromUtf8("Fot\xC3\xB3 \xE6\x97\xA5.jpg") << "JPG";
    // With no long name and a blank base, the shown name is built from the first cluster, here 77,
    // keeping the 8.3 extension.
    QTest::newRow("all-blank name is generated") << QByteArray("        JPG") << "" << 77 << "UNNAMED_77.JPG" << "JPG";
    // 8.3 names as Windows shows them: the lower-case flags (raw byte 12 of
    // an entry, after the 11 name bytes and the attribute) and code page 437.
    QTest::newRow("lower-case base and extension") << QByteArray("PIC     PNG\x20\x18", 13) << "" << 5 << "pic.png" << "PNG";
    QTest::newRow("lower-case base only") << QByteArray("PIC     PNG\x20\x08", 13) << "" << 5 << "pic.PNG" << "PNG";
    QTest::newRow("lower-case extension only") << QByteArray("PIC_1   JPG\x20\x10", 13) << "" << 5 << "PIC_1.jpg" << "JPG";
    // When a long name is given the flags are ignored and the long name is shown unchanged.
    QTest::newRow("flags leave a long name alone") << QByteArray("PIC     PNG\x20\x18", 13) << "Pic.PNG" << 5 << "Pic.PNG" << "PNG";
    QTest::newRow("code page 437") << QByteArray("CAF\x82    TXT", 11) << "" << 5 << QString::fromUtf8("CAF\u00E9.TXT") << "TXT";
    QTest::newRow("code page 437 box and Greek") << QByteArray("\xC9\xCD\xE0     TXT", 11) << "" << 5 << QString::fromUtf8("\u2554\u2550\u03B1.TXT") << "TXT";
    // A first byte of 0x05 is shown as the code page 437 character for 0xE5.
    QTest::newRow("0x05 first stands for 0xE5") << QByteArray("\x05" "ABC    JPG", 11) << "" << 5 << QString::fromUtf8("\u03C3ABC.JPG") << "JPG";
}

void FatRecordsTest::display_names()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, long_name);
    QFETCH(int, cluster);
    QFETCH(QString, shown);
    QFETCH(QString, ext);
    lfn_t e(entry(raw.constData(), ATTR_ARCHIVE, cluster), long_name.toStdString());
    // Only rows of 13 bytes carry a flag byte; entry() copied 11, so byte 12 is written into the
    // entry's reserved field here.
    if (raw.size() > 12)
        e.reserved = static_cast<unsigned char>(raw.at(12));
    QCOMPARE(QString::fromStdString(e.lfn()), shown);
    QCOMPARE(QString::fromStdString(e.get_ext()), ext);
}

void FatRecordsTest::long_name_pieces_keep_utf16()
{
    // One piece holding "Ā€b" (U+0100 has a low byte of 0) then the end.
    direntry_t piece{};
    auto* raw = reinterpret_cast<unsigned char*>(&piece);
    // Byte 0 holds the sequence number and byte 13 the checksum; get_lfn_chunk hands both back
    // through its pointers, as the two compares below check.
    raw[0] = 0x41;
    le::put16(raw + 1, 0x0100);
    le::put16(raw + 3, 0x20AC);
    le::put16(raw + 5, 'b');
    le::put16(raw + 7, 0x0000);
    le::put16(raw + 9, 0xFFFF);
    // The attribute byte at offset 11 marks the entry as a long-name piece.
    raw[11] = ATTR_LONG_NAME;
    raw[13] = 0x5A;
    int sequence = 0;
    int checksum = 0;
    QCOMPARE(piece.get_lfn_chunk(&sequence, &checksum), std::u16string(u"\u0100\u20ACb"));
    QCOMPARE(sequence, 0x41);
    QCOMPARE(checksum, 0x5A);
}

void FatRecordsTest::boot_records_data()
{
    QTest::addColumn<QByteArray>("type16");
    QTest::addColumn<QByteArray>("type32");
    QTest::addColumn<int>("root_entries");
    QTest::addColumn<int>("fat16_sectors");
    QTest::addColumn<bool>("fat32");
    QTest::newRow("FAT16 text") << QByteArray("FAT16   ") << QByteArray() << 512 << 200 << false;
    QTest::newRow("FAT12 text") << QByteArray("FAT12   ") << QByteArray() << 224 << 9 << false;
    // Rows show that seems_fat32 trusts the type text when present; with blank text, a zero root
    // entry count or a zero 16-bit FAT size is enough to mean FAT32, and only full FAT16 geometry
    // means not.
    QTest::newRow("FAT32 text") << QByteArray("        ") << QByteArray("FAT32   ") << 0 << 0 << true;
    QTest::newRow("no text, no root entries") << QByteArray("        ") << QByteArray("        ") << 0 << 200 << true;
    QTest::newRow("no text, no 16-bit FAT size") << QByteArray("        ") << QByteArray("        ") << 512 << 0 << true;
    QTest::newRow("no text, FAT16 geometry") << QByteArray("        ") << QByteArray("        ") << 512 << 200 << false;
}

void FatRecordsTest::boot_records()
{
    QFETCH(QByteArray, type16);
    QFETCH(QByteArray, type32);
    QFETCH(int, root_entries);
    QFETCH(int, fat16_sectors);
    QFETCH(bool, fat32);
    pbr_t p = boot_record(type16.constData(), type32.isEmpty() ? nullptr : type32.constData(), root_entries, fat16_sectors);
    QVERIFY(p.is_valid());
    QCOMPARE(p.seems_fat32(), fat32);

    // Each bad copy breaks one field of a valid record, so a false result can only come from that
    // field: jump byte, zero sectors per cluster, a 4096 sector size, or zero FATs.
    pbr_t bad = p;
    bad.jump[0] = 0x00;
    QVERIFY(!bad.is_valid());
    bad = p;
    bad.bpb.sectors_per_cluster = 0;
    QVERIFY(!bad.is_valid());
    bad = p;
    le::put16(bad.bpb.bytes_per_sector_, 4096);
    QVERIFY(!bad.is_valid());
    bad = p;
    bad.bpb.fat_count = 0;
    QVERIFY(!bad.is_valid());
}

void FatRecordsTest::partition_tables()
{
    // MBR validity is checked against input_size, so it is set here rather than left to init.
    input_size = 64 * 1024 * 1024;
    mbr_t mbr{};
    le::put16(mbr.signature_, 0xAA55);
    mbr_entry_t& first = mbr.entries[0];
    first.status = 0x80;
    first.type = 0x06;
    first.first = {1, 1, 0};
    first.last = {15, 63, 100};
    le::put32(first.first_sector_, 63);
    le::put32(first.sector_count_, 100000);
    QVERIFY(mbr.is_valid());

    mbr_t all_empty = mbr;
    std::memset(all_empty.entries, 0, sizeof all_empty.entries);
    // A table whose entries are all zero describes no partition and is refused.
    QVERIFY(!all_empty.is_valid()); // no entry spans anything

    mbr_t beyond = mbr;
    // 0x7FFFFFFF sectors of 512 bytes is about 1 TB, far past the 64 MB input, so the entry cannot
    // fit.
    le::put32(beyond.entries[0].sector_count_, 0x7FFFFFFF); // 1 TB on a 64 MB input
    QVERIFY(!beyond.is_valid());

    mbr_t reversed = mbr;
    // Swapping first and last makes the partition end before it starts in CHS terms, which is
    // refused.
    std::swap(reversed.entries[0].first, reversed.entries[0].last);
    QVERIFY(!reversed.is_valid());

    mbr_t bad_status = mbr;
    // An unused entry with a status byte of 0x12 makes the whole table invalid even though entry 0
    // is sound.
    bad_status.entries[1].status = 0x12;
    QVERIFY(!bad_status.is_valid());

    mbr_t code = mbr;
    // The boot code bytes take part in validation: this value is accepted and 0x1234 is refused.
    le::put16(code.code, 0x33FA);
    QVERIFY(code.is_valid());
    le::put16(code.code, 0x1234);
    QVERIFY(!code.is_valid());

    // The cylinder counts before the head, the head before the sector.
    const chs_t low{5, 0x3F, 1};
    const chs_t high{0, 0x01, 2};
    QVERIFY(high > low);
    QVERIFY(!(low > high));
    // 0x41 has bit 6 set, giving cylinder bit 8, so cylinder 256 with sector 1 beats cylinder 255
    // whatever its head.
    const chs_t high_bits{0, 0x41, 0}; // cylinder 256
    const chs_t below{0, 1, 255};
    QVERIFY(high_bits > below);
}

void FatRecordsTest::fat_starts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    // Media bytes 0xF8 and 0xF0 followed by 0xFF 0xFF are accepted; a different media byte, a zero
    // third byte, or fewer than three bytes are refused.
    QTest::newRow("fixed disk") << QByteArray("\xF8\xFF\xFF", 3) << true;
    QTest::newRow("removable") << QByteArray("\xF0\xFF\xFF", 3) << true;
    QTest::newRow("other media") << QByteArray("\xF9\xFF\xFF", 3) << false;
    QTest::newRow("broken") << QByteArray("\xF8\xFF\x00", 3) << false;
    QTest::newRow("short") << QByteArray("\xF8\xFF", 2) << false;
}

void FatRecordsTest::fat_starts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QCOMPARE(is_valid_fat(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size())), valid);
}

void FatRecordsTest::standard_sizes_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("custom");
    // 1.1 GB picks row 14 and counts as standard, while 700 MB picks row 13 but is far enough from
    // it to need a custom size.
    QTest::newRow("1.1 GB is near 1 GB") << qint64(1100000000) << 14 << false;
    QTest::newRow("700 MB is far from both") << qint64(700000000) << 13 << true;
    QTest::newRow("exact") << qint64(32768000) << 5 << false;
    // 40,960,000 lies exactly between rows 5 and 6.
    QTest::newRow("tie goes to the lower row") << qint64(40960000) << 5 << true;
    // Sizes above the last row clamp to index 20; 70 GB is near enough to its 67,108,864,000 bytes
    // to count as standard, 128 GB is not.
    QTest::newRow("far beyond the table") << qint64(128) * 1000 * 1000 * 1000 << 20 << true;
    QTest::newRow("just beyond the table") << qint64(70) * 1000 * 1000 * 1000 << 20 << false;
    QTest::newRow("tiny") << qint64(1000) << 0 << true;
}

void FatRecordsTest::standard_sizes()
{
    QFETCH(qint64, size);
    QFETCH(int, index);
    QFETCH(bool, custom);
    QCOMPARE(calc_size_index(size), index);
    QCOMPARE(should_use_custom_size(size), custom);
    // The table's ends are checked directly, and indexes outside 0 to 20 return 0 rather than
    // failing.
    QCOMPARE(get_size_by_index(0), qint64(1024000));
    QCOMPARE(get_size_by_index(20), qint64(67108864000));
    QCOMPARE(get_size_by_index(-1), qint64(0));
    QCOMPARE(get_size_by_index(21), qint64(0));
    QCOMPARE(::standard_sizes[13].sectors_per_cluster, std::uint8_t(32));
}

void FatRecordsTest::same_standard_size_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<bool>("same");
    // Rows show that b must be non-zero and not above a; equal sizes match, and otherwise both
    // must fall in the same table row, which sizes above the last row never do.
    QTest::newRow("b zero") << qint64(1000000) << qint64(0) << false;
    QTest::newRow("b larger") << qint64(1000000) << qint64(2000000) << false;
    QTest::newRow("equal") << qint64(5) << qint64(5) << true;
    QTest::newRow("same row") << qint64(524288000) << qint64(520000000) << true;
    QTest::newRow("different rows") << qint64(524288000) << qint64(262144000) << false;
    QTest::newRow("both above the last row") << qint64(100000000000) << qint64(90000000000) << false;
}

void FatRecordsTest::same_standard_size()
{
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(bool, same);
    QCOMPARE(::same_standard_size(a, b), same);
    // get_default_size keeps b when the two are the same standard size and falls back to a
    // otherwise.
    QCOMPARE(get_default_size(a, b), same ? b : a);
}

void FatRecordsTest::adding_children_counts_files()
{
    // A directory entry adds a node but leaves total_file_count at 0; only file entries are
    // counted.
    dir_t* dcim = root.add_entry(lfn_t(entry("DCIM       ", ATTR_DIRECTORY, 3), ""), 0);
    QCOMPARE(total_file_count.load(), 0);
    QVERIFY(is_dir_entry(dcim));
    QVERIFY(is_dir_entry(&root));
    // The second argument is kept as the node's shift; a new file starts checked (state 2) on FAT
    // copy 0 and at row 0 of its parent, and raises both file counters.
    dir_t* photo = dcim->add_entry(lfn_t(entry("IMG_0001JPG", ATTR_ARCHIVE, 7, 1000), ""), 512);
    QVERIFY(is_file_entry(photo));
    QCOMPARE(photo->shift, 512u);
    QCOMPARE(photo->parent, dcim);
    QCOMPARE(photo->row, 0);
    QCOMPARE(photo->check_state.load(), 2);
    QCOMPARE(photo->fat_copy, 0);
    QCOMPARE(total_file_count.load(), 1);
    QCOMPARE(checked_file_count.load(), 1);
}

void FatRecordsTest::unique_entries_merge_by_cluster_only()
{
    // The third argument becomes fat_copy; the second add has a different name but the same first
    // cluster 9, so it returns the first node unchanged, fat_copy still 1, and adds no count.
    dir_t* a = root.add_unique_entry(lfn_t(entry("A       JPG", ATTR_ARCHIVE, 9, 10), ""), 0, 1);
    QCOMPARE(a->fat_copy, 1);
    dir_t* again = root.add_unique_entry(lfn_t(entry("B       JPG", ATTR_ARCHIVE, 9, 10), ""), 0, 0);
    QCOMPARE(again, a);
    QCOMPARE(total_file_count.load(), 1);
    // Empty files all have cluster 0 and are distinct; the same entry read
    // again (a second pass) is the same node.
    dir_t* e1 = root.add_unique_entry(lfn_t(entry("EMPTY1  TXT"), ""), 0, 0);
    dir_t* e2 = root.add_unique_entry(lfn_t(entry("EMPTY2  TXT"), ""), 0, 0);
    QVERIFY(e1 != e2);
    QCOMPARE(root.add_unique_entry(lfn_t(entry("EMPTY1  TXT"), ""), 0, 0), e1);
    QVERIFY(root.add_unique_entry(lfn_t(entry("EMPTY1  TXT"), "Empty one.txt"), 0, 0) != e1);
    // Four nodes: A, EMPTY1, EMPTY2 and the one with the long name.
    QCOMPARE(root.child_count(), std::size_t(4));
    QCOMPARE(total_file_count.load(), 4);
    // The index follows children dropped and the FAT type changed.
    root.remove_last_child();
    QCOMPARE(root.add_unique_entry(lfn_t(entry("B       JPG", ATTR_ARCHIVE, 9, 10), ""), 0, 0), a);
    // Under FAT16, set_fat would keep only the low word of 0x10009, giving 9 and merging with A;
    // switching to FAT32 keeps the full cluster so a new node is made.
    fattype = FAT32;
    dir_t* high = root.add_unique_entry(lfn_t(entry("HIGH    JPG", ATTR_ARCHIVE, 0x10009, 10), ""), 0, 0);
    QVERIFY(high != a);
    QCOMPARE(high->fat(), 0x10009);
}

void FatRecordsTest::nodes_do_not_move_while_siblings_are_added()
{
    // The pointer taken before 5000 more appends must still be the node at child(0), so children
    // do not move as the list grows.
    dir_t* first = root.add_entry(lfn_t(entry("FIRST   JPG", ATTR_ARCHIVE, 2, 1), ""), 0);
    for (int i = 0; i < 5000; ++i)
        root.add_entry(lfn_t(entry("OTHER   JPG", ATTR_ARCHIVE, 3 + i, 1), ""), 0);
    QCOMPARE(root.child(0), first);
    QCOMPARE(QString::fromStdString(first->lfn()), QString("FIRST.JPG"));
    QCOMPARE(root.child(5000)->row, 5000);
    // An index past the last child returns null rather than failing.
    QCOMPARE(root.child(5001), nullptr);
}

void FatRecordsTest::reading_while_the_recovery_appends()
{
    std::atomic<bool> done{false};
    // The reader uses child_count, the last child and a full iteration while the main thread
    // appends, so a sanitizer run can see any race or freed read.
    std::thread reader([&done] {
        long seen = 0;
        while (!done) {
            const std::size_t n = root.child_count();
            if (n)
                seen += root.child(n - 1)->fat();
            for (dir_t* node : root.children())
                seen += node->row;
        }
        // The sum only keeps the reads from being dropped; the check cannot fail.
        QVERIFY(seen >= 0);
    });
    for (int i = 0; i < 3000; ++i)
        root.add_entry(lfn_t(entry("FILE    JPG", ATTR_ARCHIVE, 2 + i, 1), ""), 0);
    done = true;
    reader.join();
    QCOMPARE(root.child_count(), std::size_t(3000));
}

void FatRecordsTest::check_state_from_children_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<int>("expected");
    // States are 0 unchecked, 1 partly checked, 2 checked: all equal gives that state, any mix
    // gives 1, and a partly checked child alone gives 1.
    QTest::newRow("all checked") << QList<int>{2, 2, 2} << 2;
    QTest::newRow("all unchecked") << QList<int>{0, 0} << 0;
    QTest::newRow("mixed") << QList<int>{2, 0} << 1;
    QTest::newRow("first partial") << QList<int>{1} << 1;
    QTest::newRow("no children keeps its state") << QList<int>{} << 0;
}

void FatRecordsTest::check_state_from_children()
{
    QFETCH(QList<int>, states);
    QFETCH(int, expected);
    dir_t folder(lfn_t(entry("FOLDER     ", ATTR_DIRECTORY, 3), ""));
    // Set before the loop so the no-children row can show the folder keeps the 0 it had.
    folder.check_state = 0;
    for (int s : states)
        folder.add_entry(lfn_t(entry("F       JPG", ATTR_ARCHIVE, 5, 1), ""), 0)->check_state = s;
    folder.update_checked_from_children();
    QCOMPARE(folder.check_state.load(), expected);
}

void FatRecordsTest::check_state_follows_changes_data()
{
    QTest::addColumn<QList<int>>("states");
    QTest::addColumn<QStringList>("changes");  // child=state, one update after each
    QTest::addColumn<QList<int>>("expected"); // the folder's state after each
    // Each change string is child index and new state, split on '='; after each one the folder is
    // updated and compared with the matching expected entry.
    QTest::newRow("unticked one after another")
        << QList<int>{2, 2, 2, 2} << QStringList{"0=0", "1=0", "2=0", "3=0"} << QList<int>{1, 1, 1, 0};
    QTest::newRow("ticked again from the end")
        << QList<int>{0, 0, 0, 0} << QStringList{"3=2", "2=2", "1=2", "0=2"} << QList<int>{1, 1, 1, 2};
    // The child found differing last time agrees again: the one that differs
    // now lies before it.
    QTest::newRow("the difference moves back")
        << QList<int>{2, 2, 2, 2} << QStringList{"3=0", "3=2", "1=0", "1=2"} << QList<int>{1, 2, 1, 2};
    QTest::newRow("a partly ticked folder among them")
        << QList<int>{2, 2, 2} << QStringList{"2=1", "2=2", "0=1"} << QList<int>{1, 2, 1};
}

void FatRecordsTest::check_state_follows_changes()
{
    QFETCH(QList<int>, states);
    QFETCH(QStringList, changes);
    QFETCH(QList<int>, expected);
    dir_t folder(lfn_t(entry("FOLDER     ", ATTR_DIRECTORY, 3), ""));
    for (int s : states)
        folder.add_entry(lfn_t(entry("F       JPG", ATTR_ARCHIVE, 5, 1), ""), 0)->check_state = s;
    // One update before the changes sets the folder's starting state from the initial children.
    folder.update_checked_from_children();
    for (int i = 0; i < changes.size(); ++i) {
        const QStringList change = changes[i].split(QLatin1Char('='));
        folder.child(change[0].toUInt())->check_state = change[1].toInt();
        folder.update_checked_from_children();
        QVERIFY2(folder.check_state.load() == expected[i], qPrintable(changes[i]));
    }
}

void FatRecordsTest::copies_are_deep()
{
    dir_t folder(lfn_t(entry("FOLDER     ", ATTR_DIRECTORY, 3), ""));
    folder.add_entry(lfn_t(entry("F       JPG", ATTR_ARCHIVE, 5, 1), "photo.jpg"), 0);
    // Copying a folder copies its children: the copy's child is a new node whose parent is the
    // copy and which keeps the long name.
    dir_t copy = folder;
    QCOMPARE(copy.child_count(), std::size_t(1));
    QVERIFY(copy.child(0) != folder.child(0));
    QCOMPARE(copy.child(0)->parent, &copy);
    QCOMPARE(copy.child(0)->long_name(), std::string("photo.jpg"));
    // Clearing the original's children must not touch the copy's, which proves the two share no
    // nodes.
    folder.clear_children();
    QCOMPARE(copy.child_count(), std::size_t(1));
}

void FatRecordsTest::node_in_place_data()
{
    QTest::addColumn<QString>("subject");   // "tree node", "copy" or "copy of a copy"
    QTest::addColumn<QString>("meanwhile"); // what happened to the tree since
    QTest::addColumn<QString>("found");     // "itself", "original", "new entry" or "none"
    QTest::newRow("a tree node") << "tree node" << "nothing" << "itself";
    QTest::newRow("a queued copy") << "copy" << "nothing" << "original";
    QTest::newRow("a copy of a queued copy") << "copy of a copy" << "nothing" << "original";
    QTest::newRow("another folder dropped") << "copy" << "other folder dropped" << "original";
    QTest::newRow("its folder dropped") << "copy" << "folder dropped" << "none";
    QTest::newRow("the whole tree dropped") << "copy of a copy" << "tree dropped" << "none";
    QTest::newRow("its folder emptied") << "copy" << "folder emptied" << "none";
    QTest::newRow("its folder filled again") << "copy" << "folder filled again" << "new entry";
}

void FatRecordsTest::node_in_place()
{
    QFETCH(QString, subject);
    QFETCH(QString, meanwhile);
    QFETCH(QString, found);
    // Root holds folder A (rows 0) and folder B (row 1); PIC is A's second child, row 1, and is
    // the node the subject refers to.
    dir_t* folder = root.add_entry(lfn_t(entry("A          ", ATTR_DIRECTORY, 3), ""), 0);
    folder->add_entry(lfn_t(entry("FIRST   JPG", ATTR_ARCHIVE, 4, 10), ""), 0);
    dir_t* file = folder->add_entry(lfn_t(entry("PIC     JPG", ATTR_ARCHIVE, 5, 10), ""), 0);
    dir_t* other = root.add_entry(lfn_t(entry("B          ", ATTR_DIRECTORY, 6), ""), 0);
    other->add_entry(lfn_t(entry("OTHER   JPG", ATTR_ARCHIVE, 7, 10), ""), 0);

    std::unique_ptr<dir_t> copy;
    if (subject != QLatin1String("tree node")) {
        // A copy is a separate object outside the tree, so reaching the live node has to go
        // through with_node_in_place.
        copy = std::make_unique<dir_t>(*file);
        if (subject == QLatin1String("copy of a copy"))
            copy = std::make_unique<dir_t>(dir_t(*copy));
    }
    const dir_t* asked = copy ? copy.get() : file;

    dir_t* refilled = nullptr;
    // root.remove_last_child drops B first, so one call leaves A in place and two calls drop both
    // folders.
    if (meanwhile == QLatin1String("other folder dropped")) {
        root.remove_last_child();
    } else if (meanwhile == QLatin1String("folder dropped")) {
        root.remove_last_child();
        root.remove_last_child();
    } else if (meanwhile == QLatin1String("tree dropped")) {
        root.clear_children();
    } else if (meanwhile == QLatin1String("folder emptied")) {
        folder->clear_children();
    } else if (meanwhile == QLatin1String("folder filled again")) {
        // After refilling, NEW2 sits at row 1, where PIC was, and is the node the copy is expected
        // to reach.
        folder->clear_children();
        folder->add_entry(lfn_t(entry("NEW1    JPG", ATTR_ARCHIVE, 8, 10), ""), 0);
        refilled = folder->add_entry(lfn_t(entry("NEW2    JPG", ATTR_ARCHIVE, 9, 10), ""), 0);
    }

    // A dropped folder is never followed: the sanitizer run would report
    // the freed node read.
    dir_t* placed = nullptr;
    // with_node_in_place returns whether a node was found and calls the lambda with it only then,
    // so placed stays null in the none cases.
    const bool any = asked->with_node_in_place([&placed](dir_t& node) { placed = &node; });
    QCOMPARE(any, found != QLatin1String("none"));
    if (found == QLatin1String("itself") || found == QLatin1String("original"))
        QCOMPARE(placed, file);
    else if (found == QLatin1String("new entry"))
        QCOMPARE(placed, refilled);
    else
        QCOMPARE(placed, nullptr);
}

void FatRecordsTest::copies_find_their_node_while_the_folder_is_refilled()
{
    // Copies of the files of a folder look for their nodes while the folder
    // is emptied and filled again: a node is never dropped while in use.
    dir_t* folder = root.add_entry(lfn_t(entry("A          ", ATTR_DIRECTORY, 3), ""), 0);
    // Refilling gives each new child the same row as before but a different first cluster, 4 to
    // 11.
    const auto fill = [folder] {
        for (int i = 0; i < 8; ++i)
            folder->add_entry(lfn_t(entry("PIC     JPG", ATTR_ARCHIVE, 4 + i, 10), ""), 0);
    };
    fill();
    std::vector<dir_t> copies;
    // Copies are taken from the first fill and outlive every clear, so each lookup has to reach
    // whichever node is in place at that moment.
    for (int i = 0; i < 8; ++i)
        copies.emplace_back(*folder->child(std::size_t(i)));
    std::atomic<bool> done{false};
    std::atomic<int> passes{0};
    std::atomic<long> reached{0};
    std::thread reader([&] {
        while (!done) {
            for (const dir_t& copy : copies) {
                copy.with_node_in_place([&reached](dir_t& node) {
                    // Long enough to meet a drop that would not wait for it.
                    node.hidden = 1;
                    // The write and the reads touch the node while the main thread may be clearing
                    // the folder, so a node freed under the callback would show in a sanitizer
                    // run.
                    reached += node.fat() + long(node.lfn().size()) + long(node.get_ext().size());
                });
            }
            ++passes;
        }
    });
    // However the threads are scheduled, the reader looks many times while
    // the folder changes.
    for (int round = 0; round < 2000 || passes < 500; ++round) {
        folder->clear_children();
        fill();
    }
    done = true;
    reader.join();
    // The sum only keeps the reads from being dropped; the check cannot fail.
    QVERIFY(reached >= 0);
}

// QtTest's main without an application object, since these tests use no Qt event loop.
QTEST_APPLESS_MAIN(FatRecordsTest)
#include "test_fat_records.moc"
