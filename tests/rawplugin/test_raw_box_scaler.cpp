// Box averaging that shrinks a decoded picture to the requested size.

#include "rawplugin/dcraw_kit.h"

#include <QtTest>

#include <cstdint>
#include <vector>

namespace {

using Pixel = std::uint16_t[4];

// Channel 0 is the column, channel 1 the row, channel 2 their sum, channel 3
// constant: a box's average is then known in closed form.
std::vector<std::uint16_t> gradient(int width, int height)
{
    // Four 16-bit channels per pixel, matching the Pixel layout the scaler receives; the largest
    // value used, 10000 + 2, fits.
    std::vector<std::uint16_t> image(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint16_t* p = &image[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = std::uint16_t(x);
            p[1] = std::uint16_t(y);
            p[2] = std::uint16_t(x + y);
            p[3] = 1000;
        }
    return image;
}

} // namespace

class TestRawBoxScaler : public QObject
{
    Q_OBJECT

private slots:
    void shrinks_data();
    void shrinks();
    void leaves_alone_data();
    void leaves_alone();
};

void TestRawBoxScaler::shrinks_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("target_width");
    QTest::addColumn<int>("target_height");
    QTest::addColumn<int>("new_width");
    QTest::addColumn<int>("new_height");
    QTest::addColumn<int>("box_width");
    QTest::addColumn<int>("box_height");

    // The picture is fitted into a square of the target's longer side, truncating: 2000*400/3000 =
    // 266.67 gives 266 rows, and the box side 3000/400 = 7.5 gives 7.
    QTest::newRow("landscape to a square") << 3000 << 2000 << 400 << 400 << 400 << 266 << 7 << 7;
    QTest::newRow("landscape to its own shape") << 3000 << 2000 << 400 << 266 << 400 << 266 << 7 << 7;
    QTest::newRow("portrait") << 2000 << 3000 << 400 << 400 << 266 << 400 << 7 << 7;
    QTest::newRow("exact halves") << 800 << 600 << 400 << 300 << 400 << 300 << 2 << 2;
    QTest::newRow("narrow portrait") << 300 << 2000 << 400 << 400 << 60 << 400 << 5 << 5;
    // 3*100/10000 would give 0 rows; the result is held at 1, so that row averages all 3 source
    // rows and the box is 100 x 3.
    QTest::newRow("extreme aspect keeps one row") << 10000 << 3 << 100 << 100 << 100 << 1 << 100 << 3;
    QTest::newRow("one row") << 5000 << 1 << 100 << 100 << 100 << 1 << 50 << 1;
    QTest::newRow("one column") << 1 << 5000 << 100 << 100 << 1 << 100 << 1 << 50;
}

void TestRawBoxScaler::shrinks()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, target_width);
    QFETCH(int, target_height);
    QFETCH(int, new_width);
    QFETCH(int, new_height);
    QFETCH(int, box_width);
    QFETCH(int, box_height);

    std::vector<std::uint16_t> image = gradient(width, height);
    int w = width, h = height;
    // Works in place: the shrunken picture occupies the start of the same buffer, w*h pixels using
    // the updated w and h.
    QVERIFY(_DCRAW::box_average(reinterpret_cast<Pixel*>(image.data()), &w, &h, target_width, target_height));
    QCOMPARE(w, new_width);
    QCOMPARE(h, new_height);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Source column where output pixel x's box starts: the scaled position, truncated.
            const int left = int(qint64(x) * width / new_width);
            const int top = int(qint64(y) * height / new_height);
            const std::uint16_t* p = &image[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // Truncated mean of the consecutive values left..left+box-1: a box of 7 gives left+3,
            // a box of 2 gives left+0.
            const int expected_x = left + (box_width - 1) / 2;
            const int expected_y = top + (box_height - 1) / 2;
            // The sum's average of two independent runs of consecutive numbers.
            const int expected_sum = (box_width * box_height * (left + top)
                                      + box_height * box_width * (box_width - 1) / 2
                                      + box_width * box_height * (box_height - 1) / 2)
                                     / (box_width * box_height);
            // The sum is averaged once rather than adding the truncated averages: a 2 x 2 box at
            // 0,0 sums 0+1+1+2 = 4, average 1, while expected_x + expected_y is 0. Channel 3
            // checks that a constant stays unchanged.
            if (p[0] != expected_x || p[1] != expected_y || p[2] != expected_sum || p[3] != 1000)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is (%3, %4, %5, %6), expected (%7, %8, %9, 1000)")
                                     .arg(x).arg(y).arg(p[0]).arg(p[1]).arg(p[2]).arg(p[3])
                                     .arg(expected_x).arg(expected_y).arg(expected_sum)));
        }
}

void TestRawBoxScaler::leaves_alone_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("target_width");
    QTest::addColumn<int>("target_height");

    QTest::newRow("already small") << 300 << 200 << 400 << 400;
    QTest::newRow("exactly the target") << 400 << 266 << 400 << 400;
    // A target side of zero or below counts as no target.
    QTest::newRow("target 0 x 0") << 300 << 200 << 0 << 0;
    QTest::newRow("target with no height") << 300 << 200 << 100 << 0;
    QTest::newRow("no target") << 300 << 200 << -1 << -1;
    // Left alone even though 300 rows exceed a target height of 50, because only the target's
    // longer side, 1000, is compared.
    QTest::newRow("taller than wide but small") << 90 << 300 << 1000 << 50;
    QTest::newRow("single pixel") << 1 << 1 << 400 << 400;
}

void TestRawBoxScaler::leaves_alone()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, target_width);
    QFETCH(int, target_height);

    std::vector<std::uint16_t> image = gradient(width, height);
    const std::vector<std::uint16_t> before = image;
    int w = width, h = height;
    // Returning false must leave the dimensions and every pixel exactly as they were.
    QVERIFY(!_DCRAW::box_average(reinterpret_cast<Pixel*>(image.data()), &w, &h, target_width, target_height));
    QCOMPARE(w, width);
    QCOMPARE(h, height);
    QVERIFY(image == before);
}

QTEST_GUILESS_MAIN(TestRawBoxScaler)
#include "test_raw_box_scaler.moc"
