// Card image files: the header record, the trailer, the digest, and reading
// such a file (or a plain image) as a drive.

#include "engine/io/card_image.h"
#include "engine/io/device_io.h"
#include "fake_device.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using namespace fake_device;

class CardImageTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void header_layout();
    void source_name_is_cut_at_127();
    void validity_data();
    void validity();
    void header_write_failure_is_told();
    void digest_equals_md5sum();

    void reading_as_a_drive_data();
    void reading_as_a_drive();
    void header_size_disagreeing_with_the_file_is_logged();
    void damaged_header_data();
    void damaged_header();

private:
    // A card image of `card` bytes written the way the backup writes it.
    QString write_image(const QString& name, const QByteArray& card, bool trailer, std::uint8_t version = 1);

    // Holds every file the tests write; the folder goes away with the test object.
    QTemporaryDir dir;
    RecordingSink* sink = nullptr;
    // Descriptors a test opened. Cleanup closes each one, so a check that fails and returns early
    // still leaves none open.
    QList<int> fds;
};

// Each test gets a fresh recording sink and both size globals back at zero, so sizes set by one
// test's reads do not reach the next.
void CardImageTest::init()
{
    QVERIFY(dir.isValid());
    sink = new RecordingSink;
    original_device_size = 0;
    input_size = 0;
}

void CardImageTest::cleanup()
{
    for (int fd : fds)
        wio_close(fd);
    fds.clear();
    delete sink;
}

// The header is written twice. The first pass reserves its bytes ahead of the card and, when
// asked, the trailer. The second pass writes the card's digest and a read error count of 3. The
// finished file holds only header, card and trailer (digest_equals_md5sum checks 183 + card + 7
// bytes), so the second write lands over the first. An empty path tells the caller that some step
// failed.
QString CardImageTest::write_image(const QString& name, const QByteArray& card, bool trailer, std::uint8_t version)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return {};
    // Empty source name; the size is the card's own, without header or trailer.
    cib_t header("", card.size());
    header.version = version;
    if (!header.write(&file))
        return {};
    file.write(card);
    if (trailer && !cib_write_trailer(&file, card.size()))
        return {};
    CardImageDigest digest;
    digest.update(card.constData(), static_cast<size_t>(card.size()));
    digest.finish(header.md5);
    header.read_errors = 3;
    if (!header.write(&file))
        return {};
    return path;
}

// Reads the header byte by byte at fixed offsets: magic at 0 and again at 176, version at 7, a
// 32-bit creation time at 8, the 64-bit image size at 12, the source name from 24, the 16-byte
// digest at 152, the trailer flag at 168 and 7 zeroed bytes at 169.
void CardImageTest::header_layout()
{
    // Taken before construction, so the stored second must fall within five seconds after it.
    const std::int64_t before = std::time(nullptr);
    // 6,400,000,000 does not fit in 32 bits, so the size check at offset 12 shows that all eight
    // bytes are kept.
    const cib_t header("card", 64000000LL * 100);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&header);
    const QByteArray magic("\x3C\x43\x49\x42\x3E\xC1\xB0", 7);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes), 7), magic);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes + 176), 7), magic);
    QCOMPARE(bytes[7], 1);
    std::uint32_t time;
    std::memcpy(&time, bytes + 8, 4);
    QVERIFY(time >= before && time <= before + 5);
    std::int64_t size;
    std::memcpy(&size, bytes + 12, 8);
    QCOMPARE(size, 6400000000LL);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes + 24), 5), QByteArray("card\0", 5));
    QCOMPARE(bytes[168], 1); // a trailer follows
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes + 152), 16), QByteArray(16, '\0'));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes + 169), 7), QByteArray(7, '\0'));
    QVERIFY(header.is_valid());
    // A default-constructed header fails the check, unlike one built from a name and a size.
    QVERIFY(!cib_t().is_valid());
}

void CardImageTest::source_name_is_cut_at_127()
{
    // 200 characters go into a name field of 128 bytes (offsets 24 to 151). 127 are kept and the
    // last byte stays the terminator.
    const std::string source(200, 'n');
    const cib_t header(source.c_str(), 0);
    QCOMPARE(std::strlen(header.source), size_t(127));
    QCOMPARE(header.source[127], '\0');
}

// Each row changes one byte of a freshly built header. Offset 8 lies inside the creation time, 182
// is the last byte of the second magic, and 170 is a reserved byte after the trailer flag. In
// these rows only the magic and version bytes decide validity.
void CardImageTest::validity_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("valid");

    QTest::newRow("untouched") << 8 << 0x55 << true;
    QTest::newRow("version 2") << 7 << 2 << false;
    QTest::newRow("version 0") << 7 << 0 << false;
    QTest::newRow("first magic") << 3 << int('X') << false;
    QTest::newRow("second magic") << 182 << 0 << false;
    QTest::newRow("reserved bytes are not checked") << 170 << 0xFF << true;
}

void CardImageTest::validity()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(bool, valid);
    cib_t header("", 512);
    reinterpret_cast<unsigned char*>(&header)[offset] = static_cast<unsigned char>(value);
    QCOMPARE(header.is_valid(), valid);
}

// The file is created and then reopened read-only, so the header write cannot succeed. It must
// return false and show exactly one message box.
void CardImageTest::header_write_failure_is_told()
{
    QFile file(dir.filePath(QStringLiteral("readonly.cib")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!cib_t("", 0).write(&file));
    QCOMPARE(sink->boxes().size(), 1);
    QVERIFY(sink->boxes().first().startsWith(QStringLiteral("Backup image header write error")));
}

// The card is written as a card image with a trailer. raw_path gets a plain file of the same
// length and seed, and its md5sum must equal the header's digest in the lowercase hex that toHex
// gives. The test is skipped where md5sum is absent.
void CardImageTest::digest_equals_md5sum()
{
    const QString md5sum = QStandardPaths::findExecutable(QStringLiteral("md5sum"));
    if (md5sum.isEmpty())
        QSKIP("md5sum is not installed");
    const QByteArray card = pattern_bytes(0, 300000, 4);
    const QString path = write_image(QStringLiteral("digest.cib"), card, true);
    QVERIFY(!path.isEmpty());
    const QString raw_path = dir.filePath(QStringLiteral("card.bin"));
    QVERIFY(make_image(raw_path, card.size(), 4));

    QProcess process;
    process.start(md5sum, {raw_path});
    QVERIFY(process.waitForFinished());
    const QByteArray expected = process.readAllStandardOutput().left(32);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    cib_t header;
    // The header struct is filled straight from the file's first sizeof header bytes.
    QCOMPARE(file.read(reinterpret_cast<char*>(&header), sizeof header), qint64(sizeof header));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(header.md5), 16).toHex(), expected);
    // Copies: the packed fields may sit on any address.
    const std::int32_t errors = header.read_errors;
    const std::int64_t image_size = header.image_size;
    QCOMPARE(errors, 3);
    QCOMPARE(image_size, std::int64_t(card.size()));
    // 183 header bytes, the card, then 7 trailer bytes: the second header write did not lengthen
    // the file.
    QCOMPARE(file.size(), card.size() + 183 + 7);
}

// Each row writes a card image and may trim its end. It gives the size the drive must report and
// the shift, which is where card offset 0 sits in the file (0 when the file is read as a plain
// image). It also says whether the incomplete-file warning appears.
void CardImageTest::reading_as_a_drive_data()
{
    QTest::addColumn<int>("card_size");
    QTest::addColumn<int>("cut"); // bytes taken off the end of the written file
    QTest::addColumn<bool>("trailer");
    QTest::addColumn<int>("version");
    QTest::addColumn<qlonglong>("size");
    QTest::addColumn<int>("shift");
    QTest::addColumn<bool>("warned");

    QTest::newRow("complete") << 64000 << 0 << true << 1 << 64000LL << 183 << false;
    QTest::newRow("not a whole number of sectors") << 64100 << 0 << true << 1 << 64100LL << 183 << false;
    QTest::newRow("trailer missing") << 64000 << 0 << false << 1 << 64000LL << 183 << true;
    // No trailer and 7 more bytes cut: the drive is the 63,993 card bytes left, against the
    // header's 64,000.
    QTest::newRow("cut 7 more") << 64000 << 7 << false << 1 << 63993LL << 183 << true;
    QTest::newRow("version 2, sizes fitting: a damaged card image") << 64000 << 0 << true << 2 << 64000LL << 183 << false;
    // A file of just the 183-byte header is still taken as a card image (shift 183), and its reads
    // return nothing.
    QTest::newRow("header only") << 0 << 0 << false << 1 << 183LL << 183 << false;
    // 83 bytes remain, fewer than a header, so the file is a plain image of 83 bytes with no
    // shift.
    QTest::newRow("cut inside the header") << 0 << 100 << false << 1 << 83LL << 0 << false;
}

void CardImageTest::reading_as_a_drive()
{
    QFETCH(int, card_size);
    QFETCH(int, cut);
    QFETCH(bool, trailer);
    QFETCH(int, version);
    QFETCH(qlonglong, size);
    QFETCH(int, shift);
    QFETCH(bool, warned);

    const QByteArray card = pattern_bytes(0, card_size, 6);
    const QString path = write_image(QStringLiteral("card.cib"), card, trailer, static_cast<std::uint8_t>(version));
    QVERIFY(!path.isEmpty());
    if (cut > 0) {
        QFile file(path);
        QVERIFY(file.resize(file.size() - cut));
    }
    // The size warning is expected only where the header's card size differs from what the file
    // holds and the file is still read as a card image. Of these rows that is only "cut 7 more"
    // (64,000 against 63,993).
    if (card_size > 0 && card_size != size && shift != 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("header gives")));

    const int fd = wio_open_file(QFile::encodeName(path).constData(), false);
    QVERIFY(fd >= 0);
    fds.append(fd);
    // Whether the file is a card image is decided per descriptor. cib_shift gives the number of
    // file bytes that come before card offset 0.
    QCOMPARE(cib_shift(fd), std::int64_t(shift));
    QCOMPARE(wio_getsize(fd, true, 0), size);
    // Rows with card bytes but no trailer warn that the file is incomplete; the header-only and
    // plain rows do not.
    QCOMPARE(sink->warnings().contains(QStringLiteral("The card image file is incomplete, continuing anyway...")), warned);

    // The reads below run with both size globals set to the drive size just measured.
    original_device_size = size;
    input_size = size;
    QFile whole(path);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray file_bytes = whole.readAll();
    // Only the header-only row gets here. A read at offset 0 returns 0 bytes and zeroes the
    // buffer, replacing the 0x5A fill.
    if (card_size == 0 && shift != 0) {
        // Nothing of a card is there: reads end cleanly.
        QByteArray buffer(512, '\x5A');
        QCOMPARE(wio_read(fd, 0, buffer.data(), 512), 0LL);
        QCOMPARE(buffer, QByteArray(512, '\0'));
        return;
    }
    // Card offsets read the file shifted; the last partial sector included.
    for (qlonglong offset : {0LL, 4096LL, size - 700, size - 100}) {
        if (offset < 0 || offset >= size)
            continue;
        const std::uint32_t length = static_cast<std::uint32_t>(std::min<std::int64_t>(512, size - offset));
        QByteArray buffer(static_cast<int>(length), '\x5A');
        QCOMPARE(wio_read(fd, offset, buffer.data(), length), std::int64_t(length));
        // Card offset N is file byte shift + N.
        QCOMPARE(buffer, file_bytes.mid(shift + offset, length));
    }
    QByteArray past(512, '\x5A');
    // A read that starts exactly at the drive's end returns no bytes.
    QCOMPARE(wio_read(fd, size, past.data(), 512), 0LL);
    QVERIFY(sink->errors().isEmpty());
}

// The header is rewritten to claim 64,000,000 card bytes while the file holds 8,192 (plus its
// trailer). The drive takes its size from the file and logs both numbers.
void CardImageTest::header_size_disagreeing_with_the_file_is_logged()
{
    const QByteArray card = pattern_bytes(0, 8192, 7);
    const QString path = write_image(QStringLiteral("odd.cib"), card, true);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    cib_t header;
    // The header is read back first so that only its size field changes.
    QCOMPARE(file.read(reinterpret_cast<char*>(&header), sizeof header), qint64(sizeof header));
    header.image_size = 64000000;
    QVERIFY(header.write(&file));
    file.close();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("header gives 64000000 image bytes, the file holds 8192")));
    const int fd = wio_open_file(QFile::encodeName(path).constData(), false);
    fds.append(fd);
    QCOMPARE(wio_getsize(fd, true, 0), 8192LL);
}

// Each row sets one header byte and may overwrite the 64-bit size at offset 12. Offsets 176 and
// 180 lie in the second magic and 7 is the version; offset 2 is in the first magic, and damage
// there alone makes the file plain. A damaged header is still taken when its size fits: 64,007 is
// the card plus the 7 trailer bytes. 64,001 and 1 fit nothing, so those files are plain images.
void CardImageTest::damaged_header_data()
{
    QTest::addColumn<int>("offset"); // a header byte set to `value`
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("trailer");
    QTest::addColumn<qlonglong>("size_field"); // -1: as written
    QTest::addColumn<bool>("card_image");

    QTest::newRow("second magic") << 180 << 0 << true << -1LL << true;
    QTest::newRow("version 2") << 7 << 2 << true << -1LL << true;
    QTest::newRow("version 0, no trailer") << 7 << 0 << false << -1LL << true;
    QTest::newRow("second magic, size without the trailer") << 176 << 0x20 << true << 64007LL << true;
    QTest::newRow("second magic, size off") << 180 << 0 << true << 64001LL << false;
    QTest::newRow("version 2, size off") << 7 << 2 << true << 1LL << false;
    QTest::newRow("first magic") << 2 << int('X') << true << -1LL << false;
}

// A header with one damaged byte whose first magic and image size still fit
// the file is a card image (with a warning), not a plain image shifted by a
// header's length.
void CardImageTest::damaged_header()
{
    QFETCH(int, offset);
    QFETCH(int, value);
    QFETCH(bool, trailer);
    QFETCH(qlonglong, size_field);
    QFETCH(bool, card_image);

    const QByteArray card = pattern_bytes(0, 64000, 8);
    const QString path = write_image(QStringLiteral("damaged.cib"), card, trailer);
    QVERIFY(!path.isEmpty());
    {
        // The header bytes are edited in place. The block closes the file before wio_open_file
        // reads it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray header = file.read(CIB_HEADER_SIZE);
        header[offset] = static_cast<char>(value);
        if (size_field >= 0) {
            const std::int64_t field = size_field;
            std::memcpy(header.data() + 12, &field, 8);
        }
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(header), qint64(CIB_HEADER_SIZE));
    }
    // A size written into the header gives the size warning only when the file is still read as a
    // card image.
    if (card_image && size_field >= 0)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("header gives")));
    const int fd = wio_open_file(QFile::encodeName(path).constData(), false);
    QVERIFY(fd >= 0);
    fds.append(fd);
    const qint64 file_size = QFileInfo(path).size();
    const QString warning = QStringLiteral("The card image header is damaged, reading it as a card image anyway...");
    // Read as a plain image: no shift, the whole file as the drive, and no damaged-header warning.
    if (!card_image) {
        QCOMPARE(cib_shift(fd), std::int64_t(0));
        QCOMPARE(wio_getsize(fd, true, 0), file_size);
        QVERIFY(!sink->warnings().contains(warning));
        return;
    }
    QCOMPARE(cib_shift(fd), CIB_HEADER_SIZE);
    const std::int64_t size = wio_getsize(fd, true, 0);
    // File size less 183 header bytes and, when written, 7 trailer bytes. That is 64,000 in every
    // card-image row, whatever the size field says.
    QCOMPARE(size, file_size - CIB_HEADER_SIZE - (trailer ? CIB_TRAILER_SIZE : 0));
    QVERIFY(sink->warnings().contains(warning));
    original_device_size = size;
    input_size = size;
    QByteArray buffer(4096, '\0');
    QCOMPARE(wio_read(fd, 0, buffer.data(), 4096), 4096LL);
    // The first 4096 card bytes come back from just after the header.
    QCOMPARE(buffer, card.left(4096));
}

QTEST_GUILESS_MAIN(CardImageTest)
#include "test_card_image.moc"
