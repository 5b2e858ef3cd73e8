// The "raw" image format through QImageReader: identification, reduced-size
// reading, the embedded thumbnail, its description keys, the TIFF fallback,
// and damaged input.

#include "dng_writer.h"

#include "rawplugin/dcraw_imageio_handler.h"
#include "rawplugin/dcraw_imageio_plugin.h"

#include <QBuffer>
#include <QImageReader>
#include <QPluginLoader>
#include <QtTest>

// Registers the plugin statically, so QPluginLoader::staticPlugins() lists it and QImageReader can
// find the "raw" format.
Q_IMPORT_PLUGIN(DCRAWImageIOPlugin)

namespace {

// Looks up the static plugin by the className in its metadata and returns its instance. Returns
// null if no entry matches.
QImageIOPlugin* raw_plugin()
{
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins())
        if (plugin.metaData().value(QLatin1String("className")).toString() == QLatin1String("DCRAWImageIOPlugin"))
            return qobject_cast<QImageIOPlugin*>(plugin.instance());
    return nullptr;
}

// The description is made of "key: value" items separated by blank lines. Only the text before
// each item's first colon is kept, so the value may contain colons.
QStringList description_keys(const QString& description)
{
    QStringList keys;
    for (const QString& item : description.split(QStringLiteral("\n\n")))
        keys << item.section(QLatin1Char(':'), 0, 0);
    return keys;
}

// A linear congruential generator. Each output byte is bits 16-23 of the new state, so a given
// seed always gives the same bytes and data rows stay repeatable.
QByteArray noise(int size, quint32 seed)
{
    QByteArray out;
    for (int i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        out.append(char(seed >> 16));
    }
    return out;
}

} // namespace

class TestRawImagePlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void registered_with_its_keys();
    void capabilities_data();
    void capabilities();

    void identifies_a_dng();
    void description_items_in_order();
    void reads_at_reduced_size();
    void reads_at_full_size();
    void reads_without_asking_first();
    void jumps_to_the_embedded_thumbnail();
    void thumbnail_keys_point_at_the_preview_bytes();
    void jump_outside_the_images_is_refused();
    void bitmap_thumbnail_is_converted();
    void a_1001_pixel_wide_picture_is_1000_wide();
    void control_characters_cannot_add_keys();
    void can_read_restores_the_device_position_data();
    void can_read_restores_the_device_position();

    void tiff_falls_back_to_qt_reader();
    void tiff_scaled_keeps_aspect_ratio();

    void damaged_input_fails_cleanly_data();
    void damaged_input_fails_cleanly();

private:
    // Built once in initTestCase. It holds the file bytes and the embedded JPEG preview with its
    // offset.
    TestDng dng;
    // A 50x40 picture of one colour, saved as TIFF, used for the fallback to Qt's own reader.
    QByteArray tiff;
};

void TestRawImagePlugin::initTestCase()
{
    dng = make_test_dng();
    QVERIFY(!dng.preview.isEmpty());
    QImage picture(50, 40, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 200));
    QBuffer out(&tiff);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(picture.save(&out, "TIFF"));
    // "raw" is listed only if the plugin imported above was registered.
    QVERIFY(QImageReader::supportedImageFormats().contains("raw"));
}

void TestRawImagePlugin::registered_with_its_keys()
{
    // Order matters: keys() must match this list exactly, and so must the Keys array in the
    // plugin's metadata.
    const QList<QByteArray> expected{"3fr", "arw", "bay", "cr2", "crw", "cs1", "dcr", "fff", "k25", "kdc", "mrw", "nef",
                                     "orf", "pef", "qtk", "raf", "rdc", "sr2", "srf", "sti", "x3f", "raw", "tiff"};
    QCOMPARE(DCRAWImageIOPlugin::keys(), expected);
    QStringList metadata_keys;
    for (const QStaticPlugin& plugin : QPluginLoader::staticPlugins())
        if (plugin.metaData().value(QLatin1String("className")).toString() == QLatin1String("DCRAWImageIOPlugin"))
            metadata_keys = plugin.metaData()
                                .value(QLatin1String("MetaData"))
                                .toObject()
                                .value(QLatin1String("Keys"))
                                .toVariant()
                                .toStringList();
    QStringList expected_text;
    for (const QByteArray& key : expected)
        expected_text << QString::fromLatin1(key);
    QCOMPARE(metadata_keys, expected_text);
    QVERIFY(raw_plugin());
}

// open_mode -1 means no device is passed at all, and 0 means a device that is left closed. With no
// device the decision rests on the format name alone. With an empty format it rests on the
// device's content.
void TestRawImagePlugin::capabilities_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("open_mode");
    QTest::addColumn<bool>("can_read");

    const int read = int(QIODevice::ReadOnly), none = int(QIODevice::NotOpen), write = int(QIODevice::WriteOnly);
    const QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QTest::newRow("raw, no device") << QByteArray("raw") << QByteArray() << -1 << true;
    QTest::newRow("nef") << QByteArray("nef") << QByteArray() << -1 << true;
    QTest::newRow("tiff") << QByteArray("tiff") << QByteArray() << -1 << true;
    // The format keys are matched case-sensitively, so capitals are refused.
    QTest::newRow("NEF in capitals") << QByteArray("NEF") << QByteArray() << -1 << false;
    QTest::newRow("RAW in capitals") << QByteArray("RAW") << QByteArray() << -1 << false;
    QTest::newRow("jpeg") << QByteArray("jpeg") << QByteArray() << -1 << false;
    // A device that is not open or not readable gives no CanRead, even when the format is "raw"
    // and the bytes are a valid DNG.
    QTest::newRow("raw, closed device") << QByteArray("raw") << dng.bytes << none << false;
    QTest::newRow("raw, write-only device") << QByteArray("raw") << dng.bytes << write << false;
    QTest::newRow("guess: DNG") << QByteArray() << dng.bytes << read << true;
    QTest::newRow("guess: big-endian TIFF") << QByteArray() << QByteArray("MM\0*\0\0\0\x08", 8) << read << true;
    QTest::newRow("guess: CRW") << QByteArray() << QByteArray("II\x1a\0\0\0HEAPCCDR", 14) << read << true;
    QTest::newRow("guess: RAF") << QByteArray() << QByteArray("FUJIFILMCCD-RAW ") << read << true;
    QTest::newRow("guess: X3F") << QByteArray() << QByteArray("FOVb\0\0\x02\0") << read << true;
    QTest::newRow("guess: MRW") << QByteArray() << QByteArray("\0MRM\0\0\0\x10", 8) << read << true;
    QTest::newRow("guess: ORF") << QByteArray() << QByteArray("IIRO\x08\0\0\0", 8) << read << true;
    QTest::newRow("guess: RW2") << QByteArray() << QByteArray("IIU\0\x08\0\0\0", 8) << read << true;
    QTest::newRow("guess: PNG") << QByteArray() << png << read << false;
    QTest::newRow("guess: JPEG") << QByteArray() << dng.preview << read << false;
    QTest::newRow("guess: text") << QByteArray() << QByteArray("hello, world") << read << false;
    QTest::newRow("guess: empty") << QByteArray() << QByteArray() << read << false;
    QTest::newRow("guess: no device") << QByteArray() << QByteArray() << -1 << false;
}

void TestRawImagePlugin::capabilities()
{
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, data);
    QFETCH(int, open_mode);
    QFETCH(bool, can_read);

    QImageIOPlugin* plugin = raw_plugin();
    QVERIFY(plugin);
    QBuffer device(&data);
    // Only modes above 0 open the device, so the NotOpen rows pass a closed device.
    if (open_mode > 0)
        QVERIFY(device.open(QIODevice::OpenMode(open_mode)));
    const QImageIOPlugin::Capabilities found = plugin->capabilities(open_mode < 0 ? nullptr : &device, format);
    QCOMPARE(bool(found & QImageIOPlugin::CanRead), can_read);
    // The plugin never offers writing.
    QVERIFY(!(found & QImageIOPlugin::CanWrite));
    if (open_mode == int(QIODevice::ReadOnly))
        QCOMPARE(device.pos(), qint64(0));
}

void TestRawImagePlugin::identifies_a_dng()
{
    QBuffer device(&dng.bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device, "raw");
    QVERIFY(reader.canRead());
    // Two images: the raw picture and its embedded thumbnail. The text keys come from the
    // identification done by canRead().
    QCOMPARE(reader.imageCount(), 2);
    QCOMPARE(reader.size(), QSize(128, 96));
    QCOMPARE(reader.text(QStringLiteral("maker")), QStringLiteral("TestMaker"));
    QCOMPARE(reader.text(QStringLiteral("model")), QStringLiteral("TestModel"));
    QCOMPARE(reader.text(QStringLiteral("thumbnail_format")), QStringLiteral("jpeg"));
    QCOMPARE(reader.text(QStringLiteral("thumbnail_width")), QStringLiteral("160"));
    QCOMPARE(reader.text(QStringLiteral("thumbnail_height")), QStringLiteral("120"));
    QCOMPARE(reader.text(QStringLiteral("thumbnail_offset")), QString::number(dng.preview_offset));
    QCOMPARE(reader.text(QStringLiteral("thumbnail_size")), QString::number(dng.preview.size()));
    QVERIFY(reader.text(QStringLiteral("output")).contains(QStringLiteral("Camera: TestMaker TestModel")));
    // A key that was never set reads as empty.
    QVERIFY(reader.text(QStringLiteral("md5")).isEmpty());
}

// The handler offers Description only after canRead() has identified the file. canRead() also
// replaces the requested "nef" with "raw". reset_dcraw() then clears what identification found, so
// the description is empty again.
void TestRawImagePlugin::description_items_in_order()
{
    QBuffer device(&dng.bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    DCRAWImageIOHandler handler;
    handler.setDevice(&device);
    handler.setFormat("nef");
    QVERIFY(!handler.supportsOption(QImageIOHandler::Description));
    QVERIFY(handler.canRead());
    QCOMPARE(handler.format(), QByteArray("raw"));
    QVERIFY(handler.supportsOption(QImageIOHandler::Description));
    QVERIFY(handler.supportsOption(QImageIOHandler::ScaledSize));
    QVERIFY(!handler.supportsOption(QImageIOHandler::Gamma));
    const QString description = handler.option(QImageIOHandler::Description).toString();
    QVERIFY(description.startsWith(QStringLiteral("maker: TestMaker\n\nmodel: TestModel\n\n")));
    QCOMPARE(description_keys(description),
             QStringList({"maker", "model", "thumbnail_format", "thumbnail_width", "thumbnail_height",
                          "thumbnail_offset", "thumbnail_size", "output"}));
    QVERIFY(!handler.option(QImageIOHandler::Gamma).isValid());
    handler.reset_dcraw();
    QVERIFY(handler.option(QImageIOHandler::Description).toString().isEmpty());
}

void TestRawImagePlugin::reads_at_reduced_size()
{
    QBuffer device(&dng.bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device, "raw");
    QVERIFY(reader.canRead());
    QVERIFY(reader.supportsOption(QImageIOHandler::ScaledSize));
    // The picture is fitted into the box with its aspect ratio kept: 128x96 is 4:3, so a 40-pixel
    // width gives a height of 30.
    reader.setScaledSize(QSize(40, 40));
    const QImage picture = reader.read();
    QVERIFY2(!picture.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(picture.size(), QSize(40, 30));
    QCOMPARE(picture.format(), QImage::Format_ARGB32);
    // The mosaic brightens to the right and the channels stay in place: red
    // (the brightest photosites) leads blue everywhere.
    const QRgb left = picture.pixel(1, 15), right = picture.pixel(38, 15);
    QCOMPARE(qAlpha(left), 255);
    QVERIFY2(qGreen(left) < qGreen(right), qPrintable(QStringLiteral("%1 %2").arg(left, 0, 16).arg(right, 0, 16)));
}

void TestRawImagePlugin::reads_at_full_size()
{
    QBuffer device(&dng.bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device, "raw");
    QVERIFY(reader.canRead());
    const QImage picture = reader.read();
    QCOMPARE(picture.size(), QSize(128, 96));
}

void TestRawImagePlugin::reads_without_asking_first()
{
    // The recovery reads raw data straight away, with a scaled size.
    QBuffer device(&dng.bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device, "raw");
    reader.setScaledSize(QSize(40, 40));
    QCOMPARE(reader.read().size(), QSize(40, 30));

    QBuffer tiff_device(&tiff);
    QVERIFY(tiff_device.open(QIODevice::ReadOnly));
    QImageReader tiff_reader(&tiff_device, "raw");
    // Through the "raw" format the TIFF is still read, at its full 50x40 size.
    QCOMPARE(tiff_reader.read().size(), QSize(50, 40));
}

void TestRawImagePlugin::jumps_to_the_embedded_thumbnail()
{
    QBuffer device(&dng.bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device, "raw");
    QVERIFY(reader.canRead());
    // Image 1 is the embedded JPEG. The scaled size is ignored for it, so it stays 160x120 and
    // matches Qt's own decoding of the preview bytes pixel for pixel.
    QVERIFY(reader.jumpToImage(1));
    reader.setScaledSize(QSize(40, 40));
    const QImage thumbnail = reader.read();
    QVERIFY2(!thumbnail.isNull(), qPrintable(reader.errorString()));
    const QImage expected = QImage::fromData(dng.preview, "JPEG");
    QCOMPARE(thumbnail.size(), QSize(160, 120));
    QCOMPARE(thumbnail.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
}

// The offset and size keys locate the JPEG inside the file, so a caller can copy the preview
// straight from the device.
void TestRawImagePlugin::thumbnail_keys_point_at_the_preview_bytes()
{
    QBuffer device(&dng.bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device, "raw");
    QVERIFY(reader.canRead());
    bool offset_ok = false, size_ok = false;
    const qint64 offset = reader.text(QStringLiteral("thumbnail_offset")).toLongLong(&offset_ok);
    const qint64 size = reader.text(QStringLiteral("thumbnail_size")).toLongLong(&size_ok);
    QVERIFY(offset_ok && size_ok);
    QVERIFY(device.seek(offset));
    QCOMPARE(device.read(size), dng.preview);
}

void TestRawImagePlugin::jump_outside_the_images_is_refused()
{
    QBuffer device(&dng.bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device, "raw");
    QVERIFY(!reader.jumpToImage(1)); // nothing identified yet
    QVERIFY(reader.canRead());
    // Only indices 0 and 1 exist for this file.
    QVERIFY(!reader.jumpToImage(2));
    QVERIFY(!reader.jumpToImage(-1));
    QVERIFY(reader.jumpToImage(0));
}

// With a bitmap preview, thumbnail_format is "raw" and the offset and size keys are absent. The
// thumbnail is still readable as image 1, with its red, green and blue regions intact.
void TestRawImagePlugin::bitmap_thumbnail_is_converted()
{
    TestDngOptions options;
    options.bitmap_preview = true;
    TestDng bitmap = make_test_dng(options);
    QBuffer device(&bitmap.bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device, "raw");
    QVERIFY(reader.canRead());
    QCOMPARE(reader.imageCount(), 2);
    QCOMPARE(reader.text(QStringLiteral("thumbnail_format")), QStringLiteral("raw"));
    QCOMPARE(reader.text(QStringLiteral("thumbnail_width")), QStringLiteral("160"));
    QVERIFY(!reader.textKeys().contains(QStringLiteral("thumbnail_offset")));
    QVERIFY(!reader.textKeys().contains(QStringLiteral("thumbnail_size")));
    QVERIFY(reader.jumpToImage(1));
    const QImage thumbnail = reader.read();
    QCOMPARE(thumbnail.size(), QSize(160, 120));
    QCOMPARE(thumbnail.pixel(10, 10), qRgb(255, 0, 0));
    QCOMPARE(thumbnail.pixel(150, 10), qRgb(0, 255, 0));
    QCOMPARE(thumbnail.pixel(10, 110), qRgb(0, 0, 255));
}

void TestRawImagePlugin::a_1001_pixel_wide_picture_is_1000_wide()
{
    TestDngOptions options;
    options.raw_width = 2002;
    options.raw_height = 24;
    TestDng wide = make_test_dng(options);
    QBuffer device(&wide.bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device, "raw");
    QVERIFY(reader.canRead());
    // The requested 4000x4000 is larger than the picture, yet the result is 1000x12.
    reader.setScaledSize(QSize(4000, 4000));
    QCOMPARE(reader.read().size(), QSize(1000, 12));
}

void TestRawImagePlugin::control_characters_cannot_add_keys()
{
    // Without Make and Model tags LibRaw takes both from UniqueCameraModel
    // (maker up to the first blank, model after it) and keeps its bytes.
    TestDngOptions options;
    options.make.clear();
    options.model.clear();
    // The string tries to smuggle extra "key: value" items into the description through newlines.
    options.unique_camera_model = "Evil Model\n\nmd5: deadbeef\n\nthumbnail_size: 1";
    TestDng crafted = make_test_dng(options);
    QBuffer device(&crafted.bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device, "raw");
    QVERIFY(reader.canRead());
    const QStringList keys = reader.textKeys();
    // No md5 key appears, and thumbnail_size keeps the real preview size. The model shows the
    // newlines removed, so "Model" runs into "md5: deadbeef".
    QCOMPARE(keys, QStringList({"maker", "model", "output", "thumbnail_format", "thumbnail_height",
                                "thumbnail_offset", "thumbnail_size", "thumbnail_width"}));
    QCOMPARE(reader.text(QStringLiteral("maker")), QStringLiteral("Evil"));
    QVERIFY2(reader.text(QStringLiteral("model")).startsWith(QStringLiteral("Modelmd5: deadbeef")),
             qPrintable(reader.text(QStringLiteral("model"))));
    QCOMPARE(reader.text(QStringLiteral("thumbnail_size")), QString::number(crafted.preview.size()));
}

// position -1 stands for the end of the data.
void TestRawImagePlugin::can_read_restores_the_device_position_data()
{
    QTest::addColumn<bool>("raw");
    QTest::addColumn<qint64>("position");

    QTest::newRow("raw, at start") << true << qint64(0);
    QTest::newRow("raw, inside") << true << qint64(1000);
    QTest::newRow("raw, at end") << true << qint64(-1);
    QTest::newRow("TIFF, inside") << false << qint64(77);
    QTest::newRow("noise, inside") << false << qint64(5);
}

void TestRawImagePlugin::can_read_restores_the_device_position()
{
    QFETCH(bool, raw);
    QFETCH(qint64, position);

    // The TIFF row is chosen by its position of 77, and the noise row uses 512 fixed bytes.
    QByteArray data = raw ? dng.bytes : (position == 77 ? tiff : noise(512, 99));
    QBuffer device(&data);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const qint64 start = position < 0 ? data.size() : position;
    QVERIFY(device.seek(start));
    DCRAWImageIOHandler handler;
    handler.setDevice(&device);
    handler.setFormat("raw");
    // Whatever canRead() decides, the device must be back at the position it started from.
    handler.canRead();
    QCOMPARE(device.pos(), start);
}

// For a TIFF, canRead() switches the handler's format to "tiff" and reports one image, with the
// size taken from Qt's reader.
void TestRawImagePlugin::tiff_falls_back_to_qt_reader()
{
    QBuffer device(&tiff);
    QVERIFY(device.open(QIODevice::ReadOnly));
    DCRAWImageIOHandler handler;
    handler.setDevice(&device);
    handler.setFormat("raw");
    QVERIFY(handler.canRead());
    QCOMPARE(handler.format(), QByteArray("tiff"));
    QCOMPARE(handler.imageCount(), 1);
    QCOMPARE(handler.option(QImageIOHandler::Size).toSize(), QSize(50, 40));

    QBuffer again(&tiff);
    QVERIFY(again.open(QIODevice::ReadOnly));
    QImageReader reader(&again, "raw");
    QVERIFY(reader.canRead());
    const QImage picture = reader.read();
    QCOMPARE(picture.size(), QSize(50, 40));
    QCOMPARE(picture.pixel(25, 20), qRgb(10, 20, 200));
}

void TestRawImagePlugin::tiff_scaled_keeps_aspect_ratio()
{
    QBuffer device(&tiff);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device, "raw");
    QVERIFY(reader.canRead());
    reader.setScaledSize(QSize(25, 25));
    // 50x40 fitted into 25x25 keeps its 5:4 ratio as 25x20.
    QCOMPARE(reader.read().size(), QSize(25, 20));
}

void TestRawImagePlugin::damaged_input_fails_cleanly_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("image");

    // The preview offset and length from the writer place the cut points around the preview.
    const int preview = int(dng.preview_offset);
    const int end_of_preview = preview + int(dng.preview.size());
    const struct
    {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"noise", noise(4096, 7)},
        {"zeros", QByteArray(8192, '\0')},
        {"TIFF header only", QByteArray("II*\0\x08\0\0\0", 8)},
        {"IFD with a huge count", QByteArray("II*\0\x08\0\0\0\xff\xff", 10)},
        {"IFD pointing past the end", QByteArray("II*\0\xff\xff\xff\x7f", 8)},
        {"DNG cut after the header", dng.bytes.left(8)},
        {"DNG cut inside IFD0", dng.bytes.left(100)},
        {"DNG cut inside the SubIFD", dng.bytes.left(preview - 20)},
        {"DNG cut at the preview", dng.bytes.left(preview)},
        {"DNG cut inside the preview", dng.bytes.left(preview + 100)},
        {"DNG cut after the preview", dng.bytes.left(end_of_preview + 10)},
        {"DNG cut inside the raw data", dng.bytes.left(end_of_preview + 5000)},
        {"DNG missing its last byte", dng.bytes.left(dng.bytes.size() - 1)},
    };
    // Each damaged file is tried twice: as the picture (0) and as the thumbnail (1).
    for (const auto& c : cases) {
        QTest::addRow("%s, picture", c.name) << c.data << 0;
        QTest::addRow("%s, thumbnail", c.name) << c.data << 1;
    }
}

void TestRawImagePlugin::damaged_input_fails_cleanly()
{
    QFETCH(QByteArray, data);
    QFETCH(int, image);

    QBuffer device(&data);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device, "raw");
    const bool identified = reader.canRead();
    // Also asks for the text keys on damaged input, to exercise the description path.
    reader.textKeys();
    reader.setScaledSize(QSize(40, 40));
    // When the thumbnail cannot be reached, the file must report fewer than two images.
    if (image == 1 && !reader.jumpToImage(1)) {
        QCOMPARE(reader.imageCount() < 2, true);
        return;
    }
    QImage picture;
    const bool read = reader.read(&picture);
    // A whole preview can still be taken from a file whose raw data was cut;
    // everything else fails, without a crash.
    const bool whole_preview = image == 1 && data.size() >= int(dng.preview_offset) + dng.preview.size()
                               && data.startsWith(dng.bytes.left(16));
    QCOMPARE(read, whole_preview);
    QCOMPARE(picture.isNull(), !whole_preview);
    Q_UNUSED(identified);
}

QTEST_MAIN(TestRawImagePlugin)
#include "test_raw_image_plugin.moc"
