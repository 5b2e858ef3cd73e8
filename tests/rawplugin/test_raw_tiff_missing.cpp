// Without Qt's TIFF plug-in the raw plug-in's TIFF fallback must fail cleanly:
// guessing the format could otherwise lead back into the raw plug-in itself.

#include "dng_writer.h"

#include "rawplugin/dcraw_imageio_handler.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

Q_IMPORT_PLUGIN(DCRAWImageIOPlugin)

class TestRawTiffMissing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tiff_with_format_raw_fails();
    void tiff_with_a_guessed_format_fails();
    void raw_data_still_reads();

private:
    QTemporaryDir no_plugins;
    QByteArray tiff;
};

void TestRawTiffMissing::initTestCase()
{
    // No image plug-in has been looked for yet: point Qt at an empty folder so
    // that only the linked-in raw plug-in exists.
    QVERIFY(no_plugins.isValid());
    QCoreApplication::setLibraryPaths({no_plugins.path()});
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    QVERIFY(formats.contains("raw"));
    QVERIFY(!formats.contains("tif"));
    tiff = make_plain_tiff(50, 40, qRgb(200, 10, 10));
}

void TestRawTiffMissing::tiff_with_format_raw_fails()
{
    QBuffer device(&tiff);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device, "raw");
    QVERIFY(!reader.canRead());
    QVERIFY(reader.read().isNull());

    QVERIFY(device.seek(0));
    DCRAWImageIOHandler handler;
    handler.setDevice(&device);
    handler.setFormat("raw");
    QVERIFY(!handler.canRead());
    QCOMPARE(handler.imageCount(), 0);
    QCOMPARE(device.pos(), qint64(0));
}

void TestRawTiffMissing::tiff_with_a_guessed_format_fails()
{
    QBuffer device(&tiff);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device);
    QVERIFY(!reader.canRead());
    QVERIFY(reader.read().isNull());
}

void TestRawTiffMissing::raw_data_still_reads()
{
    // A JPEG reader is gone too; the preview only has to look like one.
    TestDngOptions options;
    options.preview_jpeg = QByteArray("\xFF\xD8\xFF\xD9", 4);
    TestDng dng = make_test_dng(options);
    QBuffer device(&dng.bytes);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QImageReader reader(&device, "raw");
    QVERIFY(reader.canRead());
    reader.setScaledSize(QSize(40, 40));
    const QImage picture = reader.read();
    QVERIFY2(!picture.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(picture.size(), QSize(40, 30));
}

QTEST_GUILESS_MAIN(TestRawTiffMissing)
#include "test_raw_tiff_missing.moc"
