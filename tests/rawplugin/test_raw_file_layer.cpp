// The decoder's in-memory file layer: buffer seeks and reads, the stdio
// replacements and the standard streams.

#include "rawplugin/dcraw_buffer.h"
#include "rawplugin/dcraw_file_system.h"
#include "rawplugin/dcraw_iodevice.h"
#include "rawplugin/dcraw_std.h"

#include <QBuffer>
#include <QtTest>

#include <climits>
#include <cstring>

namespace {

// A file that refuses to open.
class ClosedFile : public DCRAWFileInterface
{
public:
    // open() always returns false, so _fopen must return null for a name that maps to this file.
    bool open() override { return false; }
};

// Reads at most `left` bytes in all, then fails.
class ShortFile : public DCRAWFileInterface
{
public:
    // left is the number of bytes the file will still hand out over all later reads.
    explicit ShortFile(qint64 left) : left(left) {}
    // Fills the caller's buffer with 0x5A, so a test can tell the bytes that came from the file
    // from the bytes _fread zero-fills itself.
    qint64 read(void* buffer, qint64 n) override
    {
        // Once the budget is spent it reports failure (-1), not end of file (0).
        if (left <= 0)
            return -1;
        // count is the smaller of the request and the budget: with left 61 and n 100, 61 bytes are
        // written and left drops to 0.
        const qint64 count = n < left ? n : left;
        std::memset(buffer, 0x5A, size_t(count));
        left -= count;
        return count;
    }
    // Public so a test can check that a refused _fread never reached the file.
    qint64 left;
};

} // namespace

class TestRawFileLayer : public QObject
{
    Q_OBJECT

private slots:
    void buffer_seek_data();
    void buffer_seek();
    void buffer_read_and_eof();
    void buffer_write_owns_a_copy();
    void buffer_close_empties();

    void fopen_maps_names_data();
    void fopen_maps_names();
    void fopen_of_a_file_that_cannot_open();
    void fread_counts_items_and_zero_fills_data();
    void fread_counts_items_and_zero_fills();
    void fread_refuses_an_overflowing_size();
    void fgets_stops_at_line_end_nul_and_bound();
    void fgets_at_end_of_file_gives_null();
    void fprintf_is_bounded();
    void getc_putc_seek_tell();
    void fileno_and_tmpfile();
    void standard_stream_collects_only_while_enabled();

    void iodevice_forwards_and_leaves_device_open();
};

// Each row builds a buffer of size bytes, seeks first to start, then applies offset with whence.
// It expects accepted and the position afterwards. A refused seek leaves the position where it
// was. The rows show a position must land in 0..size-1, except FromEnd with offset 0, which may
// land on size. For size 10 at 5, FromCurrent -5 reaches 0, while +5 would reach 10 and is
// refused. Extreme offsets (LLONG_MIN, LLONG_MAX) are refused, not wrapped.
void TestRawFileLayer::buffer_seek_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("whence");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("position");

    // Ints rather than the enum, because one row passes 7, a value matched by none of the three
    // names.
    const int set = DCRAWFileInterface::FromStart, cur = DCRAWFileInterface::FromCurrent,
              end = DCRAWFileInterface::FromEnd;
    QTest::newRow("start 0") << qint64(10) << qint64(5) << set << qint64(0) << true << qint64(0);
    QTest::newRow("start last byte") << qint64(10) << qint64(0) << set << qint64(9) << true << qint64(9);
    QTest::newRow("start at end refused") << qint64(10) << qint64(5) << set << qint64(10) << false << qint64(5);
    QTest::newRow("start negative") << qint64(10) << qint64(5) << set << qint64(-1) << false << qint64(5);
    QTest::newRow("start huge") << qint64(10) << qint64(5) << set << qint64(LLONG_MAX) << false << qint64(5);
    QTest::newRow("current back to start") << qint64(10) << qint64(5) << cur << qint64(-5) << true << qint64(0);
    QTest::newRow("current before start") << qint64(10) << qint64(5) << cur << qint64(-6) << false << qint64(5);
    QTest::newRow("current to last byte") << qint64(10) << qint64(5) << cur << qint64(4) << true << qint64(9);
    QTest::newRow("current to end refused") << qint64(10) << qint64(5) << cur << qint64(5) << false << qint64(5);
    QTest::newRow("current most negative") << qint64(10) << qint64(5) << cur << qint64(LLONG_MIN) << false << qint64(5);
    QTest::newRow("current huge") << qint64(10) << qint64(5) << cur << qint64(LLONG_MAX) << false << qint64(5);
    QTest::newRow("end 0") << qint64(10) << qint64(2) << end << qint64(0) << true << qint64(10);
    QTest::newRow("end back to second byte") << qint64(10) << qint64(2) << end << qint64(-9) << true << qint64(1);
    QTest::newRow("end back to start refused") << qint64(10) << qint64(2) << end << qint64(-10) << false << qint64(2);
    QTest::newRow("end forwards") << qint64(10) << qint64(2) << end << qint64(1) << false << qint64(2);
    QTest::newRow("end most negative") << qint64(10) << qint64(2) << end << qint64(LLONG_MIN) << false << qint64(2);
    QTest::newRow("unknown whence") << qint64(10) << qint64(2) << 7 << qint64(0) << false << qint64(2);
    // In an empty buffer FromStart 0 is refused, because 0 is not below size 0, but FromEnd 0 is
    // accepted and stays at 0.
    QTest::newRow("empty: start 0") << qint64(0) << qint64(0) << set << qint64(0) << false << qint64(0);
    QTest::newRow("empty: end 0") << qint64(0) << qint64(0) << end << qint64(0) << true << qint64(0);
}

void TestRawFileLayer::buffer_seek()
{
    QFETCH(qint64, size);
    QFETCH(qint64, start);
    QFETCH(int, whence);
    QFETCH(qint64, offset);
    QFETCH(bool, accepted);
    QFETCH(qint64, position);

    const QByteArray data(int(size), 'x');
    // The empty row passes a null pointer together with size 0.
    DCRAWBuffer buffer(size ? data.constData() : nullptr, size);
    // Only seeks first when start is non-zero, because the empty buffer refuses FromStart 0.
    if (start)
        QVERIFY(buffer.seek(start, DCRAWFileInterface::FromStart));
    QCOMPARE(buffer.seek(offset, whence), accepted);
    // tell() is checked for refused seeks as well, which proves they leave the position alone.
    QCOMPARE(buffer.tell(), position);
}

// read() returns the count of bytes it copied, so the second read gets only the 6 that are left.
// eof() turns true only once the end is reached, a read at the end returns 0, and a negative count
// returns -1.
void TestRawFileLayer::buffer_read_and_eof()
{
    const QByteArray data("0123456789");
    DCRAWBuffer buffer(data.constData(), data.size());
    char out[8] = {};
    QCOMPARE(buffer.read(out, 4), qint64(4));
    QCOMPARE(QByteArray(out, 4), QByteArray("0123"));
    QVERIFY(!buffer.eof());
    QCOMPARE(buffer.read(out, 8), qint64(6));
    QCOMPARE(QByteArray(out, 6), QByteArray("456789"));
    QVERIFY(buffer.eof());
    QCOMPARE(buffer.read(out, 8), qint64(0));
    QCOMPARE(buffer.read(out, -1), qint64(-1));
}

// The buffer is built over the caller's bytes, but write() switches it to its own copy of the
// written data. The original stays unchanged, the length becomes the count written and the
// position ends up at that length, so eof() holds.
void TestRawFileLayer::buffer_write_owns_a_copy()
{
    QByteArray original("abcdef");
    DCRAWBuffer buffer(original.constData(), original.size());
    const char written[] = "xyz";
    QCOMPARE(buffer.write(written, 3), qint64(3));
    QCOMPARE(original, QByteArray("abcdef"));
    QCOMPARE(buffer.length(), qint64(3));
    QCOMPARE(buffer.tell(), qint64(3));
    QVERIFY(buffer.eof());
    QVERIFY(buffer.data() != reinterpret_cast<const unsigned char*>(original.constData()));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer.data()), 3), QByteArray("xyz"));
    // A second write replaces the first.
    QCOMPARE(buffer.write("12345", 5), qint64(5));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(buffer.data()), 5), QByteArray("12345"));
}

// close() drops the contents, so afterwards the length is 0 and a read reports end of file (0),
// not failure.
void TestRawFileLayer::buffer_close_empties()
{
    DCRAWBuffer buffer;
    QCOMPARE(buffer.write("data", 4), qint64(4));
    buffer.close();
    QCOMPARE(buffer.length(), qint64(0));
    QVERIFY(buffer.eof());
    char c;
    QCOMPARE(buffer.read(&c, 1), qint64(0));
}

// The rows check the name rules. "_INPUT_FILE" maps to the input file only in mode "rb". The names
// ending .ppm, .pgm, .pam, .thumb.jpg and .thumb.ppm map to the output file only in mode "wb".
// Every other name, including .tiff, a relative path, an absolute path and the empty name, gives
// null.
void TestRawFileLayer::fopen_maps_names_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<QString>("expected");

    QTest::newRow("input") << QByteArray("_INPUT_FILE") << QByteArray("rb") << "input";
    QTest::newRow("input for writing") << QByteArray("_INPUT_FILE") << QByteArray("wb") << "none";
    QTest::newRow("input in text mode") << QByteArray("_INPUT_FILE") << QByteArray("r") << "none";
    QTest::newRow("ppm") << QByteArray("_INPUT_FILE.ppm") << QByteArray("wb") << "output";
    QTest::newRow("pgm") << QByteArray("_INPUT_FILE.pgm") << QByteArray("wb") << "output";
    QTest::newRow("pam") << QByteArray("_INPUT_FILE.pam") << QByteArray("wb") << "output";
    QTest::newRow("tiff") << QByteArray("_INPUT_FILE.tiff") << QByteArray("wb") << "none";
    QTest::newRow("thumbnail jpeg") << QByteArray("_INPUT_FILE.thumb.jpg") << QByteArray("wb") << "output";
    QTest::newRow("thumbnail ppm") << QByteArray("_INPUT_FILE.thumb.ppm") << QByteArray("wb") << "output";
    QTest::newRow("thumbnail for reading") << QByteArray("_INPUT_FILE.thumb.jpg") << QByteArray("rb") << "none";
    QTest::newRow("bad pixels") << QByteArray("../x.badpixels") << QByteArray("r") << "none";
    QTest::newRow("real file") << QByteArray("/etc/passwd") << QByteArray("rb") << "none";
    QTest::newRow("empty name") << QByteArray("") << QByteArray("rb") << "none";
}

void TestRawFileLayer::fopen_maps_names()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, mode);
    QFETCH(QString, expected);

    DCRAWFileSystem files;
    DCRAWBuffer input, output;
    files.input = &input;
    files.output = &output;
    // _fopen hands back the very objects stored in input and output, so the result is compared by
    // pointer.
    DCRAWFileInterface* file = files._fopen(name.constData(), mode.constData());
    DCRAWFileInterface* wanted = expected == QLatin1String("input") ? &input
                                 : expected == QLatin1String("output") ? &output
                                                                       : nullptr;
    QCOMPARE(file, wanted);
}

// A name that matches still gives null when open() fails. A null name gives null without a crash.
void TestRawFileLayer::fopen_of_a_file_that_cannot_open()
{
    DCRAWFileSystem files;
    ClosedFile closed;
    files.input = &closed;
    QCOMPARE(files._fopen("_INPUT_FILE", "rb"), nullptr);
    QCOMPARE(files._fopen(nullptr, "rb"), nullptr);
}

// Columns: item size, item count, bytes the file will give (-1 for a failing file), whole items
// _fread should report, and bytes that should hold file data. Take "words, partial last item": 61
// bytes in 4-byte items are 15 whole items, yet the 61st byte is still copied. The rest is
// zero-filled.
void TestRawFileLayer::fread_counts_items_and_zero_fills_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("bytes");

    QTest::newRow("bytes, short") << 1 << 100 << 60 << 60 << 60;
    QTest::newRow("words, short") << 4 << 25 << 60 << 15 << 60;
    QTest::newRow("words, partial last item") << 4 << 25 << 61 << 15 << 61;
    QTest::newRow("shorts, complete") << 2 << 50 << 100 << 50 << 100;
    QTest::newRow("nothing left") << 2 << 50 << 0 << 0 << 0;
    QTest::newRow("failing file") << 1 << 100 << -1 << 0 << 0;
}

void TestRawFileLayer::fread_counts_items_and_zero_fills()
{
    QFETCH(int, size);
    QFETCH(int, count);
    QFETCH(int, available);
    QFETCH(int, items);
    QFETCH(int, bytes);

    DCRAWFileSystem files;
    // A negative available becomes a budget of 0, so the first read() returns -1.
    ShortFile file(available < 0 ? 0 : available);
    // The buffer is prefilled with 0x77 so the test shows that bytes past the data are overwritten
    // with zeros rather than left as they were.
    QByteArray buffer(size * count, char(0x77));
    QCOMPARE(int(files._fread(buffer.data(), size_t(size), size_t(count), &file)), items);
    QCOMPARE(buffer.left(bytes), QByteArray(bytes, char(0x5A)));
    QCOMPARE(buffer.mid(bytes), QByteArray(size * count - bytes, '\0'));
}

// SIZE_MAX / 2 times 4 does not fit in size_t, so _fread returns 0 before calling read(), which
// the untouched budget of 100 proves. An item size of 0 also gives 0.
void TestRawFileLayer::fread_refuses_an_overflowing_size()
{
    DCRAWFileSystem files;
    ShortFile file(100);
    char buffer[16];
    QCOMPARE(files._fread(buffer, SIZE_MAX / 2, 4, &file), size_t(0));
    QCOMPARE(file.left, qint64(100));
    QCOMPARE(files._fread(buffer, 0, 4, &file), size_t(0));
}

void TestRawFileLayer::fgets_stops_at_line_end_nul_and_bound()
{
    // The data is "first line\n" (bytes 0-10), "second" (11-16), a NUL at 17, then "third".
    const QByteArray data("first line\nsecond\0third", 23);
    DCRAWBuffer buffer(data.constData(), data.size());
    DCRAWFileSystem files;
    char line[64];
    QCOMPARE(files._fgets(line, sizeof line, &buffer), line);
    QCOMPARE(QByteArray(line), QByteArray("first line\n"));
    QCOMPARE(files._fgets(line, sizeof line, &buffer), line);
    QCOMPARE(QByteArray(line), QByteArray("second"));
    // Position 18 shows the NUL that ended the second line was consumed, so the next call starts
    // at "third".
    QCOMPARE(buffer.tell(), qint64(18));
    char small[4];
    // With a 4-byte array _fgets keeps 3 characters and the terminator.
    QCOMPARE(files._fgets(small, sizeof small, &buffer), small);
    QCOMPARE(QByteArray(small), QByteArray("thi"));
}

void TestRawFileLayer::fgets_at_end_of_file_gives_null()
{
    const QByteArray data("x");
    DCRAWBuffer buffer(data.constData(), data.size());
    DCRAWFileSystem files;
    char line[8];
    QVERIFY(files._fgets(line, sizeof line, &buffer));
    QCOMPARE(files._fgets(line, sizeof line, &buffer), nullptr);
    // A size of 0 gives null, whatever the position.
    QCOMPARE(files._fgets(line, 0, &buffer), nullptr);
}

void TestRawFileLayer::fprintf_is_bounded()
{
    DCRAWFileSystem files;
    // The standard stream keeps text only while enabled is set.
    files.standard_output->enabled = true;
    const QByteArray long_text(5000, 'a');
    // The 5000-character text is cut, and the return value is the 1023 characters kept, not the
    // full formatted length. A null stream gives -1.
    QCOMPARE(files._fprintf(files.standard_output, "%s", long_text.constData()), 1023);
    QCOMPARE(files.standard_output->text, QByteArray(1023, 'a'));
    QCOMPARE(files._fprintf(nullptr, "x"), -1);
}

void TestRawFileLayer::getc_putc_seek_tell()
{
    DCRAWFileSystem files;
    const QByteArray data("\xFF\x01", 2);
    DCRAWBuffer input(data.constData(), data.size());
    // _getc returns the byte as unsigned, so 0xFF reads as 255. -1 appears only at the end of the
    // file, after which _feof gives 1.
    QCOMPARE(files._getc(&input), 0xFF);
    QCOMPARE(files._getc(&input), 0x01);
    QCOMPARE(files._getc(&input), -1);
    QCOMPARE(files._feof(&input), 1);
    QCOMPARE(files._fseek(&input, 0, DCRAWFileInterface::FromStart), 0);
    QCOMPARE(files._ftell(&input), qint64(0));
    // _fseek follows stdio's 0 or -1 results. Offset 5 is past this 2-byte buffer, so it is
    // refused and the position stays 0.
    QCOMPARE(files._fseek(&input, 5, DCRAWFileInterface::FromStart), -1);
    QCOMPARE(files._ftell(&input), qint64(0));

    QByteArray sink;
    QBuffer device(&sink);
    QVERIFY(device.open(QIODevice::WriteOnly));
    DCRAWIODevice output(&device);
    // Only the low byte of 0x141 is written: 0x41, 'A', which is also what _putc returns.
    QCOMPARE(files._putc(0x141, &output), 0x41);
    QCOMPARE(files._fputc('B', &output), int('B'));
    // _fwrite counts items: two items of 2 bytes write "cdef" and return 2.
    QCOMPARE(files._fwrite("cdef", 2, 2, &output), size_t(2));
    QCOMPARE(sink, QByteArray("ABcdef"));
}

void TestRawFileLayer::fileno_and_tmpfile()
{
    DCRAWFileSystem files;
    DCRAWBuffer buffer;
    // Both standard streams give 3 and other files give 1.
    QCOMPARE(files._fileno(files.standard_output), 3);
    QCOMPARE(files._fileno(files.standard_error), 3);
    QCOMPARE(files._fileno(&buffer), 1);

    // _tmpfile gives a file that can be written, rewound and read back.
    DCRAWFileInterface* temporary = files._tmpfile();
    QVERIFY(temporary);
    QCOMPARE(temporary->write("abc", 3), qint64(3));
    QVERIFY(temporary->seek(0, DCRAWFileInterface::FromStart));
    char out[3];
    QCOMPARE(files._fread(out, 1, 3, temporary), size_t(3));
    QCOMPARE(QByteArray(out, 3), QByteArray("abc"));
    // _fscanf reads nothing and returns -1.
    QCOMPARE(files._fscanf(temporary, "%d"), -1);
}

// write() always reports the full length, but the text is kept only between enabling and
// disabling.
void TestRawFileLayer::standard_stream_collects_only_while_enabled()
{
    DCRAWStd stream;
    QCOMPARE(stream.write("dropped", 7), qint64(7));
    stream.enabled = true;
    QCOMPARE(stream.write("kept", 4), qint64(4));
    stream.enabled = false;
    QCOMPARE(stream.write("dropped", 7), qint64(7));
    QCOMPARE(stream.text, QByteArray("kept"));
}

// DCRAWIODevice forwards seeks and reads to the QIODevice. On 10 bytes, FromEnd -3 gives 7 and a
// read of 8 gets 3 bytes. FromCurrent -2 from 10 gives 8, while -20 and FromEnd LLONG_MAX are
// refused.
void TestRawFileLayer::iodevice_forwards_and_leaves_device_open()
{
    QByteArray data("0123456789");
    QBuffer device(&data);
    QVERIFY(device.open(QIODevice::ReadOnly));
    {
        DCRAWIODevice file(&device);
        QVERIFY(file.seek(-3, DCRAWFileInterface::FromEnd));
        QCOMPARE(file.tell(), qint64(7));
        char out[8];
        QCOMPARE(file.read(out, 8), qint64(3));
        QVERIFY(file.eof());
        QVERIFY(file.seek(-2, DCRAWFileInterface::FromCurrent));
        QCOMPARE(file.tell(), qint64(8));
        QVERIFY(!file.seek(-20, DCRAWFileInterface::FromCurrent));
        QVERIFY(!file.seek(LLONG_MAX, DCRAWFileInterface::FromEnd));
    }
    // Destroying the wrapper at the end of the block leaves the device open.
    QVERIFY(device.isOpen());
    DCRAWIODevice nothing(nullptr);
    // A wrapper around no device fails reads with -1.
    QCOMPARE(nothing.read(nullptr, 1), qint64(-1));
}

QTEST_GUILESS_MAIN(TestRawFileLayer)
#include "test_raw_file_layer.moc"
