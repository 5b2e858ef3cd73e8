// Recognising directory data and pulling entries with long names out of it:
// hand-made sectors for the rules, real directories written by mtools.

#include "card_image_builder.h"
#include "engine/io/device_io.h"
#include "engine/fat/directory_parser.h"
#include "engine/fat/volume_state.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

#include <cstring>
#include <vector>

namespace {

// A buffer of directory entries built entry by entry.
class DirBuffer {
public:
    // Entries are 32 bytes each and start zeroed, so entries a test leaves alone read as zero
    // records.
    explicit DirBuffer(int entries) : bytes(static_cast<size_t>(entries) * 32, 0) {}

    // Views entry i in place as a direntry_t, so changes made through at() are the bytes
    // parse_dir_entries later reads.
    direntry_t& at(int i) { return *reinterpret_cast<direntry_t*>(bytes.data() + static_cast<size_t>(i) * 32); }

    void short_entry(int i, const char name11[12], std::uint8_t attr, int cluster, std::uint32_t size)
    {
        direntry_t& e = at(i);
        // Copies exactly 11 name bytes; the 12th array slot only holds the literal's terminator.
        std::memcpy(e.name, name11, 11);
        e.attr = attr;
        e.set_fat(cluster);
        e.set_size(size);
    }

    // Long-name pieces for `name` in entries i.. (last piece first), for the
    // short entry that follows them; returns the index after the pieces.
    int long_name(int i, const std::u16string& name, const char short11[12], bool deleted = false)
    {
        direntry_t shortname{};
        std::memcpy(shortname.name, short11, 11);
        const int checksum = shortname.lfn_checksum();
        // Rounds up to whole 13-unit pieces: 22 units give (22 + 12) / 13 = 2 pieces, 26 give 2,
        // and 27 give 3.
        const int pieces = static_cast<int>((name.size() + 12) / 13);
        // The 13 UTF-16 slots of a long-name entry: five starting at byte 1, six at 14 and two at
        // 28. These skip the order, attribute, checksum and cluster fields.
        static const int offsets[13] = {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30};
        for (int p = pieces; p >= 1; --p, ++i) {
            auto* raw = bytes.data() + static_cast<size_t>(i) * 32;
            // The first piece written carries the highest number plus 0x40, so 2 pieces are
            // numbered 0x42 then 0x01. Deleted pieces carry 0xE5 instead and lose their numbers.
            raw[0] = deleted ? 0xE5 : static_cast<unsigned char>(p | (p == pieces ? 0x40 : 0));
            raw[11] = ATTR_LONG_NAME;
            // Every piece carries the checksum of short11, so a following short entry with another
            // name does not match it.
            raw[13] = static_cast<unsigned char>(checksum);
            for (int k = 0; k < 13; ++k) {
                const size_t pos = static_cast<size_t>((p - 1) * 13 + k);
                // After the name comes one 0 unit, then 0xFFFF padding. Worked: 22 units in 2
                // pieces puts units 13 to 21 in piece 2, a 0 at position 22 and 0xFFFF at 23 to
                // 25. A name that exactly fills its pieces gets no 0.
                const std::uint16_t unit = pos < name.size() ? name[pos] : pos == name.size() ? 0 : 0xFFFF;
                le::put16(raw + offsets[k], unit);
            }
        }
        return i;
    }

    void random(int i, QRandomGenerator& rng)
    {
        // Draws from the caller's seeded generator, so the noise repeats from run to run.
        for (int k = 0; k < 32; ++k)
            bytes[static_cast<size_t>(i) * 32 + static_cast<size_t>(k)] = static_cast<unsigned char>(rng.bounded(256));
    }

    const unsigned char* data() const { return bytes.data(); }
    int count() const { return static_cast<int>(bytes.size() / 32); }

private:
    std::vector<unsigned char> bytes;
};

// Sorting makes comparisons independent of the map's order. The suffix lets tests tell deleted
// entries apart.
QStringList names(const dir_entry_map& map)
{
    QStringList out;
    for (const auto& [cluster, entry] : map)
        out << QString::fromStdString(entry.lfn()) + (entry.is_deleted() ? " (deleted)" : "");
    out.sort();
    return out;
}

} // namespace

class DirectoryParserTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void verdicts_data();
    void verdicts();
    void long_names_are_assembled();
    void deleted_long_name_is_kept_unchecked();
    void wrong_checksum_drops_only_the_long_name();
    void long_names_keep_every_utf16_unit();
    void plausible_names_data();
    void plausible_names();
    void map_keeps_live_entries_and_empty_files();
    void labelled_root_is_a_directory();
    void strict_clusters_data();
    void strict_clusters();
    void dot_entries_and_clusters();
    void random_sectors_never_crash();
    void real_directories_data();
    void real_directories();
};

// QtTest calls init() before every test function, so a test that changes these parser globals
// cannot leak its values into the next one. The values describe a 64 MB FAT16 volume with 512-byte
// clusters.
void DirectoryParserTest::init()
{
    fattype = FAT16;
    input_size = 64 * 1024 * 1024;
    max_cluster = 60000;
    cluster_size = 512;
}

void DirectoryParserTest::verdicts_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("directory");
    QTest::newRow("zeros") << "zeros" << false;
    QTest::newRow("three sound then the end") << "3sound" << true;
    QTest::newRow("eight sound, eight random") << "8sound8random" << false;
    QTest::newRow("garbage after the end marker") << "end-then-garbage" << false;
    QTest::newRow("long name pieces count") << "pieces" << true;
    QTest::newRow("11 bytes of text, then zeros") << "text" << false;
    QTest::newRow("empty files only") << "empty-files" << false;
    QTest::newRow("an empty file beside a picture") << "empty-and-picture" << true;
}

void DirectoryParserTest::verdicts()
{
    QFETCH(QString, layout);
    QFETCH(bool, directory);
    // Each row fills part of a 16-entry buffer and the rest stays zero. The null map asks only for
    // the verdict.
    DirBuffer dir(16);
    QRandomGenerator rng(7);
    if (layout == "3sound") {
        dir.short_entry(0, "DCIM       ", ATTR_DIRECTORY, 3, 0);
        dir.short_entry(1, "IMG_0001JPG", ATTR_ARCHIVE, 10, 5000);
        dir.short_entry(2, "IMG_0002JPG", ATTR_ARCHIVE, 20, 5000);
    } else if (layout == "8sound8random") {
        for (int i = 0; i < 8; ++i)
            dir.short_entry(i, "IMG_0001JPG", ATTR_ARCHIVE, 10 + i, 5000);
        for (int i = 8; i < 16; ++i) {
            dir.random(i, rng);
            dir.at(i).attr = 0xC0; // never a sound entry
        }
    } else if (layout == "end-then-garbage") {
        for (int i = 0; i < 8; ++i)
            dir.short_entry(i, "IMG_0001JPG", ATTR_ARCHIVE, 10 + i, 5000);
        // Entries 8 to 11 stay zero, so entry 12 sits after the end of the listing.
        dir.short_entry(12, "LEFTOVERJPG", ATTR_ARCHIVE, 99, 1);
    } else if (layout == "text") {
        // Only the name bytes are set; the attribute, cluster and size stay zero.
        std::memcpy(&dir.at(0), "hello world", 11);
    } else if (layout == "empty-files") {
        dir.short_entry(0, "EMPTY1  TXT", ATTR_ARCHIVE, 0, 0);
        dir.short_entry(1, "EMPTY2  TXT", ATTR_ARCHIVE, 0, 0);
    } else if (layout == "empty-and-picture") {
        dir.short_entry(0, "EMPTY1  TXT", ATTR_ARCHIVE, 0, 0);
        dir.short_entry(1, "IMG_0001JPG", ATTR_ARCHIVE, 10, 5000);
    } else if (layout == "pieces") {
        // 2 pieces and their entry are 3 sound records out of 4.
        DirBuffer four(4);
        // 22 units give 2 pieces in entries 0 and 1, so `next` is 2.
        const int next = four.long_name(0, u"A rather long name.jpg", "ARATHE~1JPG");
        four.short_entry(next, "ARATHE~1JPG", ATTR_ARCHIVE, 40, 1000);
        // Entry 3 gets reserved attribute bits and a name of 'X' followed by zero bytes.
        four.at(3).attr = 0xC0;
        four.at(3).name[0] = 'X';
        QCOMPARE(parse_dir_entries(four.data(), 4, nullptr, true), directory);
        // Returns early because this row checks its own 4-entry buffer, not `dir`.
        return;
    }
    QCOMPARE(parse_dir_entries(dir.data(), dir.count(), nullptr, true), directory);
}

void DirectoryParserTest::long_names_are_assembled()
{
    DirBuffer dir(16);
    // 28 units give 3 pieces in entries 0 to 2, so the short entry lands at 3.
    int i = dir.long_name(0, u"Holiday at the sea 2024.jpeg", "HOLIDA~1JPE");
    dir.short_entry(i, "HOLIDA~1JPE", ATTR_ARCHIVE, 50, 123456);
    dir_entry_map map;
    QVERIFY(parse_dir_entries(dir.data(), dir.count(), &map, true));
    QCOMPARE(names(map), QStringList{"Holiday at the sea 2024.jpeg"});
    // The map is keyed by the start cluster of the short entry.
    QCOMPARE(map.begin()->first, 50);
    QCOMPARE(map.begin()->second.size(), 123456u);
}

void DirectoryParserTest::deleted_long_name_is_kept_unchecked()
{
    DirBuffer dir(16);
    // The checksum is computed from LOSTPI~1JPG, but the stored short name begins with 0xE5. The
    // long name can only survive if deleted pieces are taken without comparing checksums.
    int i = dir.long_name(0, u"Lost picture.jpg", "LOSTPI~1JPG", true);
    // 'O' is not a hex digit, so the escape stays one byte.
    dir.short_entry(i, "\xE5OSTPI~1JPG", ATTR_ARCHIVE, 60, 2000);
    dir_entry_map map;
    QVERIFY(parse_dir_entries(dir.data(), dir.count(), &map, true));
    QCOMPARE(names(map), QStringList{"Lost picture.jpg (deleted)"});
}

void DirectoryParserTest::wrong_checksum_drops_only_the_long_name()
{
    DirBuffer dir(16);
    // The pieces carry the checksum of OTHERN~1JPG, while the entry after them is IMG_0007JPG.
    int i = dir.long_name(0, u"Belongs elsewhere.jpg", "OTHERN~1JPG");
    dir.short_entry(i, "IMG_0007JPG", ATTR_ARCHIVE, 70, 2000);
    dir_entry_map map;
    QVERIFY(parse_dir_entries(dir.data(), dir.count(), &map, true));
    // With its long name dropped, the entry is shown by its short name, formatted as 8.3 with a
    // dot and no padding.
    QCOMPARE(names(map), QStringList{"IMG_0007.JPG"});
}

void DirectoryParserTest::long_names_keep_every_utf16_unit()
{
    // U+0100 has a low byte of 0; it must not end the name.
    const std::u16string name = u"\u0100rvore \u65E5\u672C Fot\u00F3.jpg";
    DirBuffer dir(16);
    // 18 units give 2 pieces.
    int i = dir.long_name(0, name, "RVORE~1 JPG");
    dir.short_entry(i, "RVORE~1 JPG", ATTR_ARCHIVE, 80, 2000);
    dir_entry_map map;
    QVERIFY(parse_dir_entries(dir.data(), dir.count(), &map, true));
    // long_name() returns a std::string, so it is decoded with fromStdString (UTF-8) and compared
    // with the UTF-16 source.
    QCOMPARE(QString::fromStdString(map.begin()->second.long_name()),
             QString::fromUtf16(name.data(), qsizetype(name.size())));
}

void DirectoryParserTest::plausible_names_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<bool>("plausible");
    QTest::newRow("dot") << QByteArray(".          ") << true;
    QTest::newRow("dot dot") << QByteArray("..         ") << true;
    QTest::newRow("camera name") << QByteArray("DSC00001JPG") << true;
    QTest::newRow("question mark") << QByteArray("DSC0?001JPG") << false;
    QTest::newRow("star") << QByteArray("DSC0*001JPG") << false;
    QTest::newRow("one hash") << QByteArray("#          ") << false;
    QTest::newRow("six letters and a hash") << QByteArray("ABCDEF#    ") << true;
    QTest::newRow("all blanks") << QByteArray("           ") << false;
    // The literal is split because D, E and F are hex digits and would otherwise extend the
    // escape.
    QTest::newRow("control byte") << QByteArray("ABC\x01" "DEF  JPG") << false;
    QTest::newRow("0xFF") << QByteArray("ABC\xFF" "DEF  JPG") << false;
    QTest::newRow("mostly punctuation") << QByteArray("#$%&A      ") << false;
}

void DirectoryParserTest::plausible_names()
{
    QFETCH(QByteArray, raw);
    QFETCH(bool, plausible);
    // The entry is zeroed and only its name is filled in.
    direntry_t e{};
    std::memcpy(e.name, raw.constData(), 11);
    QCOMPARE(is_plausible_short_name(e), plausible);
}

void DirectoryParserTest::map_keeps_live_entries_and_empty_files()
{
    DirBuffer dir(16);
    // Split so that 'E', a hex digit, isn't swallowed by the escape.
    dir.short_entry(0, "\xE5" "ELETEDJPG", ATTR_ARCHIVE, 90, 100);
    // Three entries claim cluster 90. Only LIVE remains, whether a deleted entry comes before it
    // or after it.
    dir.short_entry(1, "LIVE    JPG", ATTR_ARCHIVE, 90, 100);
    dir.short_entry(2, "\xE5" "GAIN   JPG", ATTR_ARCHIVE, 90, 100); // never replaces
    dir.short_entry(3, "EMPTY1  TXT", ATTR_ARCHIVE, 0, 0);
    // Both empty files appear, even though both have cluster 0.
    dir.short_entry(4, "EMPTY2  TXT", ATTR_ARCHIVE, 0, 0);
    dir_entry_map map;
    QVERIFY(parse_dir_entries(dir.data(), dir.count(), &map, true));
    QCOMPARE(names(map), (QStringList{"EMPTY1.TXT", "EMPTY2.TXT", "LIVE.JPG"}));
}

void DirectoryParserTest::labelled_root_is_a_directory()
{
    // A freshly labelled card: the label and one folder.
    DirBuffer dir(16);
    // The label entry is not listed and does not stop the root being accepted.
    dir.short_entry(0, "MY CARD    ", ATTR_VOLUME | ATTR_ARCHIVE, 0, 0);
    dir.short_entry(1, "DCIM       ", ATTR_DIRECTORY, 3, 0);
    dir_entry_map map;
    QVERIFY(parse_dir_entries(dir.data(), dir.count(), &map, true));
    QCOMPARE(names(map), QStringList{"DCIM"});

    // A system folder is an ordinary entry.
    dir.short_entry(2, "SYSTEM~1   ", ATTR_DIRECTORY | ATTR_SYSTEM | ATTR_HIDDEN, 4, 0);
    // Cleared so the second parse's result stands alone.
    map.clear();
    QVERIFY(parse_dir_entries(dir.data(), dir.count(), &map, true));
    QCOMPARE(names(map), (QStringList{"DCIM", "SYSTEM~1"}));
}

void DirectoryParserTest::strict_clusters_data()
{
    QTest::addColumn<int>("cluster");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("attr");
    QTest::addColumn<bool>("strict");
    QTest::addColumn<bool>("sound");
    // Each row is one entry judged alone. Strict checks bound the cluster by max_cluster (20000
    // here) and reject a cluster of 1 or one equal to max_cluster.
    QTest::newRow("inside") << 100 << 10 << int(ATTR_ARCHIVE) << true << true;
    QTest::newRow("cluster 1") << 1 << 10 << int(ATTR_ARCHIVE) << true << false;
    QTest::newRow("at max_cluster") << 20000 << 10 << int(ATTR_ARCHIVE) << true << false;
    // A file with data but no cluster, a folder with no cluster and a folder with a size are all
    // rejected.
    QTest::newRow("no cluster but data") << 0 << 10 << int(ATTR_ARCHIVE) << true << false;
    QTest::newRow("folder without cluster") << 0 << 0 << int(ATTR_DIRECTORY) << true << false;
    QTest::newRow("folder with a size") << 100 << 10 << int(ATTR_DIRECTORY) << true << false;
    // Loosely, only the card's size bounds the cluster: 32 MB / 1,024.
    QTest::newRow("loose: beyond the card") << 40000 << 10 << int(ATTR_ARCHIVE) << false << false;
    QTest::newRow("loose: beyond max_cluster is fine") << 30000 << 10 << int(ATTR_ARCHIVE) << false << true;
    // 0x7FFFFFFF bytes is far beyond the 32 MB input_size.
    QTest::newRow("bigger than the card") << 100 << 0x7FFFFFFF << int(ATTR_ARCHIVE) << true << false;
    QTest::newRow("reserved attribute bits") << 100 << 10 << 0x60 << true << false;
}

void DirectoryParserTest::strict_clusters()
{
    QFETCH(int, cluster);
    QFETCH(int, size);
    QFETCH(int, attr);
    QFETCH(bool, strict);
    QFETCH(bool, sound);
    // Overrides init()'s geometry for this test only; init() restores it before the next test.
    input_size = 32 * 1024 * 1024;
    max_cluster = 20000;
    DirBuffer dir(1);
    dir.short_entry(0, "IMG_0001JPG", static_cast<std::uint8_t>(attr), cluster, static_cast<std::uint32_t>(size));
    // The buffer holds one entry, so the verdict rests on that entry alone.
    QCOMPARE(parse_dir_entries(dir.data(), 1, nullptr, strict), sound);
}

void DirectoryParserTest::dot_entries_and_clusters()
{
    DirBuffer dir(16);
    dir.short_entry(0, ".          ", ATTR_DIRECTORY, 5, 0);
    // A ".." entry with cluster 0 points at the root.
    dir.short_entry(1, "..         ", ATTR_DIRECTORY, 0, 0);
    dir.short_entry(2, "IMG_0001JPG", ATTR_ARCHIVE, 10, 5000);
    QVERIFY(has_dot_entries(dir.data()));
    dir_entry_map map;
    // Cluster 5 matches the "." entry's own cluster.
    QVERIFY(is_dir_cluster(5, dir.data(), &map, true));
    QCOMPARE(names(map), QStringList{"IMG_0001.JPG"}); // dot entries are not stored
    // Clusters 1 and max_cluster are outside the valid range and are rejected whatever the data.
    QVERIFY(!is_dir_cluster(1, dir.data(), nullptr, false));
    QVERIFY(!is_dir_cluster(max_cluster, dir.data(), nullptr, false));

    DirBuffer no_dots(16);
    no_dots.short_entry(0, "IMG_0001JPG", ATTR_ARCHIVE, 10, 5000);
    QVERIFY(!has_dot_entries(no_dots.data()));
    // Without dot entries, the same data passes with the last argument false but is rejected with
    // it true.
    QVERIFY(is_dir_cluster(5, no_dots.data(), nullptr, false));
    QVERIFY(!is_dir_cluster(5, no_dots.data(), nullptr, true));
}

void DirectoryParserTest::random_sectors_never_crash()
{
    // Seeded, so every run tests the same 3000 sectors.
    QRandomGenerator rng(1234);
    int directories = 0;
    for (int round = 0; round < 3000; ++round) {
        DirBuffer dir(16);
        for (int i = 0; i < 16; ++i) {
            dir.random(i, rng);
            // Half the time make pieces and plausible entries more likely.
            if (round % 2 && i % 3 == 0)
                dir.at(i).attr = ATTR_LONG_NAME;
        }
        dir_entry_map map;
        // round % 4 < 2 switches strictness in pairs: rounds 0 and 1 are strict, 2 and 3 loose.
        // Odd rounds with long-name attributes and even rounds without them therefore each meet
        // both modes, 750 rounds per combination.
        directories += parse_dir_entries(dir.data(), 16, &map, round % 4 < 2) ? 1 : 0;
        for (const auto& [cluster, entry] : map)
            QVERIFY(!entry.lfn().empty());
    }
    // Fewer than 30 of 3000 rounds, under 1%.
    QVERIFY(directories < 30); // noise is rarely a directory
}

void DirectoryParserTest::real_directories_data()
{
    QTest::addColumn<int>("fat");
    QTest::addColumn<qint64>("size");
    QTest::newRow("FAT12") << 12 << qint64(2) * 1024 * 1024;
    QTest::newRow("FAT16") << 16 << qint64(20) * 1024 * 1024;
    QTest::newRow("FAT32") << 32 << qint64(40) * 1024 * 1024;
}

void DirectoryParserTest::real_directories()
{
    QFETCH(int, fat);
    QFETCH(qint64, size);
    test_support::CardImageBuilder card;
    // The root ends up holding a folder, two live files and a deleted file that still has its
    // long-name pieces.
    card.set_size(size).set_fat(fat).set_label("MY CARD")
        .add_file("Holiday at the sea.jpeg", QByteArray(3000, 'h'))
        .add_file("IMG_0001.JPG", QByteArray(700, 'i'))
        .add_file("DCIM/100TEST/IMG_0002.JPG", QByteArray(900, 'j'))
        .add_file("Deleted long name.txt", QByteArray(1500, 'd'))
        .delete_file("Deleted long name.txt");
    const auto image = card.build();
    QVERIFY2(image.ok(), qPrintable(image.error));

    QFile file(image.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    pbr_t boot;
    // The boot sector is read from the start of the image.
    std::memcpy(&boot, bytes.constData(), sizeof boot);
    QVERIFY(boot.is_valid());
    // The first byte after the FATs is the reserved sectors plus fat_count copies of the FAT,
    // times 512 bytes per sector. FAT32 takes its FAT size from the FAT32 part of the boot sector.
    const qint64 fats_end = (boot.bpb.reserved_sectors() +
                             qint64(boot.bpb.fat_count) *
                                 (fat == 32 ? boot.info.fat32.sectors_per_fat32() : boot.bpb.sectors_per_fat16())) * 512;
    const qint64 cluster_bytes = qint64(boot.bpb.sectors_per_cluster) * 512;
    // On FAT12 and FAT16 the root sits right after the FATs, with a fixed entry count from the
    // BPB.
    qint64 root_start = fats_end;
    int root_entries = boot.bpb.root_entries();
    if (fat == 32) {
        // On FAT32 the data area starts after the FATs with cluster 2, so root cluster 2 begins at
        // fats_end and cluster 3 one cluster later. Only the root's first cluster is parsed.
        root_start = fats_end + (qint64(boot.info.fat32.root_cluster()) - 2) * cluster_bytes;
        root_entries = int(cluster_bytes / 32);
    }

    // The parser globals take the image's geometry, so cluster checks use its real size.
    // max_cluster adds 2 because cluster numbers start at 2.
    fattype = fat == 12 ? FAT12 : fat == 16 ? FAT16 : FAT32;
    input_size = bytes.size();
    max_cluster = int(bytes.size() / cluster_bytes) + 2;
    dir_entry_map map;
    const auto* root_bytes = reinterpret_cast<const unsigned char*>(bytes.constData() + root_start);
    QVERIFY(parse_dir_entries(root_bytes, root_entries, &map, true));
    // DCIM/100TEST/IMG_0002.JPG shows only as DCIM, since it lives below the root, and the label
    // entry is not listed.
    QCOMPARE(names(map), (QStringList{"DCIM", "Deleted long name.txt (deleted)", "Holiday at the sea.jpeg", "IMG_0001.JPG"}));
    for (const auto& [cluster, entry] : map) {
        // Every stored start cluster must fall inside the image's data clusters.
        QVERIFY(cluster >= 2 && cluster < max_cluster);
        if (entry.lfn() == "Holiday at the sea.jpeg")
            QCOMPARE(entry.size(), 3000u);
    }
}

// Builds main() for the test without a GUI application object.
QTEST_GUILESS_MAIN(DirectoryParserTest)
#include "test_directory_parser.moc"
