#pragma once
// Writes a tiny but valid DNG for the raw plug-in's tests: IFD0 holds a JPEG
// preview, a SubIFD a 16-bit RGGB mosaic, with the DNG tags a decoder needs.

#include <QByteArray>
#include <QImage>

struct TestDng
{
    QByteArray bytes;        // the whole file
    QByteArray preview;      // the JPEG stored in IFD0, byte for byte
    qint64 preview_offset = 0;
    QImage preview_image;    // what the preview shows
};

struct TestDngOptions
{
    int raw_width = 128;
    int raw_height = 96;
    int preview_width = 160;
    int preview_height = 120;
    // Empty texts leave the tag out.
    QByteArray make = "TestMaker";
    QByteArray model = "TestModel";
    QByteArray unique_camera_model = "TestMaker TestModel";
    unsigned white_level = 4095;
    // Stored as the preview instead of a rendered one (no JPEG writer needed).
    QByteArray preview_jpeg;
    // The raw image as lossy-compressed linear RGB (one JPEG tile) instead of
    // an uncompressed mosaic; sides should be multiples of 16.
    bool lossy = false;
    // The preview as uncompressed 8-bit RGB instead of a JPEG; `preview`
    // then holds those bytes.
    bool bitmap_preview = false;
};

TestDng make_test_dng(const TestDngOptions& options = TestDngOptions());

// A plain baseline TIFF, 8-bit RGB, uncompressed, one colour all over,
// written without Qt's TIFF plug-in.
QByteArray make_plain_tiff(int width, int height, QRgb colour);
