// The decoder front end over LibRaw: identification, conversion of the
// picture and extraction of the embedded thumbnail, through the file layer.

#include "dng_writer.h"

#include "rawplugin/dcraw_buffer.h"
#include "rawplugin/dcraw_image.h"
#include "rawplugin/dcraw_iodevice.h"
#include "rawplugin/dcraw_kit.h"
#include "rawplugin/dcraw_ppm.h"
#include "rawplugin/dcraw_std.h"

#include <QBuffer>
#include <QtTest>

class TestRawDecoderBridge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void identifies_a_dng();
    void identifies_through_a_qt_device();
    void report_has_no_empty_line_and_no_control_characters();
    void identify_fails_cleanly_data();
    void identify_fails_cleanly();

    void converts_at_full_size();
    void converts_at_reduced_size();
    void converted_width_is_a_multiple_of_8();
    void broken_preview_does_not_stop_the_picture();
    void decodes_jpeg_compressed_raw_data();
    void extracts_the_embedded_jpeg_unchanged();
    void truncated_raw_data_fails_to_convert();

    void kit_refuses_unknown_options_and_missing_input();

private:
    // Built once in initTestCase and read by most tests; variants are made locally from
    // TestDngOptions.
    TestDng dng;
};

void TestRawDecoderBridge::initTestCase()
{
    dng = make_test_dng();
    QVERIFY(!dng.preview.isEmpty());
}

void TestRawDecoderBridge::identifies_a_dng()
{
    DCRAWBuffer input(dng.bytes.constData(), dng.bytes.size());
    DCRAWImage image(&input);
    // Identification alone fills in make, model, sizes and the thumbnail's position, which must
    // match what make_test_dng wrote.
    QVERIFY(image.identify());
    QCOMPARE(image.make, QStringLiteral("TestMaker"));
    QCOMPARE(image.model, QStringLiteral("TestModel"));
    QCOMPARE(image.width, 128);
    QCOMPARE(image.height, 96);
    QCOMPARE(image.thumbnail_format, QStringLiteral("jpeg"));
    QCOMPARE(image.thumbnail_width, 160);
    QCOMPARE(image.thumbnail_height, 120);
    QCOMPARE(image.thumbnail_offset, dng.preview_offset);
    QCOMPARE(image.thumbnail_size, qint64(dng.preview.size()));
    QVERIFY2(image.output.contains(QStringLiteral("Camera: TestMaker TestModel\n")), qPrintable(image.output));
    QVERIFY(image.output.contains(QStringLiteral("Thumb size:   160 x 120\n")));
    QVERIFY(image.output.contains(QStringLiteral("Image size:   128 x 96\n")));
    QVERIFY(image.output.contains(QStringLiteral("Filter pattern: RGGBRGGBRGGBRGGB\n")));
}

void TestRawDecoderBridge::identifies_through_a_qt_device()
{
    QBuffer device(&dng.bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    // The same identification through a wrapped Qt device; the device must still be open
    // afterwards.
    DCRAWIODevice input(&device);
    DCRAWImage image(&input);
    QVERIFY(image.identify());
    QCOMPARE(image.width, 128);
    QCOMPARE(image.thumbnail_offset, dng.preview_offset);
    QVERIFY(device.isOpen());
}

void TestRawDecoderBridge::report_has_no_empty_line_and_no_control_characters()
{
    // No Make or Model tags: LibRaw takes both from UniqueCameraModel, whose
    // bytes reach it unfiltered.
    TestDngOptions options;
    // With both cleared, the writer omits those tags.
    options.make.clear();
    options.model.clear();
    // Control characters, blank lines and an escape byte in the only camera name. Make and model
    // must come back with every character at or above 0x20 and none equal to 0x7F, and the report
    // must contain no empty line.
    options.unique_camera_model = "Evil\x01\n\nmd5:\x1bxdeadbeef Model\x7f";
    const TestDng crafted = make_test_dng(options);
    DCRAWBuffer input(crafted.bytes.constData(), crafted.bytes.size());
    DCRAWImage image(&input);
    QVERIFY(image.identify());
    for (const QString& text : {image.make, image.model})
        for (const QChar c : text)
            QVERIFY2(c.unicode() >= 0x20 && c.unicode() != 0x7F, qPrintable(image.make + "|" + image.model));
    QVERIFY(image.make.startsWith(QStringLiteral("Evil")));
    QVERIFY(!image.output.contains(QStringLiteral("\n\n")));
    QVERIFY(!image.output.contains(QChar(0x1b)));
}

void TestRawDecoderBridge::identify_fails_cleanly_data()
{
    QTest::addColumn<QByteArray>("data");

    QByteArray noise;
    quint32 seed = 12345;
    for (int i = 0; i < 4096; ++i) {
        // A fixed linear congruential sequence produces the same 4096 noise bytes on every run;
        // char(seed >> 16) keeps bits 16 to 23.
        seed = seed * 1103515245u + 12345u;
        noise.append(char(seed >> 16));
    }
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("noise") << noise;
    // A little-endian header pointing at a directory at offset 8 that is not present.
    QTest::newRow("TIFF header only") << QByteArray("II*\0\x08\0\0\0", 8);
    // Declares 65535 entries with none following.
    QTest::newRow("IFD with a huge count") << QByteArray("II*\0\x08\0\0\0\xff\xff", 10);
    // Only the header and the start of IFD0.
    QTest::newRow("DNG cut inside IFD0") << dng.bytes.left(100);
    QTest::newRow("zeros") << QByteArray(8192, '\0');
}

void TestRawDecoderBridge::identify_fails_cleanly()
{
    QFETCH(QByteArray, data);

    DCRAWBuffer input(data.constData(), data.size());
    DCRAWImage image(&input);
    // Failure must leave every field at its empty value: -1 for sizes and offset, empty texts.
    QVERIFY(!image.identify());
    QCOMPARE(image.width, -1);
    QCOMPARE(image.height, -1);
    QVERIFY(image.make.isEmpty());
    QVERIFY(image.thumbnail_format.isEmpty());
    QCOMPARE(image.thumbnail_offset, qint64(-1));
}

void TestRawDecoderBridge::converts_at_full_size()
{
    DCRAWBuffer input(dng.bytes.constData(), dng.bytes.size());
    DCRAWImage image(&input);
    QByteArray written;
    QBuffer device(&written);
    QVERIFY(device.open(QIODevice::WriteOnly));
    DCRAWIODevice output(&device);
    // -1, -1 asks for no reduction; the last argument 0 converts the picture, while 1 (used below)
    // extracts the embedded thumbnail.
    QVERIFY(image.convert(&output, -1, -1, 0));
    QCOMPARE(image.width, 128);
    QCOMPARE(image.height, 96);
    QVERIFY(written.startsWith("P6\n128 96\n255\n"));
    // Binary PPM: a 14-byte header, then exactly 3 bytes per pixel, 128*96*3 = 36864, and nothing
    // more.
    QCOMPARE(written.size(), int(qstrlen("P6\n128 96\n255\n")) + 128 * 96 * 3);
}

void TestRawDecoderBridge::converts_at_reduced_size()
{
    DCRAWBuffer input(dng.bytes.constData(), dng.bytes.size());
    DCRAWImage image(&input);
    DCRAWPPM ppm;
    // Half size (64 x 48), then boxes down to the longer side of the target.
    QVERIFY(image.convert(&ppm, 40, 40, 0));
    QCOMPARE(image.width, 40);
    // The longer side, 64, shrinks to 40, and 48*40/64 = 30.
    QCOMPARE(image.height, 30);
    QVERIFY(ppm.complete());
    QCOMPARE(ppm.width(), 40);
    QCOMPARE(ppm.height(), 30);
    // The mosaic gets brighter to the right; so must the picture.
    const unsigned char* row = ppm.pixels() + 15 * 40 * 3;
    // Row 15 is the middle of 30 rows; byte 1 of each pixel is green, compared at column 0 and
    // column 38.
    QVERIFY2(row[1] < row[38 * 3 + 1], qPrintable(QStringLiteral("%1 %2").arg(row[1]).arg(row[38 * 3 + 1])));

    // A target larger than the half-size picture leaves it as decoded.
    DCRAWBuffer again(dng.bytes.constData(), dng.bytes.size());
    DCRAWImage large(&again);
    DCRAWPPM whole;
    // A target of 400 exceeds 64, so the box scaler leaves the half-size picture alone.
    QVERIFY(large.convert(&whole, 400, 400, 0));
    QCOMPARE(large.width, 64);
    QCOMPARE(large.height, 48);
}

void TestRawDecoderBridge::converted_width_is_a_multiple_of_8()
{
    // 2002 columns decode to 1001 at half size.
    TestDngOptions options;
    options.raw_width = 2002;
    options.raw_height = 24;
    const TestDng wide = make_test_dng(options);
    DCRAWBuffer input(wide.bytes.constData(), wide.bytes.size());
    DCRAWImage image(&input);
    DCRAWPPM ppm;
    QVERIFY(image.convert(&ppm, 4000, 4000, 0));
    // 1001 columns lose one to reach 1000, a multiple of 8; the height of 24 halves to 12.
    QCOMPARE(image.width, 1000);
    QCOMPARE(image.height, 12);
    QCOMPARE(ppm.width(), 1000);
}

void TestRawDecoderBridge::broken_preview_does_not_stop_the_picture()
{
    TestDngOptions options;
    // A four-byte JPEG holding only its start and end markers, with no picture data.
    options.preview_jpeg = QByteArray("\xFF\xD8\xFF\xD9", 4);
    const TestDng broken = make_test_dng(options);
    DCRAWBuffer input(broken.bytes.constData(), broken.bytes.size());
    DCRAWImage image(&input);
    DCRAWPPM ppm;
    QVERIFY(image.convert(&ppm, 40, 40, 0));
    QCOMPARE(image.width, 40);
    // The picture still converts although the preview cannot be decoded.
    QVERIFY(ppm.complete());
}

void TestRawDecoderBridge::decodes_jpeg_compressed_raw_data()
{
    // LibRaw reads the JPEG data through the same file layer.
    TestDngOptions options;
    // 128 and 96 are both multiples of 16, as the lossy option requires.
    options.lossy = true;
    options.raw_width = 128;
    options.raw_height = 96;
    const TestDng lossy = make_test_dng(options);
    DCRAWBuffer input(lossy.bytes.constData(), lossy.bytes.size());
    DCRAWImage image(&input);
    QVERIFY(image.identify());
    QCOMPARE(image.width, 128);
    DCRAWBuffer again(lossy.bytes.constData(), lossy.bytes.size());
    DCRAWImage picture(&again);
    DCRAWPPM ppm;
    QVERIFY(picture.convert(&ppm, -1, -1, 0));
    QVERIFY(ppm.complete());
    QCOMPARE(ppm.width(), 128);
    QCOMPARE(ppm.height(), 96);
    const unsigned char* row = ppm.pixels() + 48 * 128 * 3;
    // Middle row, green byte at columns 0 and 120. The written green rises from 15 to 155 between
    // them, so a margin of 20 must survive decoding.
    QVERIFY2(row[1] + 20 < row[120 * 3 + 1], qPrintable(QStringLiteral("%1 %2").arg(row[1]).arg(row[120 * 3 + 1])));
}

void TestRawDecoderBridge::extracts_the_embedded_jpeg_unchanged()
{
    DCRAWBuffer input(dng.bytes.constData(), dng.bytes.size());
    DCRAWImage image(&input);
    QByteArray sink;
    QBuffer device(&sink);
    QVERIFY(device.open(QIODevice::WriteOnly));
    DCRAWIODevice output(&device);
    QVERIFY(image.convert(&output, -1, -1, 1));
    // Byte for byte the JPEG that make_test_dng stored, and the reported size is the thumbnail's
    // 160 x 120.
    QCOMPARE(sink, dng.preview);
    QCOMPARE(image.width, 160);
    QCOMPARE(image.height, 120);
}

void TestRawDecoderBridge::truncated_raw_data_fails_to_convert()
{
    // Drops the last 1000 bytes, all inside the raw data, which ends the file and is 128*96*2 =
    // 24576 bytes long.
    const QByteArray cut = dng.bytes.left(dng.bytes.size() - 1000);
    DCRAWBuffer input(cut.constData(), cut.size());
    DCRAWImage image(&input);
    DCRAWPPM ppm;
    QVERIFY(!image.convert(&ppm, 40, 40, 0));
    // A failed conversion resets width to -1, just as a failed identify does.
    QCOMPARE(image.width, -1);
    // The embedded thumbnail lies before the cut and is still there.
    DCRAWBuffer again(cut.constData(), cut.size());
    DCRAWImage thumbnail(&again);
    QByteArray sink;
    QBuffer device(&sink);
    QVERIFY(device.open(QIODevice::WriteOnly));
    DCRAWIODevice output(&device);
    QVERIFY(thumbnail.convert(&output, -1, -1, 1));
    QCOMPARE(sink, dng.preview);

    // Cut inside the thumbnail: nothing is extracted.
    const QByteArray short_preview = dng.bytes.left(int(dng.preview_offset) + 100);
    DCRAWBuffer third(short_preview.constData(), short_preview.size());
    DCRAWImage none(&third);
    QByteArray nothing;
    QBuffer empty(&nothing);
    QVERIFY(empty.open(QIODevice::WriteOnly));
    DCRAWIODevice no_output(&empty);
    QVERIFY(!none.convert(&no_output, -1, -1, 1));
    // Nothing partial reaches the output device.
    QVERIFY(nothing.isEmpty());
}

void TestRawDecoderBridge::kit_refuses_unknown_options_and_missing_input()
{
    DCRAWBuffer input(dng.bytes.constData(), dng.bytes.size());
    {
        _DCRAW kit;
        kit.fs.input = &input;
        // An option the kit does not accept makes main fail, even with valid input.
        const char* arguments[] = {"dcraw", "-w", "_INPUT_FILE"};
        QVERIFY(kit.main(3, arguments) != 0);
    }
    {
        _DCRAW kit;
        // No input is attached to fs, so the placeholder name has nothing behind it.
        const char* arguments[] = {"dcraw", "-i", "_INPUT_FILE"};
        QVERIFY(kit.main(3, arguments) != 0);
    }
    {
        _DCRAW kit;
        kit.fs.input = &input;
        // A name other than the placeholder is refused, even though input is attached.
        const char* arguments[] = {"dcraw", "-i", "/etc/passwd"};
        QVERIFY(kit.main(3, arguments) != 0);
    }
    {
        _DCRAW kit;
        kit.fs.input = &input;
        const char* arguments[] = {"dcraw", "-i", "_INPUT_FILE"};
        // -i with the placeholder identifies through fs.input and writes exactly one line to the
        // captured standard output.
        QCOMPARE(kit.main(3, arguments), 0);
        QCOMPARE(kit.fs.standard_output->text, QByteArray("_INPUT_FILE is a TestMaker TestModel image.\n"));
    }
}

QTEST_MAIN(TestRawDecoderBridge)
#include "test_raw_decoder_bridge.moc"
