// Reading and copying recovered files out of a card image built by mtools:
// chained and contiguous files, files over one copy block, broken chains; a
// finished copy taking the first free name without replacing anything.

#include "fat_volume_fixture.h"

#include "engine/core/engine_utils.h"
#include "engine/fat/directory_parser.h"
#include "engine/fat/fat_tables.h"
#include "engine/output/file_copier.h"
#include "engine/output/safe_file_writer.h"
#include "engine/fat/file_reader.h"
#include "engine/fat/volume_search.h"
#include "engine/fat/volume_state.h"

#include <QtTest>

#include <cstring>
#include "test_support.h"

using test_support::random_bytes;
using test_support::read_all;

using namespace fat_fixture;

class FileCopyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void copies_equal_the_originals_data();
    void copies_equal_the_originals();
    void contiguous_copy_of_a_contiguous_file();
    void chain_shorter_than_its_size();
    void contiguous_file_past_the_card_end();
    void unwritable_destination();
    void write_file_reports_failures();
    void finished_copies_take_a_free_name();

private:
    const lfn_t* entry(const QString& name) const;

    // Built once in initTestCase and kept for every test, so each test reads the same image and
    // can compare its copies with card.contents().
    test_support::CardImageBuilder card;
    QTemporaryDir out;
    QString image;
    std::unique_ptr<RecordingSink> sink;
    std::unique_ptr<InputImage> opened;
    dir_entry_map root_entries;
};

// Runs once before all tests and fills the shared volume state in order: boot record size, cluster
// size, FATs, FAT maps, then the start of the data area.
void FileCopyTest::initTestCase()
{
    // BIG goes first onto the empty card, so it is contiguous; FRAG fills the
    // hole B leaves and goes on after C, so its chain jumps.
    card.set_size(24 << 20).set_fat(16).set_sectors_per_cluster(1)
        .add_file("BIG.MOV", random_bytes(9000000, 1))
        .add_file("A.JPG", random_bytes(1500, 2))
        .add_file("B.JPG", random_bytes(1500, 3))
        .add_file("C.JPG", random_bytes(1000, 4))
        .delete_file("B.JPG")
        .add_file("FRAG.JPG", random_bytes(5000, 5))
        .add_file("SMALL.JPG", random_bytes(700, 6));
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    image = built.path;

    sink = std::make_unique<RecordingSink>();
    opened = std::make_unique<InputImage>(image);
    QVERIFY(opened->ok());
    size_from_pbr = get_size_from_pbr();
    // With one sector per cluster, as set above, this is 512 bytes.
    cluster_size = pbr.bpb.sectors_per_cluster * 512u;
    // The FATs are read only while none are allocated, so an earlier read is not repeated.
    if (allocated_fatsize == 0)
        QVERIFY(read_fats(false));
    init_fat_maps();
    QCOMPARE(fattype, int(FAT16));
    // On FAT16 the data area starts right after the fixed root; with 512 root entries that is
    // 16,384 bytes past root_offset.
    cluster2 = root_offset + qint64(pbr.bpb.root_entries()) * 32;

    QFile file(image);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.seek(root_offset));
    const QByteArray root_dir = file.read(qint64(pbr.bpb.root_entries()) * 32);
    // The root is read straight from the image, and its byte count divided by 32 gives the number
    // of entries to parse.
    QVERIFY(parse_dir_entries(reinterpret_cast<const unsigned char*>(root_dir.constData()),
                              int(root_dir.size() / 32), &root_entries, true));
}

void FileCopyTest::cleanupTestCase()
{
    // Teardown runs in the reverse order of setup: the image is closed first, then the volume
    // state is reset, and the sink goes last.
    opened.reset();
    reset_volume();
    sink.reset();
}

// A linear scan by long name that skips deleted entries, so the deleted B.JPG is never returned;
// it gives null when no live entry matches, which callers check with QVERIFY.
const lfn_t* FileCopyTest::entry(const QString& name) const
{
    for (const auto& [cluster, e] : root_entries)
        if (QString::fromStdString(e.lfn()) == name && !e.is_deleted())
            return &e;
    return nullptr;
}

void FileCopyTest::copies_equal_the_originals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("through_memory");
    QTest::newRow("fragmented chain") << "FRAG.JPG" << false;
    QTest::newRow("fragmented chain, in memory") << "FRAG.JPG" << true;
    QTest::newRow("less than a cluster") << "SMALL.JPG" << false;
    QTest::newRow("over one copy block") << "BIG.MOV" << false;
}

void FileCopyTest::copies_equal_the_originals()
{
    QFETCH(QString, name);
    QFETCH(bool, through_memory);
    const lfn_t* e = entry(name);
    QVERIFY(e);
    // The suffix keeps the two FRAG.JPG rows from writing to the same target.
    const QString target = out.filePath(name + (through_memory ? ".mem" : ".out"));
    sink->messages.clear();
    QVERIFY(copy_file(e->size(), e->fat(), 0, 0, QFile::encodeName(target).constData(), through_memory));
    QCOMPARE(read_all(target), card.contents(name));
    // A good copy reports nothing to the sink.
    QVERIFY(sink->messages.isEmpty());

    // A dry run walks the same chain.
    QVERIFY(read_file(nullptr, e->size(), e->fat(), 0, 0));
    QByteArray memory(e->size(), '\0');
    // The buffer holds exactly the entry's size, so any byte read past the chain or missing from
    // it shows up in the comparison.
    QVERIFY(read_file(reinterpret_cast<unsigned char*>(memory.data()), e->size(), e->fat(), 1, 0));
    QCOMPARE(memory, card.contents(name));
}

void FileCopyTest::contiguous_copy_of_a_contiguous_file()
{
    const lfn_t* e = entry("BIG.MOV");
    QVERIFY(e);
    const QString target = out.filePath("BIG.contiguous");
    QVERIFY(copy_file(e->size(), e->fat(), -1, 0, QFile::encodeName(target).constData(), false));
    QCOMPARE(read_all(target), card.contents("BIG.MOV"));
    // BIG.MOV is 9,000,000 bytes, so this checks that the copy really crossed at least one copy
    // block boundary.
    QVERIFY(e->size() > copy_block_size());
}

void FileCopyTest::chain_shorter_than_its_size()
{
    const lfn_t* e = entry("SMALL.JPG");
    QVERIFY(e);
    // SMALL.JPG is 700 bytes, so its two 512-byte clusters hold 1,024 bytes, far less than the
    // 40,000 claimed.
    const std::int64_t claimed = 40000; // the chain has two clusters
    // Walking the chain finds its end, which is no read error.
    QVERIFY(read_file(nullptr, claimed, e->fat(), 0, 0));
    sink->messages.clear();
    const QString target = out.filePath("short.out");
    // Copying the same claim fails and reports exactly one write error, yet it keeps what was read
    // before the chain ended.
    QVERIFY(!copy_file(claimed, e->fat(), 0, 0, QFile::encodeName(target).constData(), false));
    QCOMPARE(sink->messages.size(), 1);
    QVERIFY(sink->messages.first().startsWith("File " + target + ": write error "));
    // What could be copied is there.
    QVERIFY(read_all(target).startsWith(card.contents("SMALL.JPG")));
}

void FileCopyTest::contiguous_file_past_the_card_end()
{
    // This is the last valid cluster, so a 64 KB contiguous read from it runs past the card's end.
    const std::int64_t last = max_cluster - 1;
    QByteArray memory(64 * 1024, '\0');
    QVERIFY(!read_file(reinterpret_cast<unsigned char*>(memory.data()), memory.size(), last, -1, 0));
    // A start cluster beyond max_cluster fails even for a single sector.
    QVERIFY(!read_file(reinterpret_cast<unsigned char*>(memory.data()), 512, max_cluster + 10, -1, 0));
    const QString target = out.filePath("past-end.out");
    sink->messages.clear();
    QVERIFY(!copy_file(memory.size(), last, -1, 0, QFile::encodeName(target).constData(), false));
    QCOMPARE(sink->messages.size(), 1);
}

void FileCopyTest::unwritable_destination()
{
    const lfn_t* e = entry("SMALL.JPG");
    QVERIFY(e);
    sink->messages.clear();
    // The folder does not exist, so the reported error number is ENOENT, in the form "File <path>:
    // write error <errno>".
    const QString target = out.filePath("missing-folder/SMALL.JPG");
    QVERIFY(!copy_file(e->size(), e->fat(), 0, 0, QFile::encodeName(target).constData(), false));
    QCOMPARE(sink->messages, QStringList{QString("File %1: write error %2").arg(target).arg(ENOENT)});
}

void FileCopyTest::write_file_reports_failures()
{
    const QByteArray data = random_bytes(3000, 9);
    const QString good = out.filePath("written.bin");
    QVERIFY(write_file(QFile::encodeName(good).constData(), reinterpret_cast<const unsigned char*>(data.constData()), data.size()));
    QCOMPARE(read_all(good), data);
    sink->messages.clear();
    // Every write to /dev/full fails with ENOSPC, which tests the reporting without filling a real
    // disk.
    QVERIFY(!write_file("/dev/full", reinterpret_cast<const unsigned char*>(data.constData()), data.size()));
    QCOMPARE(sink->messages, QStringList{QString("File /dev/full: write error %1").arg(ENOSPC)});
}

void FileCopyTest::finished_copies_take_a_free_name()
{
    const lfn_t* e = entry("FRAG.JPG");
    QVERIFY(e);
    QTemporaryDir folder;
    const QByteArray where = QFile::encodeName(folder.path());
    // A file already named FRAG.JPG, holding "keep", must survive the copy untouched.
    QFile taken(folder.filePath("FRAG.JPG"));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("keep");
    taken.close();
    // The names tried in turn, until one is free.
    QStringList tried;
    // The names are tried in order. EEXIST and EINVAL move on to the next name; any other result,
    // success included, ends the search. If the list runs out, EEXIST is returned.
    const choose_name_fn first_free = [&](const take_name_fn& take) {
        for (const char* name : {"FRAG.JPG", "frag/..", "FRAG (1).JPG"}) {
            tried << name;
            const int result = take(name);
            if (result != EEXIST && result != EINVAL)
                return result;
        }
        return EEXIST;
    };
    QVERIFY(copy_file_to_free_name(e->size(), e->fat(), 0, 0, where.constData(), "FRAG.JPG", first_free));
    // All three names were tried, so both FRAG.JPG and "frag/.." were refused.
    QCOMPARE(tried, QStringList({"FRAG.JPG", "frag/..", "FRAG (1).JPG"}));
    QCOMPARE(read_all(folder.filePath("FRAG.JPG")), QByteArray("keep"));
    QCOMPARE(read_all(folder.filePath("FRAG (1).JPG")), card.contents("FRAG.JPG"));
    // Hidden entries are listed too, so any leftover temporary file would make this comparison
    // fail.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"FRAG (1).JPG", "FRAG.JPG"}));

    // No free name: the copy is dropped and nothing new is left; the name
    // found taken is not a write error to tell.
    sink->messages.clear();
    const QByteArray data("bytes");
    // The only name offered is taken, so the write fails with EEXIST and nothing is reported to
    // the sink.
    const choose_name_fn none = [](const take_name_fn& take) { return take("FRAG.JPG"); };
    QVERIFY(!write_file_to_free_name(where.constData(), "FRAG.JPG", none,
                                     reinterpret_cast<const unsigned char*>(data.constData()), data.size()));
    QCOMPARE(GetLastError(), EEXIST);
    QVERIFY(sink->messages.isEmpty());
    // A copy that cannot be read takes no name.
    bool asked = false;
    const choose_name_fn any = [&](const take_name_fn& take) {
        asked = true;
        return take("NEVER.JPG");
    };
    // A size of 200,000 bytes is past FRAG.JPG's chain, so reading fails before any name is asked
    // for and the folder stays as it was.
    QVERIFY(!copy_file_to_free_name(200000, e->fat(), 0, 0, where.constData(), "NEVER.JPG", any));
    QVERIFY(!asked);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"FRAG (1).JPG", "FRAG.JPG"}));
}

QTEST_GUILESS_MAIN(FileCopyTest)
#include "test_file_copy.moc"
