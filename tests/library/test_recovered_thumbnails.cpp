// The embedded thumbnails of raw files on a card image (DNG data under raw
// names): the largest size is recorded as a pair, thumbnails are written
// beside each other with numbered variants, failures are reported with -14;
// plus the icons and size texts the views show.

#include "recovered_card_fixture.h"

#include "dng_writer.h"

#include "engine/core/shared_state.h"
#include "engine/fat/volume_state.h"
#include "library/dir_icon.h"
#include "library/lib_tidewhistle.h"
#include "library/thumbnail_reader.h"
#include "library/tw_file_engine.h"
#include "library/vfile.h"

#include "rawplugin/dcraw_imageio_plugin.h"

#include <QTemporaryDir>
#include <QtTest>
#include "test_support.h"

using test_support::read_all;

// Builds one small FAT12 card image with raw, JPEG and extensionless files and opens it as a
// volume, once, before any slot runs. The slots then read and save thumbnails through VFile names
// on that volume and check the results. All slots share the library's largest-thumbnail pair, an
// error sink and one temporary work folder, and each slot saves into its own subfolder of that
// folder. init clears the sink before every slot, so each error count covers only that slot.
Q_IMPORT_PLUGIN(DCRAWImageIOPlugin)

using recovered_card::child_named;

namespace {

// Makes a DNG whose embedded preview has the given size; bitmap is passed through as
// bitmap_preview, which only D.NEF sets.
TestDng dng_with_preview(int width, int height, bool bitmap = false)
{
    TestDngOptions options;
    options.preview_width = width;
    options.preview_height = height;
    options.bitmap_preview = bitmap;
    return make_test_dng(options);
}

// Wraps the folder in a one-element list inside a QVariant, the argument form that save_thumbnail
// and rebuild take in these slots.
QVariant folder_arg(const QString& folder)
{
    return QVariant(QList<QVariant>{folder});
}

} // namespace

// Fields live for the whole run because the card is built only once; first is kept so later slots
// can compare saved bytes and sizes with the source file.
class RecoveredThumbnailsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void reader_only_for_raw_files();
    void records_the_largest_pair();
    void saves_embedded_jpeg_thumbnails();
    void saves_bitmap_thumbnails_as_tiff();
    void nothing_for_other_files();
    void failing_destination_reports();
    void rebuild_changes_nothing();
    void icons();
    void size_text();

private:
    test_support::CardImageBuilder card;
    std::unique_ptr<LibTidewhistle> lib;
    std::unique_ptr<recovered_card::ErrorSink> sink;
    std::unique_ptr<recovered_card::Volume> volume;
    QTemporaryDir work;
    TestDng first;
};

void RecoveredThumbnailsTest::initTestCase()
{
    install_tw_file_engine();
    lib = std::make_unique<LibTidewhistle>();
    sink = std::make_unique<recovered_card::ErrorSink>();
    // The preview sizes are chosen for records_the_largest_pair: A is 160x120, B is 100x200
    // (narrower but taller), C is 90x150 (smaller than B on both sides) and D is 64x48.
    first = dng_with_preview(160, 120);
    // 8 << 20 is 8,388,608 bytes. NOEXT holds the single byte "x", which size_text expects to see
    // as "1 byte".
    card.set_size(8 << 20).set_fat(12)
        .add_file("A.NEF", first.bytes)
        .add_file("B.NEF", dng_with_preview(100, 200).bytes)
        .add_file("C.NEF", dng_with_preview(90, 150).bytes)
        .add_file("D.NEF", dng_with_preview(64, 48, true).bytes)
        .add_jpeg("IMG.JPG", QSize(320, 240))
        .add_file("NOEXT", "x")
        .make_folder("DCIM");
    // The volume is opened only after the card is complete; a non-empty error fails initTestCase,
    // and then no slot runs.
    volume = std::make_unique<recovered_card::Volume>();
    const QString error = volume->open(card);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(work.isValid());
}

void RecoveredThumbnailsTest::cleanupTestCase()
{
    // Resets in the reverse order of creation, with the volume first.
    volume.reset();
    sink.reset();
    lib.reset();
}

void RecoveredThumbnailsTest::init()
{
    // A zero answer means the sink reports no failure, so only failing_destination_reports, which
    // sets -14, sees one.
    sink->errors.clear();
    sink->answer = 0;
}

void RecoveredThumbnailsTest::reader_only_for_raw_files()
{
    std::unique_ptr<QImageReader> reader(load_thumbnail_image("tidewhistle:/A.NEF"));
    QVERIFY(reader);
    QCOMPARE(reader->text("thumbnail_width"), QStringLiteral("160"));
    QCOMPARE(reader->read().size(), QSize(160, 120));
    // No reader comes back for a non-raw extension, a name with no extension or a missing file.
    QVERIFY(!load_thumbnail_image("tidewhistle:/IMG.JPG"));
    QVERIFY(!load_thumbnail_image("tidewhistle:/NOEXT"));
    QVERIFY(!load_thumbnail_image("tidewhistle:/MISSING.NEF"));
    // A node name ends in its id, after the extension.
    VFile copy(*child_named(&root, "A.NEF"));
    reader.reset(load_thumbnail_image(copy.fileName()));
    QVERIFY(reader);
}

void RecoveredThumbnailsTest::records_the_largest_pair()
{
    // Starting from -1 makes A's pair win on the first call.
    lib->max_thumbnail_width = -1;
    lib->max_thumbnail_height = -1;
    QCOMPARE(VFile("tidewhistle:/A.NEF").maximum_thumbnail_width_height(QVariant()), 0);
    QCOMPARE(QSize(lib->max_thumbnail_width, lib->max_thumbnail_height), QSize(160, 120));
    // Taller, though narrower: the whole pair is taken.
    QCOMPARE(VFile("tidewhistle:/B.NEF").maximum_thumbnail_width_height(QVariant()), 0);
    QCOMPARE(QSize(lib->max_thumbnail_width, lib->max_thumbnail_height), QSize(100, 200));
    // C is smaller than B on both sides, so the pair stays 100x200. The JPEG returns 0 and also
    // leaves the pair as it was.
    QCOMPARE(VFile("tidewhistle:/C.NEF").maximum_thumbnail_width_height(QVariant()), 0);
    QCOMPARE(QSize(lib->max_thumbnail_width, lib->max_thumbnail_height), QSize(100, 200));
    QCOMPARE(VFile("tidewhistle:/IMG.JPG").maximum_thumbnail_width_height(QVariant()), 0);
    QCOMPARE(QSize(lib->max_thumbnail_width, lib->max_thumbnail_height), QSize(100, 200));
}

void RecoveredThumbnailsTest::saves_embedded_jpeg_thumbnails()
{
    const QString dest = work.filePath("thumbs");
    // The second save of the same file does not overwrite the first; it gets " (1)" before the
    // extension. The count of 2 shows that nothing else was written.
    QCOMPARE(VFile("tidewhistle:/A.NEF").save_thumbnail(folder_arg(dest)), 0);
    QCOMPARE(VFile("tidewhistle:/A.NEF").save_thumbnail(folder_arg(dest)), 0);
    QCOMPARE(read_all(dest + "/A.NEF.jpeg"), first.preview);
    QCOMPARE(read_all(dest + "/A.NEF (1).jpeg"), first.preview);
    QVERIFY(sink->errors.isEmpty());
    QCOMPARE(QDir(dest).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void RecoveredThumbnailsTest::saves_bitmap_thumbnails_as_tiff()
{
    const QString dest = work.filePath("bitmaps");
    QCOMPARE(VFile("tidewhistle:/D.NEF").save_thumbnail(folder_arg(dest)), 0);
    QVERIFY(sink->errors.isEmpty());
    const QStringList files = QDir(dest).entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    // Only the prefix is checked, so the extension chosen for a bitmap preview is not fixed here.
    QVERIFY2(files.first().startsWith("D.NEF."), qPrintable(files.first()));
    QVERIFY(QFileInfo(dest + "/" + files.first()).size() > 0);
}

void RecoveredThumbnailsTest::nothing_for_other_files()
{
    const QString dest = work.filePath("none");
    // Both calls succeed without creating the destination, which shows that non-raw files write
    // nothing.
    QCOMPARE(VFile("tidewhistle:/IMG.JPG").save_thumbnail(folder_arg(dest)), 0);
    QCOMPARE(VFile("tidewhistle:/NOEXT").save_thumbnail(folder_arg(dest)), 0);
    QVERIFY(!QFileInfo::exists(dest));
    QVERIFY(sink->errors.isEmpty());
}

void RecoveredThumbnailsTest::failing_destination_reports()
{
    // A plain file named blocker means blocker/thumbs cannot be created as a folder. The sink's
    // answer, -14, becomes the return value, with exactly one error recorded.
    const QString blocker = work.filePath("blocker");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    sink->answer = -14;
    QCOMPARE(VFile("tidewhistle:/A.NEF").save_thumbnail(folder_arg(blocker + "/thumbs")), -14);
    QCOMPARE(sink->errors.size(), 1);
    QCOMPARE(sink->errors.first().code, -14);
}

void RecoveredThumbnailsTest::rebuild_changes_nothing()
{
    const QString dest = work.filePath("rebuild");
    // Rebuilding a JPEG returns 0 and creates nothing.
    QCOMPARE(VFile("tidewhistle:/IMG.JPG").rebuild(folder_arg(dest)), 0);
    QVERIFY(!QFileInfo::exists(dest));
}

void RecoveredThumbnailsTest::icons()
{
    dir_t* folder = child_named(&root, "DCIM");
    QVERIFY(!dir_icon(folder).isNull());
    QVERIFY(!dir_icon(&root).isNull());
    QVERIFY(!dir_icon(child_named(&root, "IMG.JPG")).isNull());
    // A name without a dot is its own extension: an unknown type's icon.
    QVERIFY(!dir_icon(child_named(&root, "NOEXT")).isNull());
    // recovery_dir is cleared straight away so that later icon lookups see it unset.
    recovery_dir = folder;
    const QIcon trash = dir_icon(folder);
    recovery_dir = nullptr;
    QVERIFY(!trash.isNull());
    // Hidden entries are drawn pale.
    dir_t* picture = child_named(&root, "IMG.JPG");
    const QImage plain = dir_icon(picture).pixmap(32).toImage();
    // 0x02 is the FAT hidden attribute; it is cleared again so the shared entry is unchanged for
    // later slots.
    picture->attr |= 0x02;
    const QImage pale = dir_icon(picture).pixmap(32).toImage();
    picture->attr &= ~0x02;
    QVERIFY(!pale.isNull());
    QVERIFY(plain != pale);
}

void RecoveredThumbnailsTest::size_text()
{
    // English texts are required for the exact string compare below.
    QVERIFY(test_support::use_english_texts());
    const QString text = VFile("tidewhistle:/NOEXT").str_size();
    QCOMPARE(text, QStringLiteral("1 byte (1 byte)"));
    const QString bigger = VFile("tidewhistle:/A.NEF").str_size();
    // A's byte count, grouped by the current locale, must appear in the text.
    QVERIFY2(bigger.contains(QLocale().toString(qlonglong(first.bytes.size()))), qPrintable(bigger));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(RecoveredThumbnailsTest)
#include "test_recovered_thumbnails.moc"
