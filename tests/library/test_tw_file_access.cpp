// Recovered files of a card image built by mtools read through Qt's own
// classes on "tidewhistle:" names: QFile, QFileInfo, QDir, QImageReader and
// QFile::copy. None of them may end the program or hand out bytes that are
// not the card's.

#include "recovered_card_fixture.h"

#include "engine/output/read_size_cap.h"
#include "engine/core/shared_state.h"
#include "library/tw_file_engine.h"
#include "library/vfile.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include "test_support.h"

using test_support::random_bytes;
using test_support::read_all;

using recovered_card::child_named;

class TwFileAccessTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void reads_whole_files_data();
    void reads_whole_files();
    void seeks_and_reads_data();
    void seeks_and_reads();
    void engine_zero_fills_the_callers_buffer();
    void file_info_of_card_entries();
    void lists_folders();
    void image_reader_on_a_scheme_name();
    void copies_to_a_real_folder();
    void copy_never_replaces_an_existing_file();
    void short_chain_opens_zero_filled_and_copy_fails_cleanly();
    void oversized_entry_is_not_allocated();
    void size_caps_data();
    void size_caps();

private:
    // Builds the card image that initTestCase opens as a volume. Every test here shares that
    // volume and the tree under root.
    test_support::CardImageBuilder card;
    std::unique_ptr<recovered_card::ErrorSink> sink;
    std::unique_ptr<recovered_card::Volume> volume;
    // Receives the copies made by the copy tests.
    QTemporaryDir out;
};

void TwFileAccessTest::initTestCase()
{
    // Installed before any "tidewhistle:" name is used, so that Qt's file classes route those
    // names to this engine.
    install_tw_file_engine();
    // B.JPG is deleted before FRAG.MOV is added, which frees clusters ahead of GAP.BIN for the
    // later file. The data rows treat FRAG.MOV as the fragmented chain.
    card.set_size(8 << 20).set_fat(16).set_sectors_per_cluster(1)
        .add_file("A.JPG", random_bytes(1500, 2))
        .add_file("B.JPG", random_bytes(700, 3))
        .add_file("GAP.BIN", random_bytes(600, 4))
        .delete_file("B.JPG")
        .add_file("FRAG.MOV", random_bytes(5000, 5))
        .add_file("EMPTY.TXT", QByteArray())
        .add_jpeg("DCIM/100TEST/IMG_0001.JPG", QSize(640, 480), 1)
        .add_file("DCIM/100TEST/NOTES.TXT", "hello");
    sink = std::make_unique<recovered_card::ErrorSink>();
    volume = std::make_unique<recovered_card::Volume>();
    // open returns an error message, and an empty message means success.
    const QString error = volume->open(card);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Finding FRAG.MOV under root shows the recovered tree was loaded.
    QVERIFY(child_named(&root, "FRAG.MOV"));
    QVERIFY(out.isValid());
}

void TwFileAccessTest::cleanupTestCase()
{
    volume.reset();
    sink.reset();
}

void TwFileAccessTest::reads_whole_files_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("card_path");
    QTest::newRow("small") << "tidewhistle:/A.JPG" << "A.JPG";
    QTest::newRow("fragmented chain") << "tidewhistle:/FRAG.MOV" << "FRAG.MOV";
    QTest::newRow("empty") << "tidewhistle:/EMPTY.TXT" << "EMPTY.TXT";
    QTest::newRow("in a folder") << "tidewhistle:/DCIM/100TEST/IMG_0001.JPG" << "DCIM/100TEST/IMG_0001.JPG";
    // Repeated slashes must resolve to the same entry as the plain path.
    QTest::newRow("doubled slashes") << "tidewhistle://DCIM//100TEST/NOTES.TXT" << "DCIM/100TEST/NOTES.TXT";
}

void TwFileAccessTest::reads_whole_files()
{
    QFETCH(QString, path);
    QFETCH(QString, card_path);
    const QByteArray expected = card.contents(card_path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.size(), qint64(expected.size()));
    QCOMPARE(file.readAll(), expected);
    QVERIFY(file.atEnd());
    file.close();
    // read_all opens the name again, so a fresh handle must give the same bytes.
    QCOMPARE(read_all(path), expected);
}

void TwFileAccessTest::seeks_and_reads_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("length");
    QTest::addColumn<bool>("seeks");
    QTest::addColumn<qint64>("got");
    // FRAG.MOV holds 5000 bytes. Reading 100 at 4970 gives 5000 - 4970 = 30, and seeking to
    // exactly 5000 succeeds but reads 0. Seeks to 5001, to -1 and to 2^32 are refused.
    QTest::newRow("start") << 0ll << 100ll << true << 100ll;
    QTest::newRow("middle") << 1000ll << 300ll << true << 300ll;
    QTest::newRow("30 left") << 4970ll << 100ll << true << 30ll;
    QTest::newRow("at the end") << 5000ll << 100ll << true << 0ll;
    QTest::newRow("past the end") << 5001ll << 10ll << false << 0ll;
    QTest::newRow("negative") << -1ll << 10ll << false << 0ll;
    QTest::newRow("beyond 4 GB") << (1ll << 32) << 10ll << false << 0ll;
}

void TwFileAccessTest::seeks_and_reads()
{
    QFETCH(qint64, offset);
    QFETCH(qint64, length);
    QFETCH(bool, seeks);
    QFETCH(qint64, got);
    const QByteArray expected = card.contents("FRAG.MOV");
    QFile file("tidewhistle:/FRAG.MOV");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.seek(offset), seeks);
    // A refused seek leaves nothing to read.
    if (!seeks)
        return;
    const QByteArray data = file.read(length);
    QCOMPARE(qint64(data.size()), got);
    QCOMPARE(data, expected.mid(offset, got));
    // The position advances by the bytes actually read. For example, 1000 + 300 gives 1300.
    QCOMPARE(file.pos(), offset + got);
}

void TwFileAccessTest::engine_zero_fills_the_callers_buffer()
{
    // Qt reads through the engine into its own buffer; what reaches us must
    // be the file's bytes and nothing after them.
    QFile file("tidewhistle:/FRAG.MOV");
    // Unbuffered lets the read go straight into buffer, which exposes what the engine writes past
    // the file's end.
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QVERIFY(file.seek(4970));
    // Filled with 0x55 so that bytes the engine leaves alone differ from zeros.
    QByteArray buffer(100, '\x55');
    QCOMPARE(file.read(buffer.data(), 100), qint64(30));
    QCOMPARE(buffer.left(30), card.contents("FRAG.MOV").mid(4970));
    // The 70 bytes past the data must be zero, so the engine clears the whole requested span.
    QCOMPARE(buffer.mid(30), QByteArray(70, '\0'));
    QVERIFY(file.seek(5000));
    buffer.fill('\x55');
    // At the end, read returns 0 and still zeroes all 100 bytes.
    QCOMPARE(file.read(buffer.data(), 100), qint64(0));
    QCOMPARE(buffer, QByteArray(100, '\0'));
}

void TwFileAccessTest::file_info_of_card_entries()
{
    QFileInfo info("tidewhistle:/DCIM/100TEST/NOTES.TXT");
    QVERIFY(info.exists());
    QVERIFY(info.isFile());
    QCOMPARE(info.size(), qint64(5));
    // mtools stamps the entries with the time of writing.
    const dir_t* node = resolve_tw_name(info.filePath()).get();
    QVERIFY(node);
    QCOMPARE(info.lastModified(), fat_date_time(node->mdate(), node->mtime()));
    QVERIFY(info.lastModified().isValid());
    // The image is built when the test starts, so its stamps fall within a day of now.
    QVERIFY(qAbs(info.lastModified().secsTo(QDateTime::currentDateTime())) < 24 * 3600);
    QCOMPARE(info.canonicalFilePath(), QStringLiteral("tidewhistle:/DCIM/100TEST/NOTES.TXT"));
    // The engine reports no owner for card entries.
    QVERIFY(info.owner().isEmpty());
    QVERIFY(QFileInfo("tidewhistle:/DCIM").isDir());
    QVERIFY(!QFileInfo("tidewhistle:/B.JPG").exists()); // deleted, not in the tree
}

void TwFileAccessTest::lists_folders()
{
    // Only files, sorted by name, so the folder's two files come back in order.
    QCOMPARE(QDir("tidewhistle:/DCIM/100TEST").entryList(QDir::Files, QDir::Name),
             QStringList({"IMG_0001.JPG", "NOTES.TXT"}));
    QVERIFY(QDir("tidewhistle:/").entryList(QDir::Dirs | QDir::NoDotAndDotDot).contains("DCIM"));
}

void TwFileAccessTest::image_reader_on_a_scheme_name()
{
    QImageReader reader("tidewhistle:/DCIM/100TEST/IMG_0001.JPG");
    // The size comes from the JPEG header, before any decoding.
    QCOMPARE(reader.size(), QSize(640, 480));
    // Scaling 640x480 to 160x120 is a quarter on each side.
    reader.setScaledSize(QSize(160, 120));
    const QImage image = reader.read();
    QCOMPARE(image.size(), QSize(160, 120));
    QImageReader not_a_picture("tidewhistle:/DCIM/100TEST/NOTES.TXT");
    // Text that is not an image and a name with no entry must each give a null image rather than
    // an abort.
    QVERIFY(not_a_picture.read().isNull());
    QImageReader nothing("tidewhistle:/NOPE.JPG");
    QVERIFY(nothing.read().isNull());
}

void TwFileAccessTest::copies_to_a_real_folder()
{
    const QString target = out.filePath("copy-FRAG.MOV");
    QFile file("tidewhistle:/FRAG.MOV");
    QVERIFY(file.copy(target));
    QCOMPARE(read_all(target), card.contents("FRAG.MOV"));
    // An ordinary new file: 0666 less the umask, never every bit.
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
    // umask can only be read by setting it, so it is set to 0 and restored. A mask of 022, for
    // example, expects 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QCOMPARE(st.st_mode & 07777, mode_t(0666 & ~mask));
    QVERIFY(QFile("tidewhistle:/EMPTY.TXT").copy(out.filePath("copy-EMPTY.TXT")));
    QCOMPARE(QFileInfo(out.filePath("copy-EMPTY.TXT")).size(), qint64(0));
    // No temporary file stays behind.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).filter(".part").size(), 0);
}

void TwFileAccessTest::copy_never_replaces_an_existing_file()
{
    const QString target = out.filePath("taken.JPG");
    QFile existing(target);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    // The copy onto an existing file fails, and its content "mine" stays.
    QVERIFY(!QFile("tidewhistle:/A.JPG").copy(target));
    QCOMPARE(read_all(target), QByteArray("mine"));
    // A link in its place is neither followed nor replaced.
    const QString victim = out.filePath("victim");
    // victim is a copy of taken.JPG and so holds "mine".
    QVERIFY(QFile(target).copy(victim));
    const QString link = out.filePath("link.JPG");
    // link.JPG is a symbolic link to victim, and the copy must not write through it.
    QVERIFY(QFile::link(victim, link));
    QVERIFY(!QFile("tidewhistle:/A.JPG").copy(link));
    QCOMPARE(read_all(victim), QByteArray("mine"));
}

void TwFileAccessTest::short_chain_opens_zero_filled_and_copy_fails_cleanly()
{
    // A damaged entry claiming more than its chain holds.
    dir_t* node = child_named(&root, "A.JPG");
    QVERIFY(node);
    // The real size is kept because the tree is shared by later tests, and it is put back at the
    // end.
    const std::uint32_t real = node->size();
    node->set_size(40000);
    QFile file("tidewhistle:/A.JPG");
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QCOMPARE(data.size(), 40000);
    QVERIFY(data.startsWith(card.contents("A.JPG")));
    // Past the chain's end: zeros, never leftovers of memory.
    const qint64 chain_bytes = ((real + cluster_size - 1) / cluster_size) * cluster_size;
    QCOMPARE(data.mid(chain_bytes), QByteArray(40000 - chain_bytes, '\0'));
    file.close();

    // The engine's own copy stops at the chain's end and leaves nothing;
    // QFile::copy then copies what reading gives, zeros included.
    sink->messages.clear();
    const QString target = out.filePath("short-A.JPG");
    QVERIFY(file.copy(target));
    QCOMPARE(read_all(target), data);
    // Qt's copy gives it the engine's permissions: those of a new file.
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QCOMPARE(st.st_mode & 07777, mode_t(0666 & ~mask));
    // The engine's own copy reports exactly one error, mentioning "write error", to the sink.
    QVERIFY(sink->messages.size() == 1 && sink->messages.first().contains("write error"));
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).filter(".part").size(), 0);
    node->set_size(real);
}

void TwFileAccessTest::oversized_entry_is_not_allocated()
{
    dir_t* node = child_named(&root, "A.JPG");
    QVERIFY(node);
    const std::uint32_t real = node->size();
    // The open is refused rather than allocating about 4 GB for the claimed size. QFileInfo still
    // shows the size the entry claims.
    node->set_size(0xFFFFFFF0u);
    QFile file("tidewhistle:/A.JPG");
    QVERIFY(!file.open(QIODevice::ReadOnly));
    QCOMPARE(QFileInfo("tidewhistle:/A.JPG").size(), qint64(0xFFFFFFF0u));
    node->set_size(real);
}

void TwFileAccessTest::size_caps_data()
{
    QTest::addColumn<QByteArray>("ext");
    QTest::addColumn<qint64>("cap");
    // Camera raw files and JPEGs outgrow the general limit: pictures may take
    // the largest picture size.
    QTest::newRow("raw") << QByteArray("NEF") << qint64(102400000);
    QTest::newRow("jpeg") << QByteArray("JPG") << qint64(102400000);
    QTest::newRow("tif") << QByteArray("TIF") << qint64(102400000);
    QTest::newRow("movie") << QByteArray("MOV") << qint64(716800000);
    QTest::newRow("other") << QByteArray("BIN") << qint64(21504000);
}

void TwFileAccessTest::size_caps()
{
    QFETCH(QByteArray, ext);
    QFETCH(qint64, cap);
    // Without a volume, the type decides; with one, its data area too.
    const std::uint32_t kept = cluster_size;
    // A cluster_size of 0 stands for no volume, so the cap depends on the extension alone.
    cluster_size = 0;
    QCOMPARE(in_memory_size_cap(ext.constData()), cap);
    cluster_size = kept;
    // With the volume back, the cap is the smaller of the type's limit and (max_cluster - 2) x
    // cluster_size. If that product were below 716800000, it would cap MOV.
    QCOMPARE(in_memory_size_cap(ext.constData()), std::min<qint64>(cap, qint64(max_cluster - 2) * cluster_size));
}

QTEST_GUILESS_MAIN(TwFileAccessTest)
#include "test_tw_file_access.moc"
