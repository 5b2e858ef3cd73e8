// Thumbnails of recovered files read from a card image: pictures of each
// kind at 400 x 400 placed as scale_rect says, the raw format for DNG,
// implausible EXIF sizes refused, damaged pictures never crashing, and the
// bookkeeping of failed thumbnails (hidden once, counted once).

#include "recovered_card_fixture.h"

#include "dng_writer.h"

#include "engine/formats/exif_guard.h"
#include "engine/output/render_file_image.h"
#include "engine/output/scale_rect.h"
#include "engine/output/thumb_decoder.h"
#include "engine/core/shared_state.h"
#include "library/lib_tidewhistle.h"
#include "library/tw_file_engine.h"
#include "library/vfile.h"

#include "rawplugin/dcraw_imageio_plugin.h"

#include <QBuffer>
#include <QImageWriter>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>

// Links the raw image plugin statically, so Qt can decode RAW.DNG.
Q_IMPORT_PLUGIN(DCRAWImageIOPlugin)

using recovered_card::child_named;

namespace {

QByteArray encode(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// Little-endian, matching the "II" byte order of the TIFF block below.
void put16(QByteArray& out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void put32(QByteArray& out, quint32 v)
{
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

// A JPEG with an EXIF block whose Exif directory states the pixel size.
QByteArray jpeg_with_exif_size(const QByteArray& jpeg, quint32 width, quint32 height)
{
    // TIFF header: "II" for little-endian, the magic 42, and IFD0 at offset 8.
    QByteArray tiff("II");
    put16(tiff, 42);
    put32(tiff, 8);
    put16(tiff, 1); // IFD0: the pointer to the Exif directory
    // 0x8769 is the Exif IFD pointer tag, of type 4 (LONG), count 1 and value 26: the Exif
    // directory follows the 8-byte header, IFD0's 2-byte count, its 12-byte entry and its 4-byte
    // next link.
    put16(tiff, 0x8769);
    put16(tiff, 4);
    put32(tiff, 1);
    put32(tiff, 26);
    // IFD0's next-directory link is 0; hides_the_exif_thumbnail patches this word.
    put32(tiff, 0);
    put16(tiff, 2); // Exif directory at 26
    // 40962 and 40963 are the Exif pixel width and height tags, each a LONG holding the given
    // size.
    for (const auto& [tag, value] : {std::pair<quint16, quint32>{40962, width}, {40963, height}}) {
        put16(tiff, tag);
        put16(tiff, 4);
        put32(tiff, 1);
        put32(tiff, value);
    }
    put32(tiff, 0);
    QByteArray app1("\xFF\xE1", 2);
    // The APP1 length is big-endian, as JPEG segment lengths are, and counts its own two bytes,
    // the six-byte Exif header and the TIFF block.
    const int length = 2 + 6 + int(tiff.size());
    app1.append(char(length >> 8));
    app1.append(char(length & 0xFF));
    app1.append("Exif\0\0", 6);
    app1.append(tiff);
    // The new APP1 goes right after SOI; mid(2) drops the source JPEG's own SOI.
    return QByteArray("\xFF\xD8", 2) + app1 + jpeg.mid(2);
}

QByteArray noise(int size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        // A linear congruential step; each byte takes bits 16 to 23 of the state, so a seed always
        // gives the same bytes.
        seed = seed * 1103515245u + 12345u;
        out[i] = char(seed >> 16);
    }
    return out;
}

QImage render(const dir_t* node, SIZE* out = nullptr)
{
    // Renders the node's file into a 400 x 400 box, read through its own FAT copy and shift; out
    // receives the picture's natural size.
    return render_file_image(*node, node->fat_copy, node->shift, SIZE{400, 400}, out);
}

} // namespace

class ThumbnailRenderingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void places_pictures_data();
    void places_pictures();
    void scale_rect_centres_data();
    void scale_rect_centres();
    void renders_raw_files();
    void exif_sizes_decide_data();
    void exif_sizes_decide();
    void hides_the_exif_thumbnail();
    void damaged_pictures_never_crash_data();
    void damaged_pictures_never_crash();
    void files_no_reader_knows();
    void thumbnailize_reports_the_image_data();
    void thumbnailize_reports_the_image();
    void failed_picture_is_hidden_once();
    void failed_movie_stays_visible();
    void failed_picture_counts_data();
    void failed_picture_counts();

private:
    test_support::CardImageBuilder card;
    std::unique_ptr<LibTidewhistle> lib;
    std::unique_ptr<recovered_card::Volume> volume;
    QByteArray small_jpeg;
};

void ThumbnailRenderingTest::initTestCase()
{
    // Registers the file engine behind the tidewhistle:/ paths that VFile opens below.
    install_tw_file_engine();
    lib = std::make_unique<LibTidewhistle>();
    const QImage picture = test_support::CardImageBuilder::make_picture(QSize(640, 480), 3);
    small_jpeg = encode(picture, "jpeg");
    const QByteArray tiff = encode(test_support::CardImageBuilder::make_picture(QSize(800, 400), 4), "tiff");
    QVERIFY(!tiff.isEmpty());
    const QByteArray jpeg = small_jpeg;
    TestDngOptions dng_options;
    // A 256 x 192 raw mosaic, the 4:3 ratio that renders_raw_files checks.
    dng_options.raw_width = 256;
    dng_options.raw_height = 192;
    const TestDng dng = make_test_dng(dng_options);
    // One 24 MiB FAT16 card holds every file the tests read. The damaged files are cut, spliced
    // with seeded noise or all noise; the EXIF files differ only in the size they claim.
    card.set_size(24 << 20).set_fat(16)
        .add_jpeg("BIG.JPG", QSize(4000, 3000), 1, 40)
        .add_file("PIC.PNG", encode(test_support::CardImageBuilder::make_picture(QSize(800, 600), 2), "png"))
        .add_file("PIC.TIF", tiff)
        .add_jpeg("SMALL.JPG", QSize(150, 100), 3)
        .add_file("EDGE.PNG", encode(test_support::CardImageBuilder::make_picture(QSize(200, 150), 4), "png"))
        .add_file("PHOTO.THM", jpeg)
        .add_file("RAW.DNG", dng.bytes)
        .add_file("EXIF.JPG", jpeg_with_exif_size(jpeg, 640, 480))
        .add_file("EXIF12K.JPG", jpeg_with_exif_size(jpeg, 12000, 480))
        .add_file("EXIFH12K.JPG", jpeg_with_exif_size(jpeg, 640, 12000))
        .add_file("CUT.JPG", jpeg.left(jpeg.size() / 2))
        .add_file("MIXED.JPG", jpeg.left(700) + noise(2000, 7) + jpeg.mid(2700))
        .add_file("CUT.PNG", encode(picture, "png").left(900))
        .add_file("MIXED.TIF", tiff.left(300) + noise(3000, 9) + tiff.mid(3300))
        .add_file("NOISE.JPG", noise(5000, 11))
        .add_file("BAD.JPG", noise(3000, 13))
        .add_file("CLIP.MOV", noise(4000, 17))
        .add_file("NOTES.TXT", "words");
    volume = std::make_unique<recovered_card::Volume>();
    const QString error = volume->open(card);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void ThumbnailRenderingTest::cleanupTestCase()
{
    volume.reset();
    lib.reset();
}

void ThumbnailRenderingTest::places_pictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("natural");
    // The natural size is the picture's own, and the thumbnail is fitted into 399 x 399: 4000 x
    // 3000 scales to 399 x 299.25, kept as 299.
    QTest::newRow("JPEG 4000 x 3000") << "BIG.JPG" << QSize(399, 299) << QSize(4000, 3000);
    QTest::newRow("PNG 800 x 600") << "PIC.PNG" << QSize(399, 299) << QSize(800, 600);
    // 800 x 400 halves to 399 x 199.
    QTest::newRow("TIFF 800 x 400") << "PIC.TIF" << QSize(399, 199) << QSize(800, 400);
    QTest::newRow("THM as JPEG") << "PHOTO.THM" << QSize(399, 299) << QSize(640, 480);
}

void ThumbnailRenderingTest::places_pictures()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(QSize, natural);
    const dir_t* node = child_named(&root, name.toStdString());
    QVERIFY(node);
    SIZE out{-1, -1};
    const QImage image = render(node, &out);
    QCOMPARE(image.size(), size);
    QCOMPARE(QSize(out.width, out.height), natural);
    // The rectangle is centred in 399 x 399: for 399 x 299 the top is (399 - 299) / 2 = 50.
    const QSize room(399, 399);
    // last_scaled_rect keeps the rectangle of the latest render, which is the one just made.
    const Rect r = last_scaled_rect;
    QCOMPARE(int(r.left), (room.width() - size.width()) / 2);
    QCOMPARE(int(r.top), (room.height() - size.height()) / 2);
    // The picture itself, not the white around it: the centre is not white.
    QVERIFY(image.pixel(size.width() / 2, size.height() / 2) != qRgb(255, 255, 255) ||
            image.pixel(size.width() / 4, size.height() / 4) != qRgb(255, 255, 255));
}

void ThumbnailRenderingTest::scale_rect_centres_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QRect>("placed"); // left, top, width, height
    // scale_rect keeps the aspect ratio within 399 x 399 and centres the result: 4000 x 3000
    // becomes 399 x 299 at top 50.
    QTest::newRow("landscape") << 4000 << 3000 << QRect(0, 50, 399, 299);
    QTest::newRow("portrait") << 3000 << 4000 << QRect(50, 0, 299, 399);
    // A smaller picture is enlarged too: 100 x 50 becomes 399 x 199 (199.5 truncated), at top (399
    // - 199) / 2 = 100.
    QTest::newRow("small grows") << 100 << 50 << QRect(0, 100, 399, 199);
    // A zero width leaves the rectangle as it came in, neither scaled nor centred.
    QTest::newRow("empty stays") << 0 << 50 << QRect(0, 0, 0, 50);
}

void ThumbnailRenderingTest::scale_rect_centres()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QRect, placed);
    Rect r;
    r.right = std::int16_t(width);
    r.bottom = std::int16_t(height);
    scale_rect(r, 400, 400);
    QCOMPARE(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), placed);
}

void ThumbnailRenderingTest::renders_raw_files()
{
    const dir_t* node = child_named(&root, "RAW.DNG");
    QVERIFY(node);
    const QImage image = render(node);
    QVERIFY(!image.isNull());
    QVERIFY(image.width() <= 400 && image.height() <= 400);
    // The mosaic is 4:3; the decoder rounds widths down to multiples of 8.
    QVERIFY(qAbs(image.width() * 3 - image.height() * 4) <= 8 * 3);
}

void ThumbnailRenderingTest::exif_sizes_decide_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("renders");
    QTest::newRow("plausible") << "EXIF.JPG" << true;
    QTest::newRow("12,000 wide") << "EXIF12K.JPG" << false;
    QTest::newRow("12,000 high") << "EXIFH12K.JPG" << false;
}

void ThumbnailRenderingTest::exif_sizes_decide()
{
    QFETCH(QString, name);
    QFETCH(bool, renders);
    const dir_t* node = child_named(&root, name.toStdString());
    QVERIFY(node);
    // The plausibility check on the file's bytes must agree with the render: a 12,000 px claim in
    // either direction refuses both.
    QCOMPARE(!render(node).isNull(), renders);
    const QByteArray bytes = card.contents(name);
    QCOMPARE(jpeg_exif_plausible(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size()), renders);
}

void ThumbnailRenderingTest::hides_the_exif_thumbnail()
{
    QByteArray bytes = jpeg_with_exif_size(small_jpeg, 640, 480);
    // Give IFD0 a next-directory link, as a camera's thumbnail directory.
    const int link = 12 + 8 + 2 + 12;
    // Pointing the link at 26, the Exif directory, gives IFD0 a following directory for
    // hide_exif_thumbnail to cut, after which the link must read zero.
    bytes[link] = 26;
    hide_exif_thumbnail(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size());
    QCOMPARE(bytes.mid(link, 4), QByteArray(4, '\0'));
    // Short or foreign data is left alone.
    QByteArray other = noise(64, 3);
    const QByteArray kept = other;
    hide_exif_thumbnail(reinterpret_cast<unsigned char*>(other.data()), other.size());
    QCOMPARE(other, kept);
    // Cut at 30 bytes, the block ends inside IFD0's entry and must be left unchanged.
    QByteArray cut = jpeg_with_exif_size(small_jpeg, 640, 480).left(30);
    const QByteArray cut_kept = cut;
    hide_exif_thumbnail(reinterpret_cast<unsigned char*>(cut.data()), cut.size());
    QCOMPARE(cut, cut_kept);
}

void ThumbnailRenderingTest::damaged_pictures_never_crash_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"CUT.JPG", "MIXED.JPG", "CUT.PNG", "MIXED.TIF", "NOISE.JPG"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void ThumbnailRenderingTest::damaged_pictures_never_crash()
{
    QFETCH(QString, name);
    const dir_t* node = child_named(&root, name.toStdString());
    QVERIFY(node);
    const QImage image = render(node);
    // A damaged file may fail to render, but never gives more than 400 x 400.
    QVERIFY(image.isNull() || (image.width() <= 400 && image.height() <= 400));
    // The same bytes cut at many places.
    const QByteArray bytes = card.contents(name);
    // About 40 prefixes of the file are tried, the step being a fortieth of its size but at least
    // 1 byte; each must decode to nothing or to exactly the 400 x 400 box.
    for (int cut = 1; cut < bytes.size(); cut += qMax(1, int(bytes.size() / 40))) {
        const QImage piece = get_thumb(reinterpret_cast<const unsigned char*>(bytes.constData()), cut,
                                       SIZE{400, 400}, nullptr, 32);
        QVERIFY(piece.isNull() || piece.size() == QSize(400, 400));
    }
}

void ThumbnailRenderingTest::files_no_reader_knows()
{
    // A movie and a text file have no reader, so their renders are null.
    QVERIFY(render(child_named(&root, "CLIP.MOV")).isNull());
    QVERIFY(render(child_named(&root, "NOTES.TXT")).isNull());
    // The 7 is there so the check shows the failed render writes a width of 0.
    SIZE out{7, 7};
    QVERIFY(render(child_named(&root, "BAD.JPG"), &out).isNull());
    QCOMPARE(out.width, 0);
}

void ThumbnailRenderingTest::thumbnailize_reports_the_image_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("PNG 800 x 600") << "PIC.PNG" << QSize(399, 299);
    // A picture of 200 px or less is its own thumbnail, never an embedded one ignored.
    QTest::newRow("JPEG 150 x 100") << "SMALL.JPG" << QSize(399, 266);
    QTest::newRow("PNG 200 x 150") << "EDGE.PNG" << QSize(399, 299);
}

void ThumbnailRenderingTest::thumbnailize_reports_the_image()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    // The cache is cleared, so this file is rendered now and its signal is seen.
    metadatas->clear();
    QSignalSpy spy(lib.get(), &LibTidewhistle::file_thumbnailed);
    const dir_t* node = child_named(&root, name.toStdString());
    QVERIFY(node);
    {
        VFile file(*node);
        QCOMPARE(file.thumbnailize(), 0);
    }
    QCOMPARE(spy.size(), 1);
    // A node name never reaches a receiver.
    QCOMPARE(spy.at(0).at(0).toString(), name);
    // The reported image is the fitted thumbnail, not the natural size.
    QCOMPARE(spy.at(0).at(1).value<QImage>().size(), size);
    QCOMPARE(metadatas->thumbtype(node), Rendered);
    // Once cached, nothing is rendered or said again.
    const QString path = QStringLiteral("tidewhistle:/") + name;
    // Through its tidewhistle:/ path the same file hits the cache: still one signal, and
    // thumbnail() returns the cached size.
    QCOMPARE(VFile(path).thumbnailize(), 0);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(VFile(path).thumbnail().size(), size);
}

void ThumbnailRenderingTest::failed_picture_is_hidden_once()
{
    metadatas->clear();
    // With hide_failed_thumbnails on, a picture whose render fails is hidden and taken out of the
    // counts.
    hide_failed_thumbnails = true;
    dir_t* node = child_named(&root, "BAD.JPG");
    QVERIFY(node);
    const int total = total_file_count;
    const int checked = checked_file_count;
    const int hidden = hidden_file_count;
    QSignalSpy spy(lib.get(), &LibTidewhistle::file_thumbnailed);
    // The thumbnailing pass works on a copy of the node.
    dir_t queued(*node);
    {
        // The copy is rendered, yet it is the node in the tree that ends hidden and unticked.
        VFile file(queued);
        QCOMPARE(file.thumbnailize(), 0);
    }
    QCOMPARE(int(node->hidden), 1);
    QCOMPARE(node->check_state.load(), 0);
    // The file leaves the total and the ticked count once each.
    QCOMPARE(total_file_count.load(), total - 1);
    QCOMPARE(checked_file_count.load(), checked - 1);
    // Counted among the hidden instead, for the pages that say how many.
    QCOMPARE(hidden_file_count.load(), hidden + 1);
    QCOMPARE(lib->get_hidden_file_count(), hidden + 1);
    QCOMPARE(metadatas->thumbtype(node), RenderFailed);
    QCOMPARE(spy.size(), 1);
    // The signal still fires, with a null image.
    QVERIFY(spy.at(0).at(1).value<QImage>().isNull());
    // Forgotten by the cache and tried again, on the tree and on a copy: the
    // counts stay.
    metadatas->clear();
    // After each cache clear the file fails again, once through its path and once through the
    // copy; neither hides or counts it a second time.
    QCOMPARE(VFile("tidewhistle:/BAD.JPG").thumbnailize(), 0);
    metadatas->clear();
    {
        VFile again(queued);
        QCOMPARE(again.thumbnailize(), 0);
    }
    QCOMPARE(total_file_count.load(), total - 1);
    QCOMPARE(checked_file_count.load(), checked - 1);
    QCOMPARE(hidden_file_count.load(), hidden + 1);
}

void ThumbnailRenderingTest::failed_movie_stays_visible()
{
    metadatas->clear();
    hide_failed_thumbnails = true;
    dir_t* node = child_named(&root, "CLIP.MOV");
    const int total = total_file_count;
    QCOMPARE(VFile("tidewhistle:/CLIP.MOV").thumbnailize(), 0);
    // A failed movie is not hidden: it stays ticked with check state 2 and stays in the total,
    // while its cache type is RenderFailed.
    QCOMPARE(int(node->hidden), 0);
    QCOMPARE(node->check_state.load(), 2);
    QCOMPARE(total_file_count.load(), total);
    QCOMPARE(metadatas->thumbtype(node), RenderFailed);
}

void ThumbnailRenderingTest::failed_picture_counts_data()
{
    QTest::addColumn<QString>("subject");   // "tree path" (a walk) or "queued copy"
    QTest::addColumn<QString>("before");    // "ticked", "unticked" or "hidden"
    QTest::addColumn<QString>("meanwhile"); // what happened to the tree after the copy
    QTest::addColumn<bool>("tree_hidden");  // the file's tree node (if any) ends hidden
    QTest::addColumn<int>("total_drop");
    QTest::addColumn<int>("checked_drop");
    // The drops are what the counts fall by: 1 from the total, and 1 from the ticked count unless
    // the file was unticked; none if it was hidden before.
    QTest::newRow("walk of the folder") << "tree path" << "ticked" << "nothing" << true << 1 << 1;
    QTest::newRow("queued copy") << "queued copy" << "ticked" << "nothing" << true << 1 << 1;
    QTest::newRow("queued copy of an unticked file") << "queued copy" << "unticked" << "nothing" << true << 1 << 0;
    QTest::newRow("queued copy of a file hidden before") << "queued copy" << "hidden" << "nothing" << true << 0 << 0;
    // Dropping the other folder, added after FOLDER, must leave the copy's way back to its node
    // intact.
    QTest::newRow("another folder dropped meanwhile")
        << "queued copy" << "ticked" << "other folder dropped" << true << 1 << 1;
    // The copy's folder has been freed: it is never read, and the counts,
    // which are the tree's, stay.
    QTest::newRow("its folder dropped meanwhile") << "queued copy" << "ticked" << "folder dropped" << false << 0 << 0;
    // Another file now holds the copy's place: it stays as it is.
    QTest::newRow("its folder filled again meanwhile")
        << "queued copy" << "ticked" << "folder filled again" << false << 0 << 0;
}

void ThumbnailRenderingTest::failed_picture_counts()
{
    QFETCH(QString, subject);
    QFETCH(QString, before);
    QFETCH(QString, meanwhile);
    QFETCH(bool, tree_hidden);
    QFETCH(int, total_drop);
    QFETCH(int, checked_drop);
    metadatas->clear();
    hide_failed_thumbnails = true;
    direntry_t folder_entry{};
    // A blank-padded 8.3 directory name; the two folders differ by long name, empty for FOLDER and
    // "Other" for the second.
    std::memcpy(folder_entry.name, "FOLDER     ", 11);
    folder_entry.attr = ATTR_DIRECTORY;
    const std::size_t kept = root.child_count();
    // Two folders are appended to the root, each holding a copy of an existing file; they are
    // removed at the end.
    dir_t* folder = root.add_entry(lfn_t(folder_entry, std::string()), 0);
    dir_t* other = root.add_entry(lfn_t(folder_entry, "Other"), 0);
    dir_t* bad = folder->add_entry(*child_named(&root, "BAD.JPG"), 0);
    other->add_entry(*child_named(&root, "NOISE.JPG"), 0);
    // The file is unticked or hidden before the copy is taken, so the copy carries that state.
    if (before == QLatin1String("unticked"))
        QVERIFY(set_node_checked(bad, false));
    else if (before == QLatin1String("hidden"))
        hide_failed_node(bad);
    // The queued copy is taken before the tree changes below.
    const dir_t queued(*bad);

    dir_t* now_in_place = bad;
    if (meanwhile == QLatin1String("other folder dropped")) {
        // Other was added last, so one removal drops it and two drop FOLDER as well; clearing
        // FOLDER and adding CUT.JPG puts another file in the place the copy points to.
        root.remove_last_child();
    } else if (meanwhile == QLatin1String("folder dropped")) {
        root.remove_last_child();
        root.remove_last_child();
        now_in_place = nullptr;
    } else if (meanwhile == QLatin1String("folder filled again")) {
        folder->clear_children();
        now_in_place = folder->add_entry(*child_named(&root, "CUT.JPG"), 0);
    }

    const int total = total_file_count;
    const int checked = checked_file_count;
    const int hidden = hidden_file_count;
    // The tree path case renders through the node's tidewhistle path; the other cases render the
    // copy.
    if (subject == QLatin1String("tree path")) {
        QCOMPARE(VFile(tw_path_of(bad)).thumbnailize(), 0);
    } else {
        VFile file(queued);
        QCOMPARE(file.thumbnailize(), 0);
    }
    // Whatever happened to the tree, the copy's key is recorded as failed.
    QCOMPARE(metadatas->thumbtype(&queued), RenderFailed);
    QCOMPARE(total_file_count.load(), total - total_drop);
    QCOMPARE(checked_file_count.load(), checked - checked_drop);
    // What leaves the total is counted hidden: the files found stay whole.
    QCOMPARE(hidden_file_count.load(), hidden + total_drop);
    // Only a node still in the tree is checked: the file moved into the place must stay visible,
    // while the original must end hidden and unticked.
    if (now_in_place) {
        QCOMPARE(int(now_in_place->hidden), tree_hidden ? 1 : 0);
        if (tree_hidden)
            QCOMPARE(now_in_place->check_state.load(), 0);
    }
    // Removes the added folders that remain, so later tests see the card's own tree.
    while (root.child_count() > kept)
        root.remove_last_child();
}

QTEST_MAIN(ThumbnailRenderingTest)
#include "test_thumbnail_rendering.moc"
