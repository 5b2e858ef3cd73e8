// Exact sizes of files found without their directory entry, read from their
// own structure: JPEG markers (with a multi-picture index), the CRW root
// table, the X3F property section, RIFF chunks, MPEG-1 system streams bit by
// bit and the PDF end marker; and the walks that size QuickTime atoms, ASF
// objects, transport packets, MP3 frames and TIFF directories a piece at a
// time. Every parser is also run on every short prefix of its samples: it
// never reads past the data nor ends a file beyond it.

#include "format_samples.h"

#include "engine/formats/file_size.h"
#include "engine/formats/file_types.h"
#include "engine/formats/format_mpeg.h"
#include "engine/formats/byte_source.h"
#include "engine/formats/tiff_extent.h"

#include "media_writer.h"

#include <QtTest>

using samples::ExactBuffer;
using samples::exif_app1;
using samples::jpeg_after_soi;
using samples::segment;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// The whole array is used when n is negative; otherwise calc_file_size is given only the first n
// bytes as its length, which is how the prefix tests hand a parser a cut-off file.
qint64 size_of(const QByteArray& bytes, qsizetype n = -1)
{
    ExactBuffer buffer(bytes, n < 0 ? bytes.size() : n);
    return calc_file_size(buffer.data(), buffer.ulength());
}

// A CRW: header, heap data, the root table and the pointer to it.
QByteArray crw_file(bool big_endian, int entries = 2, unsigned first_tag = 0x2005)
{
    // Both helpers pick the byte order once, so the rest of the builder writes one layout that
    // comes out in either order.
    auto put16 = [&](QByteArray& a, int v) { big_endian ? samples::put_be16(a, v) : samples::put_le16(a, v); };
    auto put32 = [&](QByteArray& a, std::uint32_t v) {
        big_endian ? samples::put_be32(a, v) : samples::put_le32(a, v);
    };
    QByteArray a = big_endian ? hex("4d4d0000001a") : hex("49491a000000");
    a.append("HEAPCCDR");
    // Pads the header with zeros to 26 bytes; the heap starts at offset 26, and the pointer
    // written last is stored relative to that start.
    a.append(QByteArray(26 - a.size(), '\0'));
    QByteArray heap(100, '\0');
    // From index 2 on, each byte is i * 7 cut to a char, e.g. heap[40] = 280 & 0xFF = 24, so the
    // heap holds varied bytes rather than zeros.
    for (int i = 2; i < heap.size(); ++i)
        heap[i] = char(i * 7);
    a.append(heap);
    // With a 26-byte header and a 100-byte heap, the table starts at 126.
    const std::uint32_t table = static_cast<std::uint32_t>(a.size());
    put16(a, entries);
    for (int i = 0; i < entries; ++i) {
        put16(a, i == 0 ? static_cast<int>(first_tag) : 0x5029); // heap data, then a value in the entry
        // Every entry is 10 bytes: 2 for the tag, 4 for the size (60) and 4 for the offset or
        // value. The first entry's offset 40 plus its size 60 ends at 100, exactly the heap's end.
        put32(a, 60);
        put32(a, i == 0 ? 40 : 0x12345678);
    }
    // The last four bytes point back at the table relative to the heap: 126 - 26 = 100. With two
    // entries the file is 126 + 2 + 20 + 4 = 152 bytes.
    put32(a, table - 26);
    return a;
}

// Takes its argument by value and appends tail fill bytes, so a row can check that a parser stops
// at the file's end rather than at the data's end.
QByteArray with_tail(QByteArray bytes, int tail, char fill = '\0')
{
    bytes.append(QByteArray(tail, fill));
    return bytes;
}

} // namespace

// Qt Test runs each private slot; a slot whose name ends in _data fills a table, and the slot of
// the same name without the suffix runs once per row of it.
class TestFileSize : public QObject {
    Q_OBJECT

private slots:
    void sizes_data();
    void sizes();
    void prefixes_are_never_overread_data();
    void prefixes_are_never_overread();
    void jpeg_segment_beyond_the_cap();
    void x3f_property_section();
    void crw_search_is_bounded();
    void mpeg_reader_bits();
    void tiff_extents_data();
    void tiff_extents();
    void walks_data();
    void walks();
    void walks_never_end_past_their_bytes_data();
    void walks_never_end_past_their_bytes();
};

void TestFileSize::sizes_data()
{
    // Expected results come in three kinds: the exact size, 0 where the data tells no end (the
    // bounded CRW search below calls this unknown), or -1, as for PNG, which has no size rule, or
    // for a block of zeros.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size");

    const QByteArray jpeg = samples::qt_image("jpeg");
    QTest::newRow("Qt JPEG with data behind") << with_tail(jpeg, 3000, '\x55') << qint64(jpeg.size());
    QTest::newRow("Qt JPEG exactly") << jpeg << qint64(jpeg.size());
    const QByteArray exif = QByteArray("\xFF\xD8", 2) + exif_app1() + jpeg_after_soi();
    // The tail is 0xFF bytes, the JPEG marker prefix, and still none of it counts toward the size.
    QTest::newRow("EXIF thumbnail inside APP1") << with_tail(exif, 5000, '\xFF') << qint64(exif.size());
    // An end marker placed directly after the APP1 segment comes before any scan; the expected
    // size runs on to the real end behind it.
    const QByteArray eoi_after_app1 =
        QByteArray("\xFF\xD8", 2) + segment(0xE1, QByteArray("Exif\0\0", 6)) + hex("ffd9") + jpeg_after_soi();
    QTest::newRow("end right after APP1 is not the end") << with_tail(eoi_after_app1, 100)
                                                         << qint64(eoi_after_app1.size());
    QTest::newRow("JPEG cut in its scan") << jpeg.left(jpeg.size() - 40) << qint64(0);
    QTest::newRow("JPEG cut in a segment") << exif.left(60) << qint64(0);
    // The two length values 0 and 1 are both too small to cover the length field itself, yet the
    // rows pin different results: -1 for 0 and 0 for 1.
    QTest::newRow("JPEG length field 0") << with_tail(hex("ffd8ffe10000"), 100) << qint64(-1);
    QTest::newRow("JPEG length field 1") << with_tail(hex("ffd8ffe10001"), 100) << qint64(0);
    QTest::newRow("JPEG reserved marker") << with_tail(hex("ffd8ffe1000400ffff10"), 100) << qint64(0);
    // The expected 20 is the full length of the literal, so the end marker found is the last two
    // bytes, past the fill and stuffed bytes before it.
    QTest::newRow("JPEG fill and stuffing") << hex("ffd8ffe1000400fffffe000300ffff00ff00ffd9") << qint64(20);
    // A picture cut short, then another picture: the second one's end is not
    // the first one's.
    QTest::newRow("JPEG cut, another picture behind") << jpeg.left(jpeg.size() - 40) + jpeg << qint64(0);
    // samples::jpeg_starting_with is asked for a picture whose first marker after the start has
    // each of these codes; %X puts the code into the row name in hex.
    for (const unsigned first : {0xDBu, 0xC4u, 0xFEu, 0xE1u}) {
        const QByteArray other = samples::jpeg_starting_with(first, jpeg);
        QTest::addRow("JPEG starting with %X", first) << with_tail(other, 700, '\x66') << qint64(other.size());
    }

    QTest::newRow("CRW little-endian") << with_tail(crw_file(false), 1000) << qint64(crw_file(false).size());
    // An odd tail of 999 bytes makes sure the big-endian size does not rest on the data ending on
    // an even length.
    QTest::newRow("CRW big-endian") << with_tail(crw_file(true), 999) << qint64(crw_file(true).size());
    // The same file as the valid one except for the top bit of the first tag, which turns a sized
    // file into -1.
    QTest::newRow("CRW tag with top bit") << crw_file(false, 2, 0x8005) << qint64(-1);
    QTest::newRow("CRW empty table") << crw_file(false, 0) << qint64(-1);
    QTest::newRow("CRW all zeros") << with_tail(hex("49491a000000"), 4000) << qint64(-1);

    const QByteArray odd = samples::wav_file(1001, true);
    // A 1001-byte chunk is odd, so RIFF puts a pad byte behind it; the expected size includes that
    // pad and none of the 0x01 tail.
    QTest::newRow("WAV with an odd chunk") << with_tail(odd, 777, '\x01') << qint64(odd.size());
    const QByteArray even = samples::wav_file(1000);
    QTest::newRow("WAV chunks end at the RIFF end") << with_tail(even, 10) << qint64(even.size());
    QByteArray no_pad = samples::wav_file(999);
    no_pad.chop(1);
    // The RIFF size field at offset 4 counts the bytes after the 8-byte header, hence size - 8
    // after the pad byte is chopped.
    samples::set_le32(no_pad, 4, static_cast<std::uint32_t>(no_pad.size() - 8));
    QTest::newRow("last odd chunk without its pad") << with_tail(no_pad, 10) << qint64(no_pad.size());
    QByteArray overrun = samples::wav_file(1000);
    samples::set_le32(overrun, 40, 1500); // data chunk runs past the RIFF end
    // The expected size is the RIFF size of the untouched file; the tail of 600 bytes makes the
    // data long enough to hold the overrunning chunk.
    QTest::newRow("chunk past the RIFF end") << with_tail(overrun, 600) << qint64(even.size());
    QTest::newRow("chunk past the data") << overrun << qint64(0);
    QTest::newRow("RIFF size past the data") << even.left(even.size() - 1) << qint64(0);
    const QByteArray avi = samples::avi_file();
    QTest::newRow("AVI") << with_tail(avi, 4096, '\x33') << qint64(avi.size());
    QByteArray wrapping = samples::wav_file(10);
    // Offset 16 is where a RIFF file's first chunk size follows the 12-byte header and the chunk's
    // four-character tag; 0xFFFFFFF8 plus the 8-byte chunk header is 2^32, which wraps to 0 in
    // 32-bit arithmetic.
    samples::set_le32(wrapping, 16, 0xFFFFFFF8u);
    QTest::newRow("chunk size near 4 GiB") << with_tail(wrapping, 100) << qint64(0);
    // The RIFF size holds as far as chunks do: a writer's zero padding up to
    // its end, but no bytes that are no chunk.
    QByteArray padded = even + QByteArray(2000, '\0');
    samples::set_le32(padded, 4, static_cast<std::uint32_t>(padded.size() - 8));
    QTest::newRow("zero padding up to the RIFF end") << with_tail(padded, 50, '\x01') << qint64(padded.size());
    QByteArray over_zeros = even + QByteArray(4000, '\0') + QByteArray(8, '\x01');
    samples::set_le32(over_zeros, 4, static_cast<std::uint32_t>(over_zeros.size() - 8));
    // Together with the row above, zeros alone may fill the RIFF range, but once other bytes
    // follow the zeros the size no longer holds.
    QTest::newRow("zeros, then other bytes up to the RIFF end") << over_zeros << qint64(0);
    QByteArray over_picture = even + samples::qt_image("jpeg");
    samples::set_le32(over_picture, 4, static_cast<std::uint32_t>(over_picture.size() - 8));
    QTest::newRow("a picture where a chunk should be") << over_picture << qint64(0);
    QByteArray claimed = even + QByteArray(200000, '\0');
    samples::set_le32(claimed, 4, static_cast<std::uint32_t>(claimed.size() - 8));
    // 2,000 zero bytes are taken as padding while 200,000 are not, so the length of zero padding
    // that is accepted is bounded.
    QTest::newRow("a size claimed over a long stretch of zeros") << claimed << qint64(0);

    const QByteArray mpeg = samples::mpeg1_stream();
    QTest::newRow("MPEG-1 stream") << with_tail(mpeg, 2000, '\x47') << qint64(mpeg.size());
    const QByteArray one = samples::mpeg1_stream({1, true, 7});
    QTest::newRow("MPEG-1 one pack") << with_tail(one, 10) << qint64(one.size());
    QTest::newRow("MPEG-1 without end code") << with_tail(samples::mpeg1_stream({2, false, 7}), 100) << qint64(0);
    QTest::newRow("MPEG-1 cut") << mpeg.left(mpeg.size() - 10) << qint64(0);
    // These rows differ from the valid streams only in the third option field (5 or 6 where the
    // valid rows use 7), which the row names call a bad clock marker.
    QTest::newRow("MPEG-1 bad clock marker in the second pack")
        << with_tail(samples::mpeg1_stream({2, true, 5}), 100) << qint64(0);
    // Covers all four combinations of MPEG version and one or two streams, each with three packs
    // and an end code.
    for (const int version : {1, 2})
        for (const bool audio : {false, true}) {
            const QByteArray stream = samples::mpeg1_stream({3, true, 7, version, audio});
            QTest::addRow("MPEG-%d, %s", version, audio ? "two streams" : "one stream")
                << with_tail(stream, 500, '\x47') << qint64(stream.size());
        }
    QTest::newRow("MPEG-2 bad clock marker in the last pack")
        << with_tail(samples::mpeg1_stream({3, true, 6, 2, true}), 100) << qint64(0);

    const QByteArray pdf = samples::pdf_file(false, "\n");
    QTest::newRow("PDF") << with_tail(pdf, 3000, 'z') << qint64(pdf.size());
    const QByteArray updated = samples::pdf_file(true, "\r\n");
    QTest::newRow("PDF with two %%EOF") << with_tail(updated, 3000, 'z') << qint64(updated.size());
    QTest::newRow("PDF ending at the data end") << updated << qint64(updated.size());
    // Without the line end the file ends right at the %%EOF, two bytes short of the full sample.
    QTest::newRow("PDF ending at the data end without line end")
        << updated.left(updated.size() - 2) << qint64(updated.size() - 2);
    const QByteArray three = samples::pdf_file(false, "\n\n\n");
    // Of three line ends after %%EOF, the expected size keeps two and drops the third.
    QTest::newRow("PDF keeps two line ends") << three << qint64(three.size() - 1);
    QTest::newRow("PDF without %%EOF") << pdf.left(pdf.indexOf("%%EOF")) << qint64(0);
    QByteArray early("%PDF-1.1\n%%EOF\n");
    // The only %%EOF sits in the first 15 bytes, and 2,000 spaces follow, yet no size is found.
    QTest::newRow("PDF with %%EOF only before 1,024") << with_tail(early, 2000, ' ') << qint64(0);

    QTest::newRow("PNG has no size rule") << samples::qt_image("png") << qint64(-1);
    QTest::newRow("zeros") << QByteArray(100, '\0') << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(0);
}

void TestFileSize::sizes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QCOMPARE(size_of(bytes), size);
}

void TestFileSize::prefixes_are_never_overread_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A stride through the prefix lengths; every row here uses 1, so each prefix is tried.
    QTest::addColumn<int>("step");

    QTest::newRow("JPEG") << samples::qt_image("jpeg") << 1;
    QTest::newRow("EXIF JPEG") << QByteArray("\xFF\xD8", 2) + exif_app1() + jpeg_after_soi() << 1;
    QTest::newRow("CRW") << crw_file(false) << 1;
    QTest::newRow("CRW big-endian") << crw_file(true) << 1;
    QTest::newRow("WAV") << samples::wav_file(301, true) << 1;
    QTest::newRow("AVI") << samples::avi_file() << 1;
    QTest::newRow("MPEG") << samples::mpeg1_stream() << 1;
    QTest::newRow("PDF") << samples::pdf_file(true) << 1;
}

void TestFileSize::prefixes_are_never_overread()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, step);
    // The whole sample must size itself first; otherwise the loop below would run zero times and
    // prove nothing.
    const qint64 whole = size_of(bytes);
    QVERIFY(whole > 0);
    for (qsizetype n = 0; n < whole; n += step) {
        const qint64 got = size_of(bytes, n);
        // A result of 0 or -1 passes as well, since both are at most n; only an end placed beyond
        // the bytes handed over fails.
        QVERIFY2(got <= n, qPrintable(QStringLiteral("length %1 gave %2").arg(n).arg(got)));
    }
}

// A JPEG larger than the cap of a picture whose end nothing gives is sized
// by its structure (cameras write pictures of 30 MB); scan data running past
// the cap without an end marker tells no size yet.
void TestFileSize::jpeg_segment_beyond_the_cap()
{
    QByteArray big("\xFF\xD8", 2);
    // A payload of 65533 plus the two length bytes is 65535, the largest value a JPEG segment
    // length holds, so each chunk is as large as one segment can be.
    const QByteArray chunk = segment(0xE2, QByteArray(65533, '\x11'));
    big.reserve(40000000 + 65600);
    // The segments alone exceed 40,000,000 bytes, which is well above the cap; still, the whole
    // size is found.
    while (big.size() < 40000000)
        big.append(chunk);
    big.append(jpeg_after_soi());
    QCOMPARE(size_of(big), qint64(big.size()));
    QByteArray scan = hex("ffd8ffe1000400ffda0002");
    // The start-of-scan segment is followed by get_max_file_size("JPG") + 10 scan bytes and no end
    // marker, so the data runs past the cap.
    scan.append(QByteArray(get_max_file_size("JPG") + 10, '\x12'));
    QCOMPARE(size_of(scan), qint64(0));
}

void TestFileSize::x3f_property_section()
{
    // Both sections lie above 4,000,000 bytes, so the search cannot rely on them being near the
    // start.
    const qsizetype directory = 4096000;
    const qsizetype property = 4150000;
    QByteArray x3f(4200000, '\0');
    x3f.replace(0, 8, hex("464f566201000200"));
    x3f.replace(directory, 4, "SECd");
    x3f.replace(property, 4, "PROP");
    samples::set_le32(x3f, property + 4, static_cast<std::uint32_t>(directory));
    // The size ends right after the pointer word, at 4,150,008.
    QCOMPARE(size_of(x3f), qint64(property + 8));
    // The word after "PROP" lies past the data: not read.
    QCOMPARE(size_of(x3f, property + 6), qint64(0));
    // Cutting off at the pointer word, or two bytes into it, gives 0; handing over exactly its
    // eight bytes is enough.
    QCOMPARE(size_of(x3f, property + 4), qint64(0));
    QCOMPARE(size_of(x3f, property + 8), qint64(property + 8));
    // The word must point back at "SECd", on a multiple of 4.
    QByteArray wrong = x3f;
    // Two bytes past "SECd" is neither its position nor a multiple of 4.
    samples::set_le32(wrong, property + 4, static_cast<std::uint32_t>(directory + 2));
    QCOMPARE(size_of(wrong), qint64(0));
    QByteArray ahead = x3f;
    // Points forward past "PROP" instead of back to the section.
    samples::set_le32(ahead, property + 4, static_cast<std::uint32_t>(property + 100));
    QCOMPARE(size_of(ahead), qint64(0));
    // Too short to hold any property section.
    QCOMPARE(size_of(x3f, 5000), qint64(0));
}

// Data built so that every candidate end points at the same long table whose
// last entry fails: the backward search gives up ("unknown") instead of
// checking the table again for every position.
void TestFileSize::crw_search_is_bounded()
{
    QByteArray crw = hex("49491a000000");
    crw.append(QByteArray(26 - crw.size(), '\0'));
    const int entries = 60000;
    // The table starts at offset 26 and holds 60,000 entries of 10 bytes, 600,002 bytes with the
    // count.
    samples::put_le16(crw, entries);
    crw.append(QByteArray(10 * (entries - 1), '\0'));
    // Only the last entry has its tag's top bit set, the same case that gives -1 in the sizes
    // rows.
    samples::put_le16(crw, 0x8000);
    crw.append(QByteArray(8, '\0'));
    // 4 MiB of trailing zeros: every candidate end reads a zero pointer, which relative to the
    // heap start at 26 lands on this same table.
    crw.append(QByteArray(4 << 20, '\0'));
    QCOMPARE(size_of(crw), qint64(0));
}

// The reader: most significant bit first, zeros past the end while the
// position goes on, 64-bit positions.
void TestFileSize::mpeg_reader_bits()
{
    // In bits the data is 1010 0101 1111 0000, read most significant bit first.
    const QByteArray bytes = hex("a5f0");
    ExactBuffer buffer(bytes);
    mpeg_stream_reader_t r(buffer.data(), buffer.ulength());
    QCOMPARE(r.nextbit(0), 1u);
    // nextbits only peeks: the following getbits(3) still starts at the first bit and reads 101 =
    // 5.
    QCOMPARE(r.nextbits(4), 0xAu);
    QCOMPARE(r.getbits(3), 0x5u);
    QCOMPARE(r.getbit(), 0u);
    // After 4 bits, getbits(8) takes 0101 1111 = 0x5F and leaves the position at 12.
    QCOMPARE(r.getbits(8), 0x5Fu);
    QCOMPARE(r.getbits(8), 0u); // 4 real bits then past the end
    QCOMPARE(r.position(), std::int64_t(20));
    // Past the end every read yields zeros while the position keeps counting, here from 20 to 52.
    QCOMPARE(r.getbits(32), 0u);
    QVERIFY(!r.next_start_code() || r.position() % 8 == 0);

    samples::BitWriter w;
    // 2^33 - 1 is the largest value a 33-bit clock holds; get33 must return it whole, not cut to
    // 32 bits.
    w.clock((std::uint64_t(1) << 33) - 1);
    ExactBuffer clock(w.bytes);
    mpeg_stream_reader_t c(clock.data(), clock.ulength());
    long long value = 0;
    QVERIFY(c.get33(&value));
    QCOMPARE(value, (1LL << 33) - 1);
    samples::BitWriter bad;
    bad.clock(12345, 3);
    ExactBuffer bad_clock(bad.bytes);
    mpeg_stream_reader_t b(bad_clock.data(), bad_clock.ulength());
    // value is primed with 7 to show that a failed get33 writes 0 rather than leaving the old
    // value.
    value = 7;
    QVERIFY(!b.get33(&value));
    QCOMPARE(value, 0LL);
}

void TestFileSize::tiff_extents_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("given"); // bytes handed over (-1: all)
    QTest::addColumn<qint64>("cap");
    QTest::addColumn<qint64>("extent");

    const QByteArray raw = samples::tiff_raw(samples::qt_image("jpeg"), 12288, 20000);
    QTest::newRow("preview and sensor strip") << raw << -1 << qint64(1 << 30) << qint64(raw.size());
    // 200 bytes hold only the directories, yet the extent still reaches the end, since it comes
    // from the offsets and counts the directories name, not from reading the data.
    QTest::newRow("only the directories handed over") << raw << 200 << qint64(1 << 30) << qint64(raw.size());
    // A cap one byte below the real extent gives 0 rather than a clipped size.
    QTest::newRow("beyond the cap") << raw << -1 << qint64(raw.size() - 1) << qint64(0);
    QTest::newRow("directories cut off") << raw << 100 << qint64(1 << 30) << qint64(0);
    QByteArray looping = raw;
    // IFD0 starts at 8; its 2-byte count and five 12-byte entries put the next-directory pointer
    // at 70. Since the expected extent stays the full size, the loop is cut short and the extent
    // stays right.
    samples::set_le32(looping, 8 + 2 + 5 * 12, 8); // IFD0 names itself next
    QTest::newRow("directory chain looping") << looping << -1 << qint64(1 << 30) << qint64(raw.size());
    QByteArray mismatch = raw;
    // Past the pointer at 70 the next directory starts at 74, its entries at 76, and its fourth
    // entry's tag at 112; only that tag changes.
    samples::set_le16(mismatch, 8 + 2 + 5 * 12 + 4 + 2 + 3 * 12, 0x100); // the byte counts are gone
    QTest::newRow("strips without byte counts") << mismatch << -1 << qint64(1 << 30) << qint64(0);
    // The second directory (IFD1, a thumbnail's JPEG) names data beyond
    // all the first one names: the file runs to its end.
    {
        QByteArray two("II*\0", 4);
        samples::put_le32(two, 8);
        // Each entry is a tag, type 4, a count of 1 and the value: 12 bytes.
        const auto entry = [&two](int tag, std::uint32_t value) {
            samples::put_le16(two, tag);
            samples::put_le16(two, 4);
            samples::put_le32(two, 1);
            samples::put_le32(two, value);
        };
        // 8 header bytes, a 2-byte count, four 12-byte entries and a 4-byte next pointer put IFD1
        // at 62.
        const std::uint32_t ifd1 = 8 + 2 + 4 * 12 + 4;
        const std::uint32_t strip = 512;
        const std::uint32_t strip_bytes = 3000;
        const QByteArray thumbnail = samples::qt_image("jpeg", 32, 24);
        // The strip ends at 512 + 3000 = 3512, and the thumbnail starts 700 bytes later, at 4212.
        const std::uint32_t thumbnail_at = strip + strip_bytes + 700;
        samples::put_le16(two, 4);
        entry(0x100, 50);
        entry(0x101, 20);
        entry(0x111, strip);
        entry(0x117, strip_bytes);
        samples::put_le32(two, ifd1);
        samples::put_le16(two, 2);
        entry(0x201, thumbnail_at);
        entry(0x202, std::uint32_t(thumbnail.size()));
        samples::put_le32(two, 0);
        // The 0x11 fill pads the directories up to 4212 before the thumbnail, so the thumbnail
        // ends the file.
        two = two.leftJustified(thumbnail_at, '\x11') + thumbnail;
        QTest::newRow("IFD1 names data beyond IFD0's") << two + QByteArray(900, '\x22') << -1 << qint64(1 << 30)
                                                        << qint64(two.size());
    }
    QTest::newRow("not TIFF") << samples::qt_image("jpeg") << -1 << qint64(1 << 30) << qint64(0);
    QTest::newRow("Qt TIFF") << samples::qt_image("TIFF", 64, 48) << -1 << qint64(1 << 30)
                             << qint64(samples::qt_image("TIFF", 64, 48).size());
}

// How far a TIFF reaches by its own directories.
void TestFileSize::tiff_extents()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, given);
    QFETCH(qint64, cap);
    QFETCH(qint64, extent);
    const std::int64_t length = given < 0 ? bytes.size() : given;
    // The extent is compared as returned; cap plays no part in how many bytes are handed over.
    QCOMPARE(tiff_data_extent(reinterpret_cast<const unsigned char*>(bytes.constData()), length, cap), extent);
}

namespace {

using test_support::media::Sink;

QByteArray written(const std::function<bool(Sink&)>& write)
{
    Sink sink;
    // A failed writer gives an empty array, which the non-empty check in walks turns into a
    // failure.
    return write(sink) ? sink.bytes() : QByteArray();
}

// The type string picks the walk; limit defaults to LARGEST_FAT_FILE, and memory_source serves the
// walk only the exact buffer.
qint64 walked(const char* type, const QByteArray& bytes, qint64 limit = LARGEST_FAT_FILE)
{
    ExactBuffer buffer(bytes);
    memory_source file(buffer.data(), buffer.ulength());
    return structure_size(type, file, limit);
}

QByteArray asf_object(const char* id_hex, const QByteArray& body)
{
    // The 32 hex digits give a 16-byte object id, and two 32-bit words follow as the 64-bit
    // little-endian size, high word 0. The size counts these 24 bytes plus the body.
    QByteArray object = hex(id_hex);
    samples::put_le32(object, quint32(24 + body.size()));
    samples::put_le32(object, 0);
    return object + body;
}

const char* const asf_header_id = "3026b2758e66cf11a6d900aa0062ce6c";
const char* const asf_data_id = "3626b2758e66cf11a6d900aa0062ce6c";

// The file with its first "mdat" atom's size given in 64 bits.
QByteArray with_wide_mdat(QByteArray mp4)
{
    // at is the 32-bit size in front of the first "mdat" found in the data; indexOf gives the
    // first match, whether it is that atom or not.
    const qsizetype at = mp4.indexOf("mdat") - 4;
    const auto byte = [&mp4, at](int i) { return quint64(static_cast<uchar>(mp4[at + i])); };
    // The size grows by 8 because the 16-byte header replaces the 8-byte one: an atom of 1000
    // bytes becomes 1008.
    const quint64 size = (byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3)) + 8;
    // A size field of 1 says a 64-bit size follows the type.
    QByteArray wide = hex("00000001") + "mdat";
    samples::put_be32(wide, quint32(size >> 32));
    samples::put_be32(wide, quint32(size));
    // The 8 old header bytes are swapped for 16, so everything after the atom moves back by 8
    // bytes.
    return mp4.replace(at, 8, wide);
}

} // namespace

void TestFileSize::walks_data()
{
    using namespace test_support::media;
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<qint64>("size");
    const QByteArray text(5000, 'x');
    const qint64 all = LARGEST_FAT_FILE;
    // The lambda takes size before limit, the reverse of the column order, and adds them in column
    // order.
    const auto row = [](const char* name, const char* type, const QByteArray& bytes, qint64 size, qint64 limit) {
        QTest::newRow(name) << QByteArray(type) << bytes << limit << size;
    };

    const QByteArray mp4 = written([](Sink& out) { return write_mp4(out, 70001, 1); });
    const qsizetype mdat = mp4.indexOf("mdat") - 4;
    row("MP4, text behind", "MOV", mp4 + text, mp4.size(), all);
    row("MP4 exactly", "MOV", mp4, mp4.size(), all);
    // A limit one byte under the file's size gives 0 rather than the size.
    row("MP4 past the limit", "MOV", mp4, 0, mp4.size() - 1);
    row("MP4 cut in its moov", "MOV", mp4.left(mp4.size() - 1), 0, all);
    const QByteArray wide = with_wide_mdat(mp4);
    row("MP4 with a 64-bit mdat size", "MOV", wide + text, wide.size(), all);
    QByteArray open_ended = mp4;
    // A zero 32-bit size means the atom runs to the end of the file, which leaves its end unknown:
    // the row expects 0.
    open_ended.replace(mdat, 4, QByteArray(4, '\0'));
    row("MP4 whose mdat runs to the end", "MOV", open_ended, 0, all);
    row("MP4 without mdat", "MOV", mp4.left(mdat) + text, 0, all);

    // The header object is 24 + 30 = 54 bytes and the data object 24 + 5000 = 5024, so 5078 in
    // all.
    const QByteArray asf =
        asf_object(asf_header_id, QByteArray(30, '\1')) + asf_object(asf_data_id, QByteArray(5000, '\2'));
    row("ASF, text behind", "ASF", asf + text, asf.size(), all);
    row("ASF cut", "ASF", asf.left(asf.size() - 1), 0, all);

    const QByteArray mts = written([](Sink& out) { return write_mts(out, 40, 2); });
    row("MTS, text behind", "MTS", mts + text, mts.size(), all);
    // The expected size drops the whole last 192-byte packet, the one the cut of 100 bytes falls
    // into.
    row("MTS cut in a packet", "MTS", mts.left(mts.size() - 100), mts.size() - 192, all);

    const QByteArray mp3 = written([](Sink& out) { return write_mp3(out, 60000, 3); });
    const QByteArray frame("\xFF\xFB", 2);
    row("MP3, text behind", "MP3", mp3 + text, mp3.size(), all);
    row("MP3, zeros behind", "MP3", mp3 + QByteArray(3000, '\0'), mp3.size(), all);
    // An ID3v1 tag is the last 128 bytes of the file.
    const QByteArray untagged = mp3.left(mp3.size() - 128);
    row("MP3 without ID3v1 tag", "MP3", untagged + text, untagged.size(), all);
    // The walk ends where the last frame, now cut short, begins.
    row("MP3 cut in its last frame", "MP3", untagged.left(untagged.size() - 10), untagged.lastIndexOf(frame), all);
    QByteArray padded = untagged;
    // The zeros go between the leading tag and the first frame.
    padded.insert(padded.indexOf(frame), QByteArray(700, '\0'));
    row("MP3 with zeros after its tag", "MP3", padded + text, padded.size(), all);
    QByteArray other_rate = untagged;
    const qsizetype last = other_rate.lastIndexOf(frame);
    other_rate[last + 2] = char(other_rate[last + 2] | 0x04); // 48 kHz
    row("MP3 frames of another rate end it", "MP3", other_rate, last, all);
    row("MP3 tag without frames", "MP3", mp3.left(mp3.indexOf(frame)) + text, 0, all);

    const QByteArray avi = written([](Sink& out) { return write_mjpeg_avi(out, 3, 3001, 4); });
    // An extra RIFF piece of 32 bytes; the list size of 12 covers "movi" and the 8-byte empty
    // chunk header.
    QByteArray avix = hex("52494646") + hex("00000000") + "AVIX" + hex("4c495354") + hex("0c000000") + "movi" + "00dc" +
                      hex("00000000");
    // As in the WAV rows, the size field at 4 counts everything after the first 8 bytes, here 24.
    samples::set_le32(avix, 4, quint32(avix.size() - 8));
    row("AVI with an AVIX list", "AVI", avi + avix + text, avi.size() + avix.size(), all);
    row("AVI, text behind", "AVI", avi + text, avi.size(), all);

    const QByteArray tiff = tiff_picture(QSize(31, 17), 5);
    row("TIFF, text behind", "TIF", tiff + text, tiff.size(), all);

    const QByteArray indexed =
        jpeg_with_mpf_preview(samples::qt_image("jpeg", 120, 90), samples::qt_image("jpeg", 40, 30));
    row("JPEG with an MPF preview", "JPG", indexed + text, indexed.size(), all);
    const QByteArray large = written([](Sink& out) { return write_synthetic_jpeg(out, 22000000, 6); });
    // Written at 22,000,000 bytes, above the size the row name gives.
    row("JPEG above 21,504,000 bytes", "JPG", large + text, large.size(), all);
    // A type without a walk gives 0 here, where calc_file_size gives -1 for PNG.
    row("PNG has no walk", "PNG", samples::qt_image("png"), 0, all);
}

// The walks find the end from the pieces they read, within their limit.
void TestFileSize::walks()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, limit);
    QFETCH(qint64, size);
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(walked(type.constData(), bytes, limit), size);
}

void TestFileSize::walks_never_end_past_their_bytes_data()
{
    using namespace test_support::media;
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("MP4") << QByteArray("MOV") << written([](Sink& out) { return write_mp4(out, 3001, 1); });
    QTest::newRow("MTS") << QByteArray("MTS") << written([](Sink& out) { return write_mts(out, 5, 2); });
    QTest::newRow("MP3") << QByteArray("MP3") << written([](Sink& out) { return write_mp3(out, 6000, 3); });
    QTest::newRow("AVI") << QByteArray("AVI") << written([](Sink& out) { return write_mjpeg_avi(out, 2, 501, 4); });
    QTest::newRow("TIFF") << QByteArray("TIF") << tiff_picture(QSize(7, 5), 5);
    QTest::newRow("MPF JPEG") << QByteArray("JPG")
                              << jpeg_with_mpf_preview(samples::qt_image("jpeg", 48, 32),
                                                       samples::qt_image("jpeg", 16, 12));
}

void TestFileSize::walks_never_end_past_their_bytes()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, bytes);
    // The full bytes must give exactly their own size, so the prefix checks below rest on a walk
    // that works.
    QCOMPARE(walked(type.constData(), bytes), qint64(bytes.size()));
    // A stride of 7 from 1 keeps the cost low for long samples, but it tests only some of the
    // prefix lengths.
    for (qsizetype n = 1; n < bytes.size(); n += 7) {
        const qint64 got = walked(type.constData(), bytes.left(n));
        QVERIFY2(got <= n, qPrintable(QStringLiteral("length %1 gave %2").arg(n).arg(got)));
    }
}

QTEST_MAIN(TestFileSize)
#include "test_file_size.moc"
