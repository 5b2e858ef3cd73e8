// The in-memory FAT: entry layouts of the three types, chain reads that never
// leave the tables, repairs with the reverse FAT kept in step, chain checks,
// owned clusters, the cluster iterator, the chain printer and locating the
// file that holds a device byte.

#include "engine/fat/cluster_geometry.h"
#include "engine/recovery/cluster_iterator.h"
#include "engine/fat/fat_chain_check.h"
#include "engine/fat/fat_chain_printer.h"
#include "engine/fat/fat_tables.h"
#include "engine/fat/fat_type_scoring.h"
#include "engine/fat/file_locator.h"
#include "engine/fat/reverse_fat.h"
#include "engine/io/device_io.h"
#include "engine/fat/volume_search.h"
#include "engine/fat/volume_state.h"
#include "fat_volume_fixture.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cstring>
#include <initializer_list>

using fat_fixture::RecordingSink;

namespace {

// An empty volume of `clusters` cluster numbers with 512-byte clusters.
void make_volume(int type, int clusters)
{
    // Sets the globals the FAT code reads and only then calls init_fat_maps, so the tables and
    // cluster maps are made for this type, cluster count and 512-byte cluster size. input_size and
    // reset_volume clear whatever an earlier test left.
    input_size = 0;
    reset_volume();
    fattype = type;
    max_cluster = clusters;
    cluster_size = 512;
    cluster2 = 0x10000;
    init_fat_maps();
}

// Chains the clusters in order in `copy` and ends the last one.
void chain(int copy, std::initializer_list<int> clusters)
{
    // The list must hold at least one cluster, or c + 1 never meets end(). For {40, 41, 42} the
    // loop writes 40→41 and 41→42, and the last write gives 42 the end mark through -1.
    const int* c = clusters.begin();
    for (; c + 1 != clusters.end(); ++c)
        fix_fat_entry(*c, *(c + 1), copy);
    fix_fat_entry(*c, -1, copy);
}

// Builds a raw directory entry. name11 must point at 11 readable bytes, which are copied as they
// are with no terminator, so names are padded with spaces to full length.
direntry_t entry(const char* name11, std::uint8_t attr, int first, std::uint32_t size)
{
    direntry_t e{};
    std::memcpy(e.name, name11, 11);
    e.attr = attr;
    e.set_fat(first);
    e.set_size(size);
    return e;
}

// Wraps an archive-attribute entry with an empty long name, the shape add_entry takes for an
// ordinary file.
lfn_t file_entry(const char* name11, int first, std::uint32_t size)
{
    return lfn_t(entry(name11, ATTR_ARCHIVE, first, size), std::string());
}

// The definition find_file answers to: depth first, the node itself first.
dir_t* find_file_by_walking(dir_t& node, std::int64_t offset, std::int64_t* position)
{
    // Each node is tested with its own fat_copy and shift, so contiguous (-1) and shifted nodes
    // are judged the way find_file must judge them. Null means no node of the subtree holds the
    // byte.
    if (check_file(node, node.fat_copy, node.shift, offset, position))
        return &node;
    for (dir_t* child : node.children())
        if (dir_t* found = find_file_by_walking(*child, offset, position))
            return found;
    return nullptr;
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot
// of the same name, and cleanup runs after every test.
class FatTablesTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void fat12_entries_are_packed();
    void chain_ends_data();
    void chain_ends();
    void copy_minus_one_is_an_internal_error();
    void reads_never_leave_the_tables();
    void tables_of_a_huge_card_hold_only_what_is_written();
    void scoring_stays_inside_a_64k_table();
    void fat32_entries_have_28_bits();
    void bad_clusters_data();
    void bad_clusters();
    void fix_fat_passes_over_owned_and_bad_clusters();
    void fix_fat_cuts_a_file_at_the_last_cluster();
    void restore_puts_back_the_card_entry();
    void mark_as_used_stops_at_owned_clusters();
    void mark_as_used_ends_on_a_loop();
    void reverse_fat_highest_predecessor_wins();
    void reverse_fat_follows_repairs();
    void check_fat_chain_picks_a_copy_data();
    void check_fat_chain_picks_a_copy();
    void check_direntry_classifies_data();
    void check_direntry_classifies();
    void volume_label_is_kept_once();
    void last_cluster_of_a_chain();
    void fat_advance_walks_the_data();
    void iterator_passes_over_owned_and_bad_clusters();
    void iterator_stops_when_asked();
    void chain_printer_data();
    void chain_printer();
    void find_file_matches_a_depth_first_walk();
    void find_file_follows_tree_and_fat_changes();
    void random_tables_never_crash();
};

void FatTablesTest::cleanup()
{
    // Resets the shared volume globals after every test so one test's type, size or tables never
    // reach the next. FAT16 is left as the resting type.
    input_size = 0;
    reset_volume();
    fattype = FAT16;
}

void FatTablesTest::fat12_entries_are_packed()
{
    make_volume(FAT12, 100);
    fix_fat_entry(2, 0x003, 0);
    fix_fat_entry(3, 0xFFF, 0);
    // FAT12 packs two 12-bit entries in three bytes: entry 2 starts at byte 2*3/2 = 3, and entry 3
    // at byte 4, shifted by a nibble. So 0x003 gives byte 3 = 0x03 and a low nibble of 0 in byte
    // 4, while 0xFFF fills byte 4's high nibble and byte 5, making byte 4 = 0xF0.
    QCOMPARE(fats[0][3], 0x03);
    QCOMPARE(fats[0][4], 0xF0);
    QCOMPARE(fats[0][5], 0xFF);
    QCOMPARE(fat_next(2, 0), 3);
    QCOMPARE(fat_next(3, 0), 0xFFF);
    // Writing one half of a shared byte keeps the other.
    fix_fat_entry(4, 0xABC, 0);
    // Entries 4 and 5 share byte 7: entry 4 holds byte 6 and the low nibble of 7, and entry 5
    // holds the high nibble of 7 and byte 8. Rewriting 4 after 5 must therefore leave 5's nibble
    // alone.
    fix_fat_entry(5, 0x123, 0);
    fix_fat_entry(4, 0x456, 0);
    QCOMPARE(fat_next(4, 0), 0x456);
    QCOMPARE(fat_next(5, 0), 0x123);
    QCOMPARE(fat_next(3, 0), 0xFFF);
}

void FatTablesTest::chain_ends_data()
{
    // Rows for numbers outside the usable range: 0 and 1 read as 1, a negative n reads as n + 1
    // (-5 gives -4), and max_cluster or anything beyond reads as -1.
    QTest::addColumn<int>("cluster");
    QTest::addColumn<int>("expected");
    QTest::newRow("cluster 1") << 1 << 1;
    QTest::newRow("cluster 0") << 0 << 1;
    QTest::newRow("negative") << -5 << -4;
    QTest::newRow("max_cluster") << 1000 << -1;
    QTest::newRow("beyond") << 5000000 << -1;
}

void FatTablesTest::chain_ends()
{
    QFETCH(int, cluster);
    QFETCH(int, expected);
    // The volume is empty, so both copies must give the same answer for each row.
    make_volume(FAT16, 1000);
    QCOMPARE(fat_next(cluster, 0), expected);
    QCOMPARE(fat_next(cluster, 1), expected);
}

void FatTablesTest::copy_minus_one_is_an_internal_error()
{
    // Created first so the fatal report from fat_next is captured in sink.fatals.
    RecordingSink sink;
    make_volume(FAT16, 100);
    QCOMPARE(fat_next(5, -1), -1);
    QCOMPARE(sink.fatals, QStringList{QStringLiteral("internal error in fat_next")});
    free_fats();
    QCOMPARE(fat_next(5, 0), 1); // no table: every chain ends at once
}

void FatTablesTest::reads_never_leave_the_tables()
{
    // max_cluster two past what a 64 KB table holds, as when the table's size
    // is a multiple of 64 KB.
    for (const int type : {FAT12, FAT16, FAT32}) {
        make_volume(type, 10);
        QVERIFY(alloc_fats(65536, true));
        // With max_cluster two past the 65536-byte buffer, the two highest cluster numbers have no
        // bytes behind them. read_fat_entry must answer -1 for them instead of reading past the
        // end.
        max_cluster = int(fat_entry_limit(65536, type));
        QCOMPARE(fats[0].size(), std::size_t(65536));
        QCOMPARE(read_fat_entry(fats[0].data(), fats[0].size(), type, max_cluster - 1), std::int64_t(-1));
        QCOMPARE(read_fat_entry(fats[0].data(), fats[0].size(), type, max_cluster - 2), std::int64_t(-1));
        if (type != FAT12) // FAT12 numbers this high are no clusters at all
            QCOMPARE(fat_next(max_cluster - 1, 0), -1);
        // build_reverse_fat and bad_cluster both reach the top cluster numbers, so they too must
        // stop at the buffer's end. An entry with no bytes is not bad.
        build_reverse_fat(0); // walks every entry
        QVERIFY(!bad_cluster(max_cluster - 1));
    }
}

// Resident memory of the process, -1 where it cannot be read.
long resident_kb()
{
    // Parses the Linux proc status file. Where it does not exist, open fails and the memory check
    // is skipped.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void FatTablesTest::tables_of_a_huge_card_hold_only_what_is_written()
{
    // 16 million clusters (a disk of 1 TB in 64 KB clusters) with one file
    // chained past the card's first table pages: every cluster asked about,
    // as the scan and the orphan pass ask.
    const long before = resident_kb();
    make_volume(FAT32, 16000000);
    // Right after the volume is made, copy 0 holds only one 64 KB block, though a FAT32 table of
    // 16 million entries spans about 64 MB.
    QCOMPARE(fat_held_bytes(0), std::size_t(65536));
    // Chains three 512-byte clusters from 9000000. Their entries lie at bytes 36000000 to
    // 36000011, all inside one 64 KB block (36000000 / 65536 is 549 and a bit), so only that block
    // is added.
    QCOMPARE(fix_fat(9000000, 3 * 512, 0), 3);
    int chained = 0;
    int bad = 0;
    int heads = 0;
    // Every cluster is read in both directions. Reads of unwritten blocks must not allocate, or
    // the held-byte counts and the memory check below fail.
    for (int c = 2; c < max_cluster; ++c) {
        bad += bad_cluster(c);
        chained += fat_next(c, 0) != 0;
        // fat_prev gives -1 for a cluster that no entry points to.
        heads += fat_prev(c, 0) != -1;
    }
    QCOMPARE(chained, 3);
    QCOMPARE(bad, 0);
    QCOMPARE(heads, 2); // 9000001 and 9000002
    QCOMPARE(fat_prev(9000002, 0), 9000001);
    // fix_fat ends the chain with the FAT32 end mark 0x0FFFFFFF.
    QCOMPARE(fat_next(9000002, 0), int(0x0FFFFFFF));
    // The first block and the one block of the chain's entries.
    QCOMPARE(fat_held_bytes(0), std::size_t(2 * 65536));
    // Copy 1 was never written, so it still holds only its first block.
    QCOMPARE(fat_held_bytes(1), std::size_t(65536));
    // The card's own entry, saved when the tables were made.
    restore_fat_entry(9000000, 0);
    // The card's entry was 0 on this empty volume, so restoring it frees 9000000 again.
    QCOMPARE(fat_next(9000000, 0), 0);
    // Tables written or read whole would take about 400 MB.
    if (before > 0)
        QVERIFY2(resident_kb() - before < 48 * 1024, qPrintable(QStringLiteral("%1 kB more").arg(resident_kb() - before)));
    make_volume(FAT32, 100);
}

void FatTablesTest::scoring_stays_inside_a_64k_table()
{
    // Exactly sized heap buffers: the sanitizer run catches any read past them.
    QRandomGenerator rng(7);
    // a is random bytes. b is built so that FAT16 entry n holds n + 1 (entry 0 holds 1, entry 1
    // holds 2), forming one chain through the whole table.
    std::vector<unsigned char> a(65536), b(65536);
    for (auto& byte : a)
        byte = static_cast<unsigned char>(rng.bounded(256));
    for (std::size_t i = 0; i + 1 < b.size(); i += 2)
        le::put16(b.data() + i, static_cast<std::uint16_t>(i / 2 + 1)); // one long FAT16 chain
    // The scores are thrown away; these calls exist only to read every type's entries up to the
    // buffer's end.
    for (const int type : {FAT12, FAT16, FAT32})
        score_fat_type(a.data(), a.size(), type);
    const unsigned char* copies[2] = {a.data(), b.data()};
    // Given b's long FAT16 chain as the second copy, the chooser settles on FAT16 for the pair.
    QCOMPARE(choose_fat_type(copies, 65536, true), int(FAT16));
}

void FatTablesTest::fat32_entries_have_28_bits()
{
    make_volume(FAT32, 100);
    // The top four bits of a FAT32 entry are reserved. fat_next masks them off, so 0xF0000005
    // reads as 5.
    le::put32(fats[0].data() + 4 * 4, 0xF0000005u);
    QCOMPARE(fat_next(4, 0), 5);
    fix_fat_entry(4, 7, 0);
    // The write replaces only the low 28 bits, so 0xF0000005 becomes 0xF0000007.
    QCOMPARE(le::get32(fats[0].data() + 4 * 4), 0xF0000007u); // reserved bits kept
    QCOMPARE(fat_next(4, 0), 7);
    le::put32(fats[0].data() + 9 * 4, 0xFFFFFFFFu);
    // 0xFFFFFFFF masks to the end mark 0x0FFFFFFF, which is_chain_cluster refuses as a next
    // cluster.
    QCOMPARE(fat_next(9, 0), 0x0FFFFFFF);
    QVERIFY(!is_chain_cluster(fat_next(9, 0)));
}

void FatTablesTest::bad_clusters_data()
{
    // The bad mark of each type is 0xFF7, 0xFFF7 or 0x0FFFFFF7, and it counts in either copy. The
    // FAT32 reserved bits are ignored, and 0xFFF8 is an end mark, not a bad one. The last row
    // writes 0xFFF7 into a FAT12 table, where only the low 12 bits fit, leaving 0xFF7.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("copy");
    QTest::addColumn<quint32>("raw");
    QTest::addColumn<bool>("bad");
    QTest::newRow("FAT12 copy 0") << int(FAT12) << 0 << 0xFF7u << true;
    QTest::newRow("FAT16 copy 1") << int(FAT16) << 1 << 0xFFF7u << true;
    QTest::newRow("FAT32 copy 0") << int(FAT32) << 0 << 0x0FFFFFF7u << true;
    QTest::newRow("FAT32 copy 1") << int(FAT32) << 1 << 0x0FFFFFF7u << true;
    QTest::newRow("FAT32 with high bits") << int(FAT32) << 0 << 0xFFFFFFF7u << true;
    QTest::newRow("FAT16 end of chain") << int(FAT16) << 0 << 0xFFF8u << false;
    QTest::newRow("FAT12 reads FAT16's value") << int(FAT12) << 0 << 0xFFF7u << true;
}

void FatTablesTest::bad_clusters()
{
    QFETCH(int, type);
    QFETCH(int, copy);
    QFETCH(quint32, raw);
    QFETCH(bool, bad);
    make_volume(type, 100);
    // Written straight into the bytes so the FAT32 reserved bits arrive exactly as the row gives
    // them.
    if (type == FAT32)
        le::put32(fats[copy].data() + 4 * 20, raw);
    else
        fix_fat_entry(20, int(raw), copy);
    // bad_cluster and should_skip must agree, and the neighbouring entry stays untouched.
    QCOMPARE(bad_cluster(20), bad);
    QCOMPARE(should_skip(20), bad);
    QVERIFY(!bad_cluster(21));
}

void FatTablesTest::fix_fat_passes_over_owned_and_bad_clusters()
{
    make_volume(FAT16, 100);
    // Cluster 11 belongs to another file, so the three clusters become 10, 12 and 13.
    used_clusters[11] = 1;
    QCOMPARE(fix_fat(10, 3 * 512, 0), 3);
    QCOMPARE(fat_next(10, 0), 12);
    QCOMPARE(fat_next(12, 0), 13);
    QCOMPARE(fat_next(13, 0), 0xFFFF);

    // Cluster 31 is bad only in copy 1, yet the chain written into copy 0 still passes over it.
    fix_fat_entry(31, 0xFFF7, 1); // bad in the other copy
    // 3*512 - 100 = 1436 bytes, which still needs three clusters when rounded up.
    QCOMPARE(fix_fat(30, 3 * 512 - 100, 0), 3);
    QCOMPARE(fat_next(30, 0), 32);
    QCOMPARE(fat_next(32, 0), 33);
    QCOMPARE(fat_next(33, 0), 0xFFFF);

    // 100 bytes fit in one cluster, which is ended at once.
    QCOMPARE(fix_fat(50, 100, 0), 1);
    QCOMPARE(fat_next(50, 0), 0xFFFF);
}

void FatTablesTest::fix_fat_cuts_a_file_at_the_last_cluster()
{
    RecordingSink sink;
    make_volume(FAT32, 20);
    // Asking for 50 clusters from 17 with max_cluster 20 leaves only 17, 18 and 19. The chain is
    // cut there with one message and no internal error.
    QCOMPARE(fix_fat(17, 50 * 512, 0), 3);
    QCOMPARE(fat_next(17, 0), 18);
    QCOMPARE(fat_next(19, 0), 0x0FFFFFFF);
    QVERIFY(sink.fatals.isEmpty());
    QCOMPARE(sink.messages.size(), 1);
    // Nothing to chain: a message, no internal error.
    QCOMPARE(fix_fat(25, 512, 0), 0);
    cluster_size = 0;
    QCOMPARE(fix_fat(5, 512, 0), 0);
    QVERIFY(sink.fatals.isEmpty());
}

void FatTablesTest::restore_puts_back_the_card_entry()
{
    make_volume(FAT12, 200);
    chain(0, {40, 41, 42});
    // save_original_fats snapshots the entries as the card has them; restore_fat_entry puts a
    // single entry back from that snapshot.
    save_original_fats();
    fix_fat_entry(41, 90, 0);
    // The reverse FAT follows the repair, so 41 is now 90's predecessor.
    QCOMPARE(fat_prev(90, 0), 41);
    restore_fat_entry(41, 0);
    QCOMPARE(fat_next(41, 0), 42);
    // Restoring updates the reverse FAT on both sides: 90 loses 41, and 42 gets it back.
    QCOMPARE(fat_prev(90, 0), -1);
    QCOMPARE(fat_prev(42, 0), 41);
}

void FatTablesTest::mark_as_used_stops_at_owned_clusters()
{
    make_volume(FAT16, 100);
    chain(0, {5, 6, 7, 8});
    used_clusters[7] = 1;
    const int files = nf_files;
    const std::int64_t recovered = nf_recovered;
    // 4*512 - 10 = 2038 bytes asks for four clusters. The walk marks 5 and 6, stops at the owned
    // cluster 7 and returns 2*512, while the counters still grow by one file and the full four
    // clusters.
    QCOMPARE(mark_as_used(5, 4 * 512 - 10, 0, false), std::int64_t(2 * 512));
    QVERIFY(used_clusters[5] && used_clusters[6] && !used_clusters[8]);
    QCOMPARE(nf_files, files + 1);
    QCOMPARE(nf_recovered, recovered + 4 * 512);
    // Contiguous data: the following cluster numbers.
    QCOMPARE(mark_as_used(20, 3 * 512, -1, true), std::int64_t(0));
    QVERIFY(used_clusters[20] && used_clusters[21] && used_clusters[22] && !used_clusters[23]);
    QCOMPARE(nf_files, files + 1);
}

void FatTablesTest::mark_as_used_ends_on_a_loop()
{
    make_volume(FAT32, 100);
    // 5 and 6 point at each other, so the walk must end on the loop instead of circling. The value
    // pinned below is what a 10-cluster request answers.
    fix_fat_entry(5, 6, 0);
    fix_fat_entry(6, 5, 0);
    QCOMPARE(mark_as_used(5, 10 * 512, 0, false), std::int64_t(8 * 512));
}

void FatTablesTest::reverse_fat_highest_predecessor_wins()
{
    make_volume(FAT16, 100);
    fix_fat_entry(10, 50, 0);
    fix_fat_entry(30, 50, 0);
    fix_fat_entry(20, 50, 0);
    // Three entries point at 50. fat_prev reports the highest, 30, and fat_prev_count counts all
    // three, while copy 1 has none.
    QCOMPARE(fat_prev(50, 0), 30);
    QCOMPARE(fat_prev_count(50, 0), 3);
    QCOMPARE(fat_prev(50, 1), -1);
    QCOMPARE(fat_prev(10, 0), -1);
    // Cluster 0 and max_cluster lie outside the reverse FAT and answer 0, unlike the -1 given for
    // a cluster with no predecessor.
    QCOMPARE(fat_prev(0, 0), 0);
    QCOMPARE(fat_prev(100, 0), 0);
    // Ending 30 removes it from 50's predecessors, so the next highest, 20, is reported.
    fix_fat_entry(30, -1, 0);
    QCOMPARE(fat_prev(50, 0), 20);
    QCOMPARE(fat_prev_count(50, 0), 2);
}

void FatTablesTest::reverse_fat_follows_repairs()
{
    // Kept up to date entry by entry, the reverse FAT must equal a rebuild.
    QRandomGenerator rng(11);
    for (const int type : {FAT12, FAT16, FAT32}) {
        make_volume(type, 300);
        for (int round = 0; round < 2000; ++round) {
            const int copy = int(rng.bounded(2));
            const int cluster = 2 + int(rng.bounded(298));
            // About one write in five ends a chain. The rest point anywhere up to 309, past
            // max_cluster 300, so out-of-range targets are covered.
            const int value = rng.bounded(5) == 0 ? -1 : int(rng.bounded(310));
            fix_fat_entry(cluster, value, copy);
            if (round % 97 == 0) {
                // Questions asked between writes make the reverse FAT answer while it is still
                // being updated, not only once at the end.
                fat_prev(2, 0); // a question in between
                fat_prev(2, 1);
            }
        }
        for (int copy = 0; copy < 2; ++copy) {
            std::vector<int> prev, count;
            for (int c = 0; c < max_cluster; ++c) {
                prev.push_back(fat_prev(c, copy));
                count.push_back(fat_prev_count(c, copy));
            }
            // The answers gathered from the entry-by-entry upkeep are compared with those of a
            // fresh build of the same copy.
            build_reverse_fat(copy);
            for (int c = 0; c < max_cluster; ++c) {
                QCOMPARE(fat_prev(c, copy), prev[std::size_t(c)]);
                QCOMPARE(fat_prev_count(c, copy), count[std::size_t(c)]);
            }
        }
    }
}

void FatTablesTest::check_fat_chain_picks_a_copy_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<int>("expected");
    QTest::newRow("sound in copy 0") << 0 << 0;
    QTest::newRow("middle of a chain in copy 0 only") << 1 << 1;
    QTest::newRow("loop in both copies") << 2 << -1;
    QTest::newRow("too short in both") << 3 << -1;
    QTest::newRow("empty file") << 4 << 0;
    QTest::newRow("empty file in the middle of a chain") << 5 << 1;
    QTest::newRow("owned cluster in copy 0") << 6 << 1;
}

void FatTablesTest::check_fat_chain_picks_a_copy()
{
    QFETCH(int, scenario);
    QFETCH(int, expected);
    make_volume(FAT16, 200);
    std::uint64_t size = 3 * 512;
    // check_fat_chain answers the copy whose chain from cluster 10 suits size bytes, trying copy 0
    // first, or -1 when neither does. In scenarios 1 and 5, copy 0 has 9→10, so 10 is mid-chain
    // there. In scenario 3 both chains are shorter than three clusters. In scenario 6, copy 0 runs
    // through the owned cluster 11.
    switch (scenario) {
    case 0:
        chain(0, {10, 11, 12});
        chain(1, {10, 11, 12});
        break;
    case 1:
        chain(0, {9, 10, 11, 12});
        chain(1, {10, 11, 12});
        break;
    case 2:
        chain(0, {10, 11});
        fix_fat_entry(11, 10, 0);
        fix_fat_entry(10, 11, 1);
        fix_fat_entry(11, 12, 1);
        fix_fat_entry(12, 11, 1);
        size = 5 * 512;
        break;
    case 3:
        chain(0, {10, 11});
        chain(1, {10});
        break;
    case 4:
        size = 0;
        break;
    case 5:
        size = 0;
        chain(0, {9, 10});
        break;
    case 6:
        chain(0, {10, 11, 12});
        chain(1, {10, 20, 21});
        used_clusters[11] = 1;
        break;
    }
    QCOMPARE(check_fat_chain(10, size, false), expected);
}

void FatTablesTest::check_direntry_classifies_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("attr");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("deleted_too");
    QTest::addColumn<int>("expected");
    // The codes: -4 ends the directory (first name byte 0), -3 is an entry to pass over, -2 is a
    // damaged entry, -1 is a file longer than its chain, and 0 is a usable entry.
    QTest::newRow("end of directory") << QByteArray(11, '\0') << 0x20 << 10 << 100 << true << -4;
    QTest::newRow("dot entry") << QByteArray(".          ") << 0x10 << 10 << 0 << true << -3;
    QTest::newRow("deleted, not asked for") << QByteArray("\xE5MG_0001JPG") << 0x20 << 10 << 100 << false << -3;
    QTest::newRow("deleted, asked for") << QByteArray("\xE5MG_0001JPG") << 0x20 << 10 << 100 << true << 0;
    QTest::newRow("long-name piece") << QByteArray("AMG_0001JPG") << 0x0F << 0 << 0 << true << -3;
    QTest::newRow("volume label") << QByteArray("CAMERA     ") << 0x08 << 0 << 0 << true << -3;
    // A damaged name byte spoils its own entry, never the rest of the folder.
    QTest::newRow("control character") << QByteArray("IMG\x01" "0001JPG") << 0x20 << 10 << 100 << true << -2;
    QTest::newRow("control character first") << QByteArray("\x01MG_0001JPG") << 0x20 << 10 << 100 << true << -2;
    // A first byte of 0x05 stands for a name that really begins with 0xE5. The entry is therefore
    // not deleted and counts even when deleted entries are not asked for.
    QTest::newRow("0x05 first, a name beginning with 0xE5") << QByteArray("\x05MG_0001JPG") << 0x20 << 10 << 100 << false << 0;
    QTest::newRow("reserved attribute bits") << QByteArray("IMG_0001JPG") << 0x60 << 10 << 100 << true << -2;
    QTest::newRow("empty file") << QByteArray("IMG_0001JPG") << 0x20 << 0 << 0 << true << 0;
    // Cluster 1 and cluster 200, which equals max_cluster, lie outside the data clusters, so the
    // entry is damaged.
    QTest::newRow("cluster 1") << QByteArray("IMG_0001JPG") << 0x20 << 1 << 100 << true << -2;
    QTest::newRow("cluster at max_cluster") << QByteArray("IMG_0001JPG") << 0x20 << 200 << 100 << true << -2;
    QTest::newRow("sound file") << QByteArray("IMG_0001JPG") << 0x20 << 10 << 1000 << true << 0;
    // The chain 10→11 holds 1024 bytes: 1000 fits, 5000 does not.
    QTest::newRow("file longer than its chain") << QByteArray("IMG_0001JPG") << 0x20 << 10 << 5000 << true << -1;
    QTest::newRow("system file") << QByteArray("IMG_0001JPG") << 0x24 << 10 << 1000 << true << 0;
}

void FatTablesTest::check_direntry_classifies()
{
    QFETCH(QByteArray, name);
    QFETCH(int, attr);
    QFETCH(int, first);
    QFETCH(int, size);
    QFETCH(bool, deleted_too);
    QFETCH(int, expected);
    make_volume(FAT16, 200);
    // Both copies hold the same two-cluster chain, so only the entry's own fields decide the code.
    chain(0, {10, 11});
    chain(1, {10, 11});
    const direntry_t e = entry(name.constData(), std::uint8_t(attr), first, std::uint32_t(size));
    QCOMPARE(check_direntry(e, deleted_too), expected);
}

void FatTablesTest::volume_label_is_kept_once()
{
    make_volume(FAT16, 200);
    // A label with characters the code refuses is passed over without being kept, so volume_label
    // stays empty.
    QCOMPARE(check_direntry(entry("#?LABEL    ", 0x08, 0, 0), true), -3);
    QCOMPARE(volume_label[0], '\0');
    QCOMPARE(check_direntry(entry("CAMERA     ", 0x08, 0, 0), true), -3);
    QCOMPARE(QByteArray(volume_label), QByteArray("CAMERA"));
    // Only the first acceptable label is kept; a later one leaves it as it is.
    QCOMPARE(check_direntry(entry("OTHER      ", 0x08, 0, 0), true), -3);
    QCOMPARE(QByteArray(volume_label), QByteArray("CAMERA"));
    // init_fat_maps clears the label for the next volume.
    init_fat_maps();
    QCOMPARE(volume_label[0], '\0');
}

void FatTablesTest::last_cluster_of_a_chain()
{
    make_volume(FAT12, 200);
    chain(0, {10, 11, 15, 16});
    // The chain 10→11→15→16 ends at 16.
    QCOMPARE(calc_last_cluster(10, 0), 16);
    // 16 now points back to 11; the walk notices the repeat and still answers 16.
    fix_fat_entry(16, 11, 0);
    QCOMPARE(calc_last_cluster(10, 0), 16);
    // Copy 1 is empty, so the first cluster is also the last.
    QCOMPARE(calc_last_cluster(10, 1), 10);
}

void FatTablesTest::fat_advance_walks_the_data()
{
    make_volume(FAT16, 200);
    // Copy 1 chains 10→30→31→5, so three steps from 10 land on 5.
    chain(1, {10, 30, 31, 5});
    dir_t node(file_entry("IMG_0001JPG", 10, 2000));
    node.fat_copy = 1;
    QCOMPARE(fat_advance(&node, 0), 10);
    QCOMPARE(fat_advance(&node, 3), 5);
    node.fat_copy = -1;
    // With fat_copy -1 the file is taken as contiguous: 10 + 3 = 13.
    QCOMPARE(fat_advance(&node, 3), 13);
}

void FatTablesTest::iterator_passes_over_owned_and_bad_clusters()
{
    make_volume(FAT16, 12);
    // Clusters 3 and 4 are owned and 6 is bad in copy 1, so the iterator passes over all three.
    used_clusters[3] = used_clusters[4] = 1;
    fix_fat_entry(6, 0xFFF7, 1);
    cluster_iterator_t it;
    QList<int> seen;
    while (it.next())
        seen << it.cluster;
    // The iterator ends on 12 and stays there when asked again.
    QCOMPARE(seen, (QList<int>{2, 5, 7, 8, 9, 10, 11, 12}));
    QCOMPARE(it.cluster, 12);
    QVERIFY(!it.next());
    QCOMPARE(it.cluster, 12);
}

void FatTablesTest::iterator_stops_when_asked()
{
    RecordingSink sink;
    make_volume(FAT16, 100);
    for (int c = 10; c < 50; ++c)
        used_clusters[std::size_t(c)] = 1;
    cluster_iterator_t it;
    // Starting from 8, the next cluster is 9; clusters 10 to 49 are owned.
    it.cluster = 8;
    QVERIFY(it.next());
    QCOMPARE(it.cluster, 9);
    // With the sink's stop flag set, next() gives up, returns false and leaves cluster at 0.
    sink.stop = true;
    QVERIFY(!it.next());
    QCOMPARE(it.cluster, 0);
}

void FatTablesTest::chain_printer_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<bool>("single");
    QTest::addColumn<QString>("text");
    // Consecutive clusters print as a..b runs. A predecessor prints as P:n //, with (k) added when
    // k entries point in. A chain that returns to a printed cluster ends with circle. With single
    // false, a cluster where copy 1 differs prints as copy0/copy1. A limit of 2 stops after two
    // clusters.
    QTest::newRow("runs") << 0 << true << " 5..7 9..10";
    QTest::newRow("predecessor") << 1 << true << "P:4 //  5..7 9..10";
    QTest::newRow("several predecessors") << 2 << true << "P:4(2) //  5..7 9..10";
    // 7 pointing back at 5 makes 7 the predecessor of 5 and also closes the loop after 5..7.
    QTest::newRow("loop") << 3 << true << "P:7 //  5..7 circle";
    QTest::newRow("copies differ") << 4 << false << " 5..6 7/20 9/21..10/22";
    QTest::newRow("limit") << 5 << true << " 5..6";
}

void FatTablesTest::chain_printer()
{
    QFETCH(int, scenario);
    QFETCH(bool, single);
    QFETCH(QString, text);
    make_volume(FAT16, 100);
    chain(0, {5, 6, 7, 9, 10});
    chain(1, {5, 6, 7, 9, 10});
    int limit = 100;
    if (scenario == 1 || scenario == 2)
        fix_fat_entry(4, 5, 0);
    if (scenario == 2)
        fix_fat_entry(3, 5, 0);
    if (scenario == 3)
        fix_fat_entry(7, 5, 0);
    if (scenario == 4)
        chain(1, {5, 6, 20, 21, 22});
    if (scenario == 5)
        limit = 2;
    // 128 bytes hold every expected line in full.
    char buf[128];
    QCOMPARE(QString::fromLatin1(print_fat_chain(5, limit, buf, sizeof buf, single)), text);
    // A small buffer is never overrun and always ends its text.
    char small[8];
    print_fat_chain(5, limit, small, sizeof small, single);
    QVERIFY(std::strlen(small) < sizeof small);
}

void FatTablesTest::find_file_matches_a_depth_first_walk()
{
    make_volume(FAT32, 400);
    QRandomGenerator rng(3);
    dir_t tree;
    dir_t* folder = tree.add_entry(lfn_t(entry("DCIM       ", ATTR_DIRECTORY, 2, 0), std::string()), 0);
    // The folder's one cluster, 2, is chained before the files, which start at cluster 3.
    chain(0, {2});
    int next = 3;
    for (int i = 0; i < 40; ++i) {
        const int clusters = 1 + int(rng.bounded(5));
        std::vector<int> run;
        for (int k = 0; k < clusters; ++k)
            run.push_back(next + int(rng.bounded(3)) * 0 + k * (1 + int(rng.bounded(2))));
        // next moves past the last cluster of each file, so the files are laid out in turn.
        next = run.back() + 1;
        const int copy = int(rng.bounded(3)) - 1; // -1 contiguous, 0 or 1
        const std::uint32_t size = std::uint32_t(clusters * 512 - int(rng.bounded(400)));
        dir_t* parent = rng.bounded(2) ? folder : &tree;
        dir_t* node = parent->add_entry(file_entry("IMG_0001JPG", run.front(), size), 0);
        node->fat_copy = copy;
        // A quarter of the nodes get a shift of 256, 512 or 768 bytes.
        if (rng.bounded(4) == 0)
            node->shift = 512 * (1 + rng.bounded(3)) / 2;
        // Only FAT-backed nodes need chains; contiguous ones are read from their first cluster on.
        if (copy >= 0) {
            for (std::size_t k = 0; k + 1 < run.size(); ++k)
                fix_fat_entry(run[k], run[k + 1], copy);
            fix_fat_entry(run.back(), -1, copy);
        }
    }
    // Overlapping files: the first in depth-first order wins.
    tree.add_entry(file_entry("OVERLAP JPG", 3, 4096), 0)->fat_copy = -1;

    // Offsets run from 1024 bytes before cluster2 to past the last file in steps of 97, so they
    // land at many places inside clusters and on both sides of the data.
    for (std::int64_t offset = cluster2 - 1024; offset < calc_cluster_pos(next + 3); offset += 97) {
        // Both positions start at the same value, and they are compared only when a node is found.
        std::int64_t expected_position = -7;
        std::int64_t position = -7;
        dir_t* expected = find_file_by_walking(tree, offset, &expected_position);
        dir_t* found = find_file(tree, offset, &position);
        QCOMPARE(found, expected);
        if (found)
            QCOMPARE(position, expected_position);
    }
}

void FatTablesTest::find_file_follows_tree_and_fat_changes()
{
    make_volume(FAT16, 200);
    dir_t tree;
    chain(0, {10, 11});
    dir_t* a = tree.add_entry(file_entry("A       JPG", 10, 1024), 0);
    std::int64_t position = 0;
    QCOMPARE(find_file(tree, calc_cluster_pos(11) + 5, &position), a);
    // 11 is A's second cluster, so byte 5 of it lies 512 + 5 bytes into the file.
    QCOMPARE(position, std::int64_t(512 + 5));
    // No node uses cluster 40 yet.
    QCOMPARE(find_file(tree, calc_cluster_pos(40), &position), nullptr);

    // A node added later is found.
    chain(0, {40});
    dir_t* b = tree.add_entry(file_entry("B       JPG", 40, 100), 0);
    QCOMPARE(find_file(tree, calc_cluster_pos(40) + 3, &position), b);

    // A repaired chain is followed.
    fix_fat_entry(11, 12, 0);
    fix_fat_entry(12, -1, 0);
    // The size grows to three clusters so the repaired cluster 12 lies inside the file, 1024 bytes
    // in.
    a->set_size(1536);
    QCOMPARE(find_file(tree, calc_cluster_pos(12), &position), a);
    QCOMPARE(position, std::int64_t(1024));

    // A subtree search sees only its own nodes.
    QCOMPARE(find_file(*b, calc_cluster_pos(10), &position), nullptr);

    // Nodes that went away are never answered.
    tree.clear_children();
    QCOMPARE(find_file(tree, calc_cluster_pos(10), &position), nullptr);
}

void FatTablesTest::random_tables_never_crash()
{
    // Garbage tables of every type, with max_cluster sometimes past what the
    // buffer holds: every walk ends and stays inside the tables.
    RecordingSink sink;
    QRandomGenerator rng(99);
    for (int round = 0; round < 60; ++round) {
        const int type = int(rng.bounded(3));
        make_volume(type, 2 + int(rng.bounded(3000)));
        for (auto& copy : fats)
            for (auto& byte : copy)
                byte = static_cast<unsigned char>(rng.bounded(8) == 0 ? 0xFF : rng.bounded(256));
        if (rng.bounded(3) == 0)
            max_cluster = int(fat_entry_limit(std::int64_t(fats[0].size()), type)) + int(rng.bounded(4));
        grow_cluster_maps();
        const unsigned char* copies[2] = {fats[0].data(), fats[1].data()};
        choose_fat_type(copies, fats[0].size(), true);
        build_reverse_fat(0);
        build_reverse_fat(1);
        dir_t tree;
        for (int i = 0; i < 20; ++i) {
            // First clusters reach up to max_cluster + 9, past the valid range.
            const int first = int(rng.bounded(std::uint32_t(max_cluster + 10)));
            const std::uint32_t size = rng.bounded(200000u);
            check_fat_chain(first, size, false);
            calc_last_cluster(first, int(rng.bounded(2)));
            char text[64];
            // A 64-byte buffer is used against chains of up to 1000 clusters, so truncation is
            // exercised.
            print_fat_chain(first, 1000, text, sizeof text, rng.bounded(2));
            dir_t* node = tree.add_entry(file_entry("IMG_0001JPG", first, size), 0);
            node->fat_copy = int(rng.bounded(3)) - 1;
            if (rng.bounded(4) == 0)
                mark_as_used(first, size, node->fat_copy, false);
        }
        std::int64_t position = 0;
        for (int i = 0; i < 20; ++i)
            find_file(tree, cluster2 + std::int64_t(rng.bounded(std::uint32_t(max_cluster) * 512u)), &position);
        cluster_iterator_t it;
        int steps = 0;
        // A walk over max_cluster numbers can never need more steps than that.
        while (it.next())
            QVERIFY(++steps <= max_cluster);
    }
    // Garbage tables must produce no internal error report.
    QVERIFY(sink.fatals.isEmpty());
}

// Runs the tests without a GUI. The moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_GUILESS_MAIN(FatTablesTest)
#include "test_fat_tables.moc"
