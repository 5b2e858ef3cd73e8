// The PPM/PGM parser that turns the decoder's output stream into RGB pixels.

#include "rawplugin/dcraw_iodevice.h"
#include "rawplugin/dcraw_ppm.h"

#include <QBuffer>
#include <QtTest>

namespace {

// Pixel bytes whose value tells where they came from: (row * 7 + column * 3
// + channel) & 0xFF.
QByteArray pixels(int width, int height, int channels)
{
    QByteArray out;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            for (int channel = 0; channel < channels; ++channel)
                out.append(char((row * 7 + column * 3 + channel) & 0xFF));
    return out;
}

} // namespace

class TestRawPpmParser : public QObject
{
    Q_OBJECT

private slots:
    void parses_data();
    void parses();
    void refuses_data();
    void refuses();
    void truncated_stream_is_incomplete();
    void passes_every_write_on();
};

// Each row lists the writes fed one by one, the width given in the header, the width and height
// the parser should keep, and the channels per pixel in the input (1 for P5, 3 for P6).
void TestRawPpmParser::parses_data()
{
    QTest::addColumn<QList<QByteArray>>("writes");
    QTest::addColumn<int>("input_width");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("channels");

    const QByteArray body16 = pixels(16, 3, 3);
    QTest::newRow("header then pixels") << QList<QByteArray>{"P6\n16 3\n255\n", body16} << 16 << 16 << 3 << 3;
    QTest::newRow("header and pixels in one write")
        << QList<QByteArray>{"P6\n16 3\n255\n" + body16} << 16 << 16 << 3 << 3;
    QTest::newRow("header split across writes")
        << QList<QByteArray>{"P", "6\n1", "6 3", "\n25", "5", "\n" + body16.left(10), body16.mid(10)} << 16 << 16
        << 3 << 3;
    // Feeds the header and the 144 pixel bytes as one write per byte.
    QTest::newRow("byte by byte") << [&] {
        QList<QByteArray> writes;
        for (char c : QByteArray("P6\n16 3\n255\n") + body16)
            writes << QByteArray(1, c);
        return writes;
    }() << 16 << 16 << 3 << 3;
    QTest::newRow("blank before maximum") << QList<QByteArray>{"P6\n16 3\n 255\n", body16} << 16 << 16 << 3 << 3;
    QTest::newRow("grey P5") << QList<QByteArray>{"P5\n8 2\n255\n", pixels(8, 2, 1)} << 8 << 8 << 2 << 1;
    // A width of 1001 keeps 1000 columns and 15 keeps 8, so the kept width is the header width
    // rounded down to a multiple of 8.
    QTest::newRow("odd width rounded down") << QList<QByteArray>{"P6\n1001 3\n255\n", pixels(1001, 3, 3)} << 1001
                                            << 1000 << 3 << 3;
    QTest::newRow("width 15 gives 8") << QList<QByteArray>{"P6\n15 2\n255\n", pixels(15, 2, 3)} << 15 << 8 << 2
                                      << 3;
}

void TestRawPpmParser::parses()
{
    QFETCH(QList<QByteArray>, writes);
    QFETCH(int, input_width);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, channels);

    DCRAWPPM ppm;
    for (const QByteArray& write : writes)
        QCOMPARE(ppm.write(write.constData(), write.size()), qint64(write.size()));
    QVERIFY(ppm.header_seen());
    QVERIFY(ppm.complete());
    QCOMPARE(ppm.width(), width);
    QCOMPARE(ppm.height(), height);
    // Every kept pixel is the one from its own row and column: dropped
    // columns do not shift later rows.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            for (int c = 0; c < 3; ++c) {
                // A P5 grey sample is repeated into all three output channels, since the output
                // always holds three bytes per pixel.
                const int source_channel = channels == 1 ? 0 : c;
                const auto expected = static_cast<unsigned char>((row * 7 + column * 3 + source_channel) & 0xFF);
                // Output rows are packed at the kept width, so for input width 1001 row 1 starts
                // at byte 3000 while its source bytes started at 3003.
                const unsigned char got = ppm.pixels()[(row * width + column) * 3 + c];
                if (got != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 channel %3: %4, expected %5 (input width %6)")
                                         .arg(column).arg(row).arg(c).arg(got).arg(expected).arg(input_width)));
            }
}

// Each stream must be refused as a whole, even where its header looks nearly right.
void TestRawPpmParser::refuses_data()
{
    QTest::addColumn<QByteArray>("stream");

    QTest::newRow("JPEG data") << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF", 10);
    QTest::newRow("text") << QByteArray("hello world\n");
    QTest::newRow("ASCII PPM") << QByteArray("P3\n8 1\n255\n1 2 3\n");
    QTest::newRow("width below 8") << QByteArray("P6\n7 2\n255\n") + pixels(7, 2, 3);
    QTest::newRow("zero height") << QByteArray("P6\n8 0\n255\n");
    QTest::newRow("side too long") << QByteArray("P6\n70000 10\n255\n");
    QTest::newRow("too many pixels") << QByteArray("P6\n60000 60000\n255\n");
    QTest::newRow("number overflow") << QByteArray("P6\n99999999999999999999 8\n255\n");
    QTest::newRow("16-bit samples") << QByteArray("P6\n8 8\n65535\n");
    QTest::newRow("no blank after maximum") << QByteArray("P6\n8 8\n255x");
    // Two hundred blanks between the magic and the size make the header too long to be accepted.
    QTest::newRow("endless header") << QByteArray("P6") + QByteArray(200, ' ') + "8 8\n255\n";
}

void TestRawPpmParser::refuses()
{
    QFETCH(QByteArray, stream);

    DCRAWPPM ppm;
    // A refused stream is still reported as fully taken.
    QCOMPARE(ppm.write(stream.constData(), stream.size()), qint64(stream.size()));
    QVERIFY(!ppm.header_seen());
    QVERIFY(!ppm.complete());
    QCOMPARE(ppm.pixels(), nullptr);
    // Later data is not taken as pixels either.
    const QByteArray more(64, 'x');
    ppm.write(more.constData(), more.size());
    QVERIFY(!ppm.header_seen());
}

// The header promises 4 rows but only 3 rows of pixels follow.
void TestRawPpmParser::truncated_stream_is_incomplete()
{
    DCRAWPPM ppm;
    const QByteArray stream = QByteArray("P6\n16 4\n255\n") + pixels(16, 3, 3);
    ppm.write(stream.constData(), stream.size());
    QVERIFY(ppm.header_seen());
    QVERIFY(!ppm.complete());
}

void TestRawPpmParser::passes_every_write_on()
{
    QByteArray sink;
    QBuffer device(&sink);
    QVERIFY(device.open(QIODevice::WriteOnly));
    DCRAWIODevice next(&device);
    // The parser is put in front of a device that writes into the buffer, so the test can check
    // that what reaches the buffer matches what was written.
    DCRAWPPM ppm(&next);
    const QList<QByteArray> writes{"P6\n8 1", "\n255\n", pixels(8, 1, 3)};
    QByteArray all;
    for (const QByteArray& write : writes) {
        QCOMPARE(ppm.write(write.constData(), write.size()), qint64(write.size()));
        all += write;
    }
    ppm.close();
    // The bytes reach the next device unchanged and in order, header included.
    QCOMPARE(sink, all);
    QVERIFY(ppm.complete());
    QVERIFY(ppm.text().isEmpty());
}

QTEST_GUILESS_MAIN(TestRawPpmParser)
#include "test_raw_ppm_parser.moc"
