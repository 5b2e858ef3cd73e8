// A file is counted whole only when the card holds all of it. A picture
// whose last clusters lie past the card's end (an image cut short), a JPEG
// whose segment runs off the card, or a file whose entry names more than its
// run on the card holds comes back as what the card holds of it, marked
// incomplete: no zeros from beyond the card are passed off as its data, and
// the files around it come back exact and whole.

#include "recovery_fixture.h"

#include "engine/output/file_copier.h"
#include "partitioned_disk.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace fat_fixture;
using namespace recovery_fixture;

namespace {

enum class Place {
    NearVolumeEnd,      // a file fills the card up to the last picture
    NearCardStart,      // the card cut far before its volume's end
    AcrossAnalysedSize, // the picture runs past the size the card is read to
};

// What still names the last picture.
enum class Listing {
    Entry,           // its entry, live or deleted
    FormattedFolder, // its folder's cluster, after a quick format
    NoEntry,         // nothing: a quick format, and its entry wiped
};

enum class Cut {
    None,        // the card whole: nothing is incomplete
    InData,      // the image ends inside the last picture's data
    InSegment,   // the image ends inside a long segment of the last picture
};

// A JPEG whose second segment (an APP2 block of noise, as a maker's notes
// or a preview are) is `segment` bytes long.
QByteArray picture_with_long_segment(int seed, int segment)
{
    const QByteArray plain = noisy_picture(seed, QSize(320, 240));
    QByteArray block(segment - 2, '\0');
    quint32 noise = quint32(seed) * 2654435761u;
    for (char& c : block)
        c = char(((noise = noise * 1103515245u + 12345u) >> 24) & 0x7F);
    QByteArray length(2, '\0');
    qToBigEndian(quint16(segment), length.data());
    // After the JFIF header, as a camera puts its segments after its first.
    const int app0_end = 4 + ((static_cast<unsigned char>(plain[4]) << 8) | static_cast<unsigned char>(plain[5]));
    return plain.left(app0_end) + QByteArray("\xFF\xE2", 2) + length + block + plain.mid(app0_end);
}

// Byte offset of the short entry whose name bytes after the first are
// `rest` (deleted or not), -1 when the first `span` bytes hold none.
qint64 entry_offset(const QString& image, const QByteArray& rest, qint64 span = 1 << 20)
{
    const QByteArray data = read_bytes(image, 0, span);
    for (qsizetype at = data.indexOf(rest); at >= 0; at = data.indexOf(rest, at + 1))
        if (at % 32 == 1)
            return at - 1;
    return -1;
}

struct CardFile {
    QString path;
    QByteArray bytes;
};

} // namespace

class IncompleteFilesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void files_past_the_card_end_are_incomplete_data();
    void files_past_the_card_end_are_incomplete();
    void an_entry_longer_than_its_chain_is_incomplete_data();
    void an_entry_longer_than_its_chain_is_incomplete();
    void the_marks_hold_on_every_volume();

private:
    std::unique_ptr<EndCountingSink> sink;
};

void IncompleteFilesTest::init()
{
    total_file_count = 0;
    checked_file_count = 0;
    sink = std::make_unique<EndCountingSink>();
    set_quick_options();
    clear_recovery_hooks();
}

void IncompleteFilesTest::cleanup()
{
    clear_recovery_hooks();
    reset_volume();
    sink.reset();
}

void IncompleteFilesTest::files_past_the_card_end_are_incomplete_data()
{
    QTest::addColumn<int>("cut");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("listing");
    QTest::addColumn<int>("place");
    for (const Place place : {Place::NearVolumeEnd, Place::NearCardStart}) {
        const char* where = place == Place::NearVolumeEnd ? "near the volume's end" : "far before the volume's end";
        QTest::addRow("live picture, whole card, %s", where) << int(Cut::None) << false << int(Listing::Entry) << int(place);
        QTest::addRow("deleted picture, whole card, %s", where) << int(Cut::None) << true << int(Listing::Entry) << int(place);
        QTest::addRow("picture found by its header, whole card, %s", where) << int(Cut::None) << false << int(Listing::NoEntry) << int(place);
        QTest::addRow("live picture cut short %s", where) << int(Cut::InData) << false << int(Listing::Entry) << int(place);
        QTest::addRow("deleted picture cut short %s", where) << int(Cut::InData) << true << int(Listing::Entry) << int(place);
        QTest::addRow("live JPEG whose segment runs off the card %s", where) << int(Cut::InSegment) << false << int(Listing::Entry) << int(place);
        QTest::addRow("deleted JPEG whose segment runs off the card %s", where) << int(Cut::InSegment) << true << int(Listing::Entry) << int(place);
        QTest::addRow("JPEG whose segment runs off the card, quick-formatted, %s", where)
            << int(Cut::InSegment) << false << int(Listing::FormattedFolder) << int(place);
        QTest::addRow("JPEG whose segment runs off the card, found by its header, %s", where)
            << int(Cut::InSegment) << false << int(Listing::NoEntry) << int(place);
    }
    // The card's bytes end before the size the analysis rounds them up to,
    // and the picture runs on past that size.
    QTest::newRow("live picture cut short past the analysed size") << int(Cut::InData) << false << int(Listing::Entry) << int(Place::AcrossAnalysedSize);
    QTest::newRow("deleted picture cut short past the analysed size") << int(Cut::InData) << true << int(Listing::Entry) << int(Place::AcrossAnalysedSize);
    QTest::newRow("picture found by its header cut short past the analysed size")
        << int(Cut::InData) << false << int(Listing::NoEntry) << int(Place::AcrossAnalysedSize);
}

// The last picture of the card comes back as the bytes before the card's
// end, marked incomplete; every other file exact and not marked.
void IncompleteFilesTest::files_past_the_card_end_are_incomplete()
{
    QFETCH(int, cut);
    QFETCH(bool, deleted);
    QFETCH(int, listing);
    const bool formatted = listing != int(Listing::Entry);
    QFETCH(int, place);
    constexpr int cluster_sectors = 4;
    constexpr qint64 card_bytes = 16 << 20;
    const QByteArray last = cut == int(Cut::InSegment) ? picture_with_long_segment(9, 60000) : noisy_picture(9, QSize(640, 480));
    std::vector<CardFile> kept = {
        {"DCIM/100TEST/IMG_0001.JPG", noisy_picture(1, QSize(320, 240))},
        {"DCIM/100TEST/IMG_0003.JPG", noisy_picture(3, QSize(320, 240))},
    };
    test_support::CardImageBuilder card;
    card.set_size(card_bytes).set_fat(16).set_sectors_per_cluster(cluster_sectors);
    for (const CardFile& file : kept)
        card.add_file(file.path, file.bytes);
    // A file filling the card up to where the last picture goes.
    if (place == int(Place::NearVolumeEnd))
        card.add_sparse_file("PAD.BIN", card_bytes - (1 << 20) - last.size());
    else if (place == int(Place::AcrossAnalysedSize))
        card.add_sparse_file("PAD.BIN", 1765000);
    card.add_file("DCIM/100TEST/IMG_0009.JPG", last);
    if (deleted)
        card.delete_file("DCIM/100TEST/IMG_0009.JPG");
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    const Geometry g = minfo(built.path, 0);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    const qint64 cluster_bytes = cluster_sectors * 512;
    const qint64 cluster2 = (g.reserved + g.fats * g.sectors_per_fat) * 512 + g.root_slots * 32;
    const qint64 at = entry_offset(built.path, "MG_0009JPG");
    QVERIFY(at > 0);
    const qint64 first = qFromLittleEndian<quint16>(read_bytes(built.path, at + 26, 2).constData());
    const qint64 start = cluster2 + (first - 2) * cluster_bytes;
    QCOMPARE(read_bytes(built.path, start, 64), last.left(64));

    // The card ends inside the picture: in its data on a cluster boundary
    // (more than a run of a picture without an end is taken on), or in its
    // long segment on a sector boundary.
    qint64 held = last.size();
    if (cut == int(Cut::InData))
        held = (last.size() - 20000) / cluster_bytes * cluster_bytes;
    else if (cut == int(Cut::InSegment))
        held = 30000 / 512 * 512;
    // The analysis reads an image in whole units of 1,024,000 bytes: here
    // the card ends inside the unit the picture runs out of.
    if (place == int(Place::AcrossAnalysedSize))
        QVERIFY2(start + held < 2048000 && start + last.size() > 2048000, qPrintable(QString::number(start)));
    if (formatted)
        QVERIFY(quick_format(built.path, 16, cluster_sectors));
    if (listing == int(Listing::NoEntry))
        QVERIFY(patch(built.path, at, QByteArray(32, '\0')));
    if (cut != int(Cut::None))
        QVERIFY(QFile::resize(built.path, start + held));

    InputImage opened(built.path);
    QVERIFY(opened.ok());
    run_recovery(built.path);
    QCOMPARE(sink->ends, 1);
    QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));

    const std::vector<FoundFile> files = all_files(root);
    QStringList back;
    for (const FoundFile& f : files)
        back << QStringLiteral("%1 (%2%3)").arg(f.path).arg(f.node->size()).arg(f.node->incomplete ? ", incomplete" : "");
    const QString said = back.join(QStringLiteral(", "));
    for (const CardFile& file : kept) {
        const QString name = file.path.section(QLatin1Char('/'), -1);
        const auto it = std::find_if(files.begin(), files.end(), [&](const FoundFile& f) { return f.path.endsWith(name); });
        QVERIFY2(it != files.end(), qPrintable(name + QStringLiteral(" is not back: ") + said));
        QVERIFY2(node_bytes(it->node) == file.bytes, qPrintable(name + QStringLiteral(" is back with other bytes: ") + said));
        QVERIFY2(!it->node->incomplete, qPrintable(name + QStringLiteral(" is marked incomplete: ") + said));
    }
    // The picture: by its name where an entry still gives it, else by its bytes.
    const QByteArray on_card = last.left(held);
    const auto picture_it = std::find_if(files.begin(), files.end(), [&](const FoundFile& f) {
        return f.path.endsWith(QLatin1String("IMG_0009.JPG")) || node_bytes(f.node).startsWith(last.left(4096));
    });
    QVERIFY2(picture_it != files.end(), qPrintable(QStringLiteral("the picture is not back: ") + said));
    if (!formatted)
        QVERIFY2(picture_it->path.endsWith(QLatin1String("IMG_0009.JPG")), qPrintable(said));
    QVERIFY2(node_bytes(picture_it->node) == on_card,
             qPrintable(QStringLiteral("the picture is not what the card holds of it (%1 of %2 bytes): ").arg(held).arg(last.size()) + said));
    QCOMPARE(picture_it->node->incomplete, cut != int(Cut::None));
    if (cut == int(Cut::None))
        QVERIFY2(!picture_it->node->cut, qPrintable(said));
}

void IncompleteFilesTest::an_entry_longer_than_its_chain_is_incomplete_data()
{
    QTest::addColumn<int>("missing_clusters");
    QTest::newRow("chain as long as the entry") << 0;
    QTest::newRow("chain one cluster short") << 1;
    QTest::newRow("chain five clusters short") << 5;
}

// A live entry whose chain ends before its size is covered, the clusters
// after the chain another file's: the entry's file comes back under its
// name as what its chain holds, marked incomplete; the other file exact.
void IncompleteFilesTest::an_entry_longer_than_its_chain_is_incomplete()
{
    QFETCH(int, missing_clusters);
    constexpr int cluster_sectors = 4;
    const qint64 cluster_bytes = cluster_sectors * 512;
    // The picture the entry names; its chain holds all but its last clusters.
    const QByteArray whole = noisy_picture(21, QSize(320, 240));
    const qint64 chain_bytes = missing_clusters > 0 ? (whole.size() / cluster_bytes - missing_clusters + 1) * cluster_bytes : whole.size();
    const QByteArray in_chain = whole.left(chain_bytes);
    const QByteArray second_picture = noisy_picture(22, QSize(320, 240));
    test_support::CardImageBuilder card;
    card.set_size(16 << 20).set_fat(16).set_sectors_per_cluster(cluster_sectors);
    card.add_file("DCIM/100TEST/IMG_0001.JPG", in_chain).add_file("DCIM/100TEST/IMG_0002.JPG", second_picture);
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    const qint64 at = entry_offset(built.path, "MG_0001JPG");
    QVERIFY(at > 0);
    QByteArray size(4, '\0');
    qToLittleEndian(quint32(whole.size()), size.data());
    QVERIFY(patch(built.path, at + 28, size));

    InputImage opened(built.path);
    QVERIFY(opened.ok());
    run_recovery(built.path);
    QCOMPARE(sink->ends, 1);
    const std::vector<FoundFile> files = all_files(root);
    QStringList back;
    for (const FoundFile& f : files)
        back << QStringLiteral("%1 (%2%3)").arg(f.path).arg(f.node->size()).arg(f.node->incomplete ? ", incomplete" : "");
    const QString said = back.join(QStringLiteral(", "));
    const auto first = std::find_if(files.begin(), files.end(), [](const FoundFile& f) { return f.path.endsWith(QLatin1String("IMG_0001.JPG")); });
    const auto second = std::find_if(files.begin(), files.end(), [](const FoundFile& f) { return f.path.endsWith(QLatin1String("IMG_0002.JPG")); });
    QVERIFY2(first != files.end() && second != files.end(), qPrintable(said));
    QVERIFY2(node_bytes(second->node) == second_picture && !second->node->incomplete, qPrintable(said));
    QCOMPARE(first->node->incomplete, missing_clusters > 0);
    QVERIFY2(node_bytes(first->node) == in_chain, qPrintable(said));
    // Each picture once: no piece of either as a file of its own.
    QVERIFY2(files.size() == 2, qPrintable(said));
}

// On a card of two volumes: the first volume's file whose chain ends before
// its size is read from the runs kept of it, the second volume's picture is
// cut by the card's end; each is what the card holds of it, marked, and
// copied without a zero of its own, and the files beside them are exact.
void IncompleteFilesTest::the_marks_hold_on_every_volume()
{
    constexpr qint64 MB = 1 << 20;
    const qint64 cluster_bytes = 2048;
    const qint64 volume_size = 16 * MB;
    const QByteArray whole = noisy_picture(31, QSize(320, 240));
    const QByteArray in_chain = whole.left((whole.size() / cluster_bytes - 2) * cluster_bytes);
    const QByteArray beside = noisy_picture(32, QSize(320, 240));
    const QByteArray last = noisy_picture(33, QSize(640, 480));
    test_support::CardImageBuilder first;
    test_support::CardImageBuilder second;
    first.set_size(volume_size).set_fat(16).set_sectors_per_cluster(4);
    first.add_file("DCIM/100TEST/IMG_0001.JPG", in_chain).add_file("DCIM/100TEST/IMG_0002.JPG", beside);
    second.set_size(volume_size).set_fat(16).set_sectors_per_cluster(4);
    second.add_file("DCIM/100TEST/IMG_0003.JPG", beside).add_file("DCIM/100TEST/IMG_0004.JPG", last);
    QTemporaryDir work;
    const QString image = work.filePath(QStringLiteral("card.img"));
    const qint64 second_start = MB + volume_size;
    const QString error = test_support::build_partitioned_disk(
        image, 2 * volume_size + 2 * MB, {{2048, &first, 0x06, true}, {second_start / 512, &second, 0x06, false}});
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // The first volume's entry names the whole picture; its chain holds less.
    const qint64 first_entry = entry_offset(image, "MG_0001JPG", 3 * MB);
    QVERIFY(first_entry > MB);
    QByteArray size(4, '\0');
    qToLittleEndian(quint32(whole.size()), size.data());
    QVERIFY(patch(image, first_entry + 28, size));
    // The card ends in the middle of the second volume's last picture.
    const Geometry g = minfo(image, second_start);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    const qint64 cluster2 = second_start + (g.reserved + g.fats * g.sectors_per_fat) * 512 + g.root_slots * 32;
    const QByteArray tail = read_bytes(image, second_start, 2 * MB);
    qint64 last_entry = -1;
    for (qsizetype at = tail.indexOf("MG_0004JPG"); at >= 0; at = tail.indexOf("MG_0004JPG", at + 1))
        if (at % 32 == 1)
            last_entry = second_start + at - 1;
    QVERIFY(last_entry > 0);
    const qint64 last_first = qFromLittleEndian<quint16>(read_bytes(image, last_entry + 26, 2).constData());
    const qint64 last_start = cluster2 + (last_first - 2) * cluster_bytes;
    QCOMPARE(read_bytes(image, last_start, 64), last.left(64));
    const qint64 held = last.size() / 2 / 512 * 512;
    QVERIFY(QFile::resize(image, last_start + held));

    InputImage opened(image);
    QVERIFY(opened.ok());
    run_recovery(image);
    QCOMPARE(sink->ends, 1);
    const std::vector<FoundFile> files = all_files(root);
    QStringList back;
    for (const FoundFile& f : files)
        back << QStringLiteral("%1 (%2%3)").arg(f.path).arg(f.node->size()).arg(f.node->incomplete ? ", incomplete" : "");
    const QString said = back.join(QStringLiteral(", "));
    const auto named = [&](const char* name) {
        const auto it = std::find_if(files.begin(), files.end(), [&](const FoundFile& f) { return f.path.endsWith(QLatin1String(name)); });
        return it == files.end() ? nullptr : it->node;
    };
    struct Expected {
        const char* name;
        QByteArray bytes;
        bool incomplete;
    };
    const Expected expected[] = {
        {"IMG_0001.JPG", in_chain, true},
        {"IMG_0002.JPG", beside, false},
        {"IMG_0003.JPG", beside, false},
        {"IMG_0004.JPG", last.left(held), true},
    };
    for (const Expected& e : expected) {
        const dir_t* node = named(e.name);
        QVERIFY2(node, qPrintable(QLatin1String(e.name) + QStringLiteral(" is not back: ") + said));
        QVERIFY2(node->incomplete == e.incomplete, qPrintable(QLatin1String(e.name) + QStringLiteral(": ") + said));
        // The copy holds the bytes the card holds, no zero counted or added.
        const QString target = work.filePath(QLatin1String(e.name));
        const file_place place(*node);
        std::int64_t unreadable = 0;
        QVERIFY2(copy_file(node->size(), place.first, place.fat_copy, place.shift, QFile::encodeName(target).constData(),
                           false, &unreadable),
                 e.name);
        QCOMPARE(unreadable, std::int64_t(0));
        QFile copied(target);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QVERIFY2(copied.readAll() == e.bytes, qPrintable(QLatin1String(e.name) + QStringLiteral(" copied with other bytes: ") + said));
    }
    // The first volume's files are read from their kept runs.
    QCOMPARE(file_place(*named("IMG_0001.JPG")).fat_copy, FAT_COPY_RUNS);
}

QTEST_GUILESS_MAIN(IncompleteFilesTest)
#include "test_incomplete_files.moc"
