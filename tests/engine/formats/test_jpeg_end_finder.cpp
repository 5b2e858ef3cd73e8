// The end of a JPEG found while its bytes stream past in pieces of any size,
// with and without the marker list the card scan hands over: always the size
// calc_jpeg_size gives on the whole file, and no size where it gives none.

#include "format_samples.h"
#include "media_writer.h"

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

QByteArray with_tail(QByteArray bytes, int n, char fill)
{
    bytes.append(QByteArray(n, fill));
    return bytes;
}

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
};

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
    QTest::newRow("fill and stuffing") << hex("ffd8ffe1000400fffffe000300ffff00ff00ffd9ffd9");
    QTest::newRow("restart markers and fill before the end")
        << hex("ffd8ffe000104a46494600010100000100010000ffda0004aa") + hex("12ff00ffd034ffffd1ff00ffffffd9") + "tail";
    QTest::newRow("cut in its scan") << jpeg.left(jpeg.size() - 40);
    QTest::newRow("cut, another picture behind") << jpeg.left(jpeg.size() - 40) + QByteArray(3000, '\0') + jpeg;
    QTest::newRow("starting with a quantisation table") << with_tail(samples::jpeg_starting_with(0xDB, jpeg), 900, '\0');
    QTest::newRow("cut after an FF") << hex("ffd8ffe1000400ff");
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
    QByteArray moved = indexed;
    moved.insert(indexed.size() - preview.size(), "\x00");
    QTest::newRow("MPF preview not where the index says") << moved;
    for (quint32 seed = 1; seed <= 6; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("random data behind SOI %1").arg(seed)))
            << hex("ffd8ffe1000400") + random_bytes(20000, seed);
}

void TestJpegEndFinder::same_answer_as_the_whole_file()
{
    QFETCH(QByteArray, bytes);
    const samples::ExactBuffer buffer(bytes);
    const std::int64_t expected = calc_jpeg_size(buffer.data(), buffer.ulength());
    const std::vector<std::uint32_t> marks = marker_list(buffer.data(), buffer.ulength());
    const std::size_t n = buffer.ulength();
    for (const std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(5), std::size_t(64),
                                    std::size_t(511), std::size_t(4096), n}) {
        for (const bool with_marks : {false, true}) {
            jpeg_end_finder finder(LARGEST_FAT_FILE);
            jpeg_end_finder::status status = jpeg_end_finder::status::more;
            for (std::size_t at = 0; at < n && status == jpeg_end_finder::status::more; at += piece) {
                const std::size_t end = std::min(n, at + piece);
                status = with_marks ? finder.feed(buffer.data(), at, end, marks.data(), marks.data() + marks.size())
                                    : finder.feed(buffer.data(), at, end);
            }
            const QByteArray where = QStringLiteral("pieces of %1, %2").arg(piece).arg(with_marks ? "marks" : "search").toLatin1();
            if (expected > 0) {
                QVERIFY2(status == jpeg_end_finder::status::end, where.constData());
                QCOMPARE(finder.size(), expected);
            } else {
                QVERIFY2(status != jpeg_end_finder::status::end, where.constData());
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestJpegEndFinder)
#include "test_jpeg_end_finder.moc"
