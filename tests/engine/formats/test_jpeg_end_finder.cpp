// The end of a JPEG found while its bytes stream past in pieces of any size,
// with and without the marker list the card scan hands over: always the size
// calc_jpeg_size gives on the whole file, and no size where it gives none.

#include "format_samples.h"
#include "media_writer.h"

#include "engine/formats/byte_source.h"
#include "engine/formats/file_types.h"
#include "engine/formats/format_jpeg.h"
#include "engine/formats/jpeg_end_finder.h"

#include <QRandomGenerator>
#include <QtTest>

#include <vector>

using samples::exif_app1;
using samples::jpeg_after_soi;
using samples::segment;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Appends n copies of fill, so the end must be found before trailing data such as 3000 bytes of
// 0x55.
QByteArray with_tail(QByteArray bytes, int n, char fill)
{
    bytes.append(QByteArray(n, fill));
    return bytes;
}

// A fixed seed gives the same bytes on every run, so a failing row repeats; bounded(256) yields 0
// to 255.
QByteArray random_bytes(int n, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray bytes(n, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator.bounded(256));
    return bytes;
}

// Every p before the last byte where an FF is followed by neither 00 nor FF.
std::vector<std::uint32_t> marker_list(const unsigned char* data, std::size_t n)
{
    std::vector<std::uint32_t> marks;
    // p + 1 < n keeps data[p + 1] inside the buffer. For FF D9 at offset 10 of 12 bytes, 10 is
    // listed. Stuffed FF 00 and fill FF FF are not, and no bytes give an empty list.
    for (std::size_t p = 0; p + 1 < n; ++p)
        if (data[p] == 0xFF && data[p + 1] != 0x00 && data[p + 1] != 0xFF)
            marks.push_back(static_cast<std::uint32_t>(p));
    return marks;
}

} // namespace

class TestJpegEndFinder : public QObject {
    Q_OBJECT
private slots:
    void same_answer_as_the_whole_file_data();
    void same_answer_as_the_whole_file();
    void index_believed_only_where_its_pictures_are_data();
    void index_believed_only_where_its_pictures_are();
};

// Each row is a whole buffer; the test slot compares the streaming result with calc_jpeg_size on
// that buffer.
void TestJpegEndFinder::same_answer_as_the_whole_file_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray jpeg = samples::qt_image("jpeg");
    const QByteArray exif = QByteArray("\xFF\xD8", 2) + exif_app1() + jpeg_after_soi();
    QTest::newRow("Qt JPEG with data behind") << with_tail(jpeg, 3000, '\x55');
    QTest::newRow("Qt JPEG exactly") << jpeg;
    QTest::newRow("larger Qt JPEG, random data behind")
        << samples::qt_image("jpeg", 640, 480) + random_bytes(70000, 7);
    QTest::newRow("EXIF with a thumbnail") << with_tail(exif, 5000, '\xFF');
    QTest::newRow("end marker right after APP1")
        << QByteArray("\xFF\xD8", 2) + segment(0xE1, QByteArray("Exif\0\0", 6)) + hex("ffd9") + jpeg_after_soi();
    // Fill bytes and stuffed FF 00 pairs before FF D9 must not be mistaken for the end.
    QTest::newRow("fill and stuffing") << hex("ffd8ffe1000400fffffe000300ffff00ff00ffd9ffd9");
    QTest::newRow("restart markers and fill before the end")
        << hex("ffd8ffe000104a46494600010100000100010000ffda0004aa") + hex("12ff00ffd034ffffd1ff00ffffffd9") + "tail";
    // Cut inside its scan, the picture has no end to find, so no piece size may report one.
    QTest::newRow("cut in its scan") << jpeg.left(jpeg.size() - 40);
    QTest::newRow("cut, another picture behind") << jpeg.left(jpeg.size() - 40) + QByteArray(3000, '\0') + jpeg;
    QTest::newRow("starting with a quantisation table") << with_tail(samples::jpeg_starting_with(0xDB, jpeg), 900, '\0');
    QTest::newRow("cut after an FF") << hex("ffd8ffe1000400ff");
    // Length fields 0 and 1 are shorter than the field itself, and must be handled the same way as
    // in calc_jpeg_size.
    QTest::newRow("length field 0") << with_tail(hex("ffd8ffe10000"), 100, '\0');
    QTest::newRow("length field 1") << with_tail(hex("ffd8ffe10001"), 100, '\0');
    QTest::newRow("reserved marker") << with_tail(hex("ffd8ffe1000400ffff10"), 100, '\0');
    QTest::newRow("no marker first") << with_tail(hex("00d8ffe1"), 100, '\0');
    // Pictures with a multi-picture index: the preview after the main
    // picture, found where the index says or not.
    const QByteArray main = samples::qt_image("jpeg", 120, 90);
    const QByteArray preview = samples::qt_image("jpeg", 40, 30);
    const QByteArray indexed = test_support::media::jpeg_with_mpf_preview(main, preview);
    QTest::newRow("MPF preview") << with_tail(indexed, 900, '\x21');
    QTest::newRow("MPF preview cut") << indexed.left(indexed.size() - 1);
    // One zero byte inserted in front of the preview moves it one byte past the offset the index
    // gives.
    QByteArray moved = indexed;
    moved.insert(indexed.size() - preview.size(), "\x00");
    QTest::newRow("MPF preview not where the index says") << moved;
    // Six seeds of random bytes behind a short APP1 probe stray markers.
    for (quint32 seed = 1; seed <= 6; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("random data behind SOI %1").arg(seed)))
            << hex("ffd8ffe1000400") + random_bytes(20000, seed);
}

void TestJpegEndFinder::same_answer_as_the_whole_file()
{
    QFETCH(QByteArray, bytes);
    const samples::ExactBuffer buffer(bytes);
    // The expected answer comes from the whole buffer at once; every piece size must agree with
    // it.
    const std::int64_t expected = calc_jpeg_size(buffer.data(), buffer.ulength());
    const std::vector<std::uint32_t> marks = marker_list(buffer.data(), buffer.ulength());
    const std::size_t n = buffer.ulength();
    // Piece sizes from 1 byte to the whole file split markers and length fields at every kind of
    // boundary; n feeds it in one call.
    for (const std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(5), std::size_t(64),
                                    std::size_t(511), std::size_t(4096), n}) {
        for (const bool with_marks : {false, true}) {
            jpeg_end_finder finder(LARGEST_FAT_FILE);
            jpeg_end_finder::status status = jpeg_end_finder::status::more;
            // feed gets the buffer's base with absolute offsets at and end, and the full marker
            // list on each call. Feeding stops once the status leaves more.
            for (std::size_t at = 0; at < n && status == jpeg_end_finder::status::more; at += piece) {
                const std::size_t end = std::min(n, at + piece);
                status = with_marks ? finder.feed(buffer.data(), at, end, marks.data(), marks.data() + marks.size())
                                    : finder.feed(buffer.data(), at, end);
            }
            const QByteArray where = QStringLiteral("pieces of %1, %2").arg(piece).arg(with_marks ? "marks" : "search").toLatin1();
            // Where calc_jpeg_size gives a size, the finder must end with that size; where it
            // gives none, it must not end.
            if (expected > 0) {
                QVERIFY2(status == jpeg_end_finder::status::end, where.constData());
                QCOMPARE(finder.size(), expected);
            } else {
                QVERIFY2(status != jpeg_end_finder::status::end, where.constData());
            }
        }
    }
}

void TestJpegEndFinder::index_believed_only_where_its_pictures_are_data()
{
    using test_support::media::jpeg_with_mpf_index;
    using test_support::media::mpf_header_at;
    // The file's bytes, the size the test wrote for it, and the walls the
    // card scan tells of (another file's header there, its cluster's start).
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("expected");
    // walls holds pairs: a position where the card scan saw another file's header, then that
    // cluster's start.
    QTest::addColumn<QList<qint64>>("walls");
    const QByteArray picture = samples::qt_image("jpeg", 120, 90);
    const QByteArray preview = samples::qt_image("jpeg", 40, 30);
    const QByteArray other = samples::qt_image("jpeg", 64, 48);
    // An index with offset 0 and size 0 gives the size of the picture that carries it; offsets of
    // the named preview are counted from there.
    const qint64 main_size = jpeg_with_mpf_index(picture, 0, 0).size();
    const auto indexed = [&](qint64 at, qint64 size) { return jpeg_with_mpf_index(picture, at, quint32(size)); };
    const QByteArray right_after = indexed(main_size, preview.size());
    QTest::newRow("preview right after the picture") << right_after + preview + QByteArray(700, '\x33')
                                                     << main_size + preview.size() << QList<qint64>{};
    // A wall at main_size is the preview's own start, and the expected size still includes the
    // preview.
    QTest::newRow("preview's own header is no wall")
        << right_after + preview << main_size + preview.size() << QList<qint64>{main_size, main_size};
    // A camera card: the picture, a gap of zeros, another file that the
    // index names as its preview.
    const qint64 later = main_size + 1024 * 1024;
    QByteArray at_later = indexed(later, other.size());
    at_later += QByteArray(int(later - main_size), '\0') + other;
    QTest::newRow("index names a later picture") << at_later << main_size << QList<qint64>{later, later};
    QTest::newRow("index names a later picture, no wall told") << at_later << main_size << QList<qint64>{};
    // Named right after the picture, reaching past another file's cluster.
    const qint64 wall = main_size + 4096;
    QByteArray past_wall = indexed(main_size, 64 * 1024) + preview;
    past_wall += QByteArray(int(wall - past_wall.size()), '\x44') + other + QByteArray(70000, '\xFF');
    // FF D9 is written at the end of the 64 KiB stretch the index names, so an end marker sits
    // where the index says. The other file starting at wall still keeps the size at main_size.
    past_wall[int(main_size + 64 * 1024 - 2)] = '\xFF';
    past_wall[int(main_size + 64 * 1024 - 1)] = '\xD9';
    QTest::newRow("preview past another file's header") << past_wall << main_size << QList<qint64>{wall, wall};
    QTest::newRow("index names bytes inside the picture") << indexed(main_size / 2, 100) << main_size
                                                          << QList<qint64>{};
    QTest::newRow("index names its own header") << indexed(mpf_header_at(picture), 100) + preview << main_size
                                                 << QList<qint64>{};
    // 0xFFFFFF00 is 4294967040, so the named 4096 bytes end at 4294971136, past 4 GiB.
    QTest::newRow("index names a preview beyond 4 GB") << indexed(0xFFFFFF00LL, 4096) + preview << main_size
                                                       << QList<qint64>{};
    // The preview is not there: another picture lies inside its stretch.
    QByteArray missing = indexed(main_size, 200 * 1024) + QByteArray(4096 - int(main_size % 4096), '\0');
    missing += other + QByteArray(200 * 1024, '\0');
    missing[int(main_size + 200 * 1024 - 2)] = '\xFF';
    missing[int(main_size + 200 * 1024 - 1)] = '\xD9';
    QTest::newRow("preview not there, a picture inside its stretch") << missing << main_size << QList<qint64>{};
}

void TestJpegEndFinder::index_believed_only_where_its_pictures_are()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, expected);
    QFETCH(QList<qint64>, walls);
    const samples::ExactBuffer buffer(bytes);
    const std::size_t n = buffer.ulength();
    for (const std::size_t piece : {std::size_t(512), std::size_t(4096), n}) {
        jpeg_end_finder finder(LARGEST_FAT_FILE);
        jpeg_end_finder::status status = jpeg_end_finder::status::more;
        for (std::size_t at = 0; at < n && status == jpeg_end_finder::status::more; at += piece) {
            const std::size_t end = std::min(n, at + piece);
            // Walls are told of before the bytes that hold them are fed.
            for (qsizetype w = 0; w + 1 < walls.size(); w += 2)
                if (walls[w] >= qint64(at) && walls[w] < qint64(end))
                    finder.wall_at(walls[w], walls[w + 1]);
            status = finder.feed(buffer.data(), at, end);
        }
        // When the finder has not ended, size_without_missing_pictures gives the size with the
        // named pictures left out, and it must still match.
        const std::int64_t size = status == jpeg_end_finder::status::end ? finder.size() : finder.size_without_missing_pictures();
        QCOMPARE(size, expected);
    }
    // The same from a card's bytes that end where the buffer does.
    memory_source source(buffer.data(), n);
    // walk_jpeg_size takes no walls, so only rows with no walls are checked this way.
    if (walls.isEmpty())
        QCOMPARE(walk_jpeg_size(source, LARGEST_FAT_FILE), expected);
}

QTEST_GUILESS_MAIN(TestJpegEndFinder)
#include "test_jpeg_end_finder.moc"
