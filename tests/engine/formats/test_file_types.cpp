// File typing: real files of each type that can be made here, hand-made
// headers of the camera, sound and movie formats, the order of the tests,
// near misses and truncated buffers (no test may read past the bytes given),
// the extension classes and the size caps.

#include "format_samples.h"

#include "engine/fat/dir_node.h"
#include "engine/formats/file_types.h"
#include "engine/formats/format_crw.h"
#include "engine/formats/format_jpeg.h"
#include "engine/formats/format_mpeg.h"
#include "engine/formats/format_mrw.h"
#include "engine/formats/format_pdf.h"
#include "engine/formats/format_x3f.h"
#include "engine/formats/signatures.h"

#include <QImageWriter>
#include <QtTest>

#include <cstring>

using samples::ExactBuffer;

Q_DECLARE_METATYPE(const char*)

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so spaced text such as the "TIFF
// mixed order" row turns into the same bytes as unspaced text.
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }

// Only lengthens the buffer: shorter input gets zero bytes up to size, for example an 8-byte
// header gains 504 zeros to reach 512, while longer input comes back whole and is never cut.
QByteArray padded(QByteArray bytes, int size = 512)
{
    if (bytes.size() < size)
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// Turns a get_file_type result into text that rows can compare with. Null becomes "(null)". Any
// type that is_compound_doc_type accepts becomes one readable label, so rows need not spell out
// the compound code. Every other type is read as Latin-1.
QString type_text(const char* type)
{
    if (!type)
        return QStringLiteral("(null)");
    if (is_compound_doc_type(type))
        return QStringLiteral("(compound document)");
    return QString::fromLatin1(type);
}

// A negative n means the whole array. The bytes go to get_file_type through an ExactBuffer of
// exactly n bytes, so a test that reads past the length is caught by AddressSanitizer, as the
// file's opening comment requires.
const char* type_of(const QByteArray& bytes, qsizetype n = -1)
{
    ExactBuffer buffer(bytes, n < 0 ? bytes.size() : n);
    return get_file_type(buffer.data(), buffer.length());
}

// Builds 26 bytes: "BM" and then six little-endian 32-bit fields in argument order. That size is
// the 26 the truncated BMP row needs. The height takes bytes 22 to 25 and the width bytes 18 to
// 21, so left(25) and left(21) each cut the last byte of one field.
QByteArray bmp_header(std::uint32_t file_size, std::uint32_t reserved, std::uint32_t pixels, std::uint32_t header,
                      std::uint32_t width, std::uint32_t height)
{
    QByteArray a("BM");
    samples::put_le32(a, file_size);
    samples::put_le32(a, reserved);
    samples::put_le32(a, pixels);
    samples::put_le32(a, header);
    samples::put_le32(a, width);
    samples::put_le32(a, height);
    return a;
}

// The whole text is part of the test: the truncated row needs all 49 bytes, and the near miss that
// changes only the final letter must not be typed RDC.
QByteArray rdc_header() { return QByteArray("DSC-Image <C> by Rollei Fototechnic, Braunschweig"); }

// Layout: four zero bytes, 0x47 at offset 4, 210 filler bytes at offsets 5 to 214, and "HDMV" at
// offsets 215 to 218. That gives the 219 bytes the truncated MTS row needs, padded out to 384.
QByteArray mts_packet()
{
    QByteArray a(4, '\0');
    a.append('\x47');
    a.append(QByteArray(215 - 5, '\x10'));
    a.append("HDMV");
    return padded(a, 384);
}

} // namespace

// QtTest runs each slot in the order declared here. A slot ending in _data supplies the rows for
// the slot of the same name without it.
class TestFileTypes : public QObject {
    Q_OBJECT

private slots:
    void types_data();
    void types();
    void truncated_headers_data();
    void truncated_headers();
    void near_misses_data();
    void near_misses();
    void test_order_data();
    void test_order();
    void signature_table_comes_first();
    void pdf_search_window();
    void real_files_never_read_past_their_length();
    void uniform();
    void classes_data();
    void classes();
    void max_size_follows_the_option();
    void crw_or_x3f_nodes();
};

// Each row: the bytes (a real file or a hand-made header) and the type.
void TestFileTypes::types_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("type");

    // qt_image encodes a real image with Qt's writers; if the format can't be made the sample is
    // empty, and types() reports that separately.
    QTest::newRow("Qt JPEG") << samples::qt_image("jpeg") << "JPG";
    QTest::newRow("Qt PNG") << samples::qt_image("png") << "PNG";
    QTest::newRow("Qt BMP") << samples::qt_image("bmp") << "BMP";
    QTest::newRow("Qt TIFF") << samples::qt_image("tiff") << "TIF";
    QTest::newRow("GIF89a") << samples::gif_file("GIF89a") << "GIF";
    QTest::newRow("GIF87a") << samples::gif_file("GIF87a") << "GIF";
    QTest::newRow("WAV") << samples::wav_file(1001) << "WAV";
    QTest::newRow("AVI") << samples::avi_file() << "AVI";
    QTest::newRow("MPEG-1 stream") << samples::mpeg1_stream() << "MPG";
    QTest::newRow("MPEG-1, one stream") << samples::mpeg1_stream({2, true, 7, 1, false}) << "MPG";
    QTest::newRow("MPEG-2, one stream") << samples::mpeg1_stream({2, true, 7, 2, false}) << "MPG";
    QTest::newRow("MPEG-2, two streams") << samples::mpeg1_stream({2, true, 7, 2, true}) << "MPG";
    // Builds one row for each marker, named by %X, for example "JPEG starting with DB". Each row
    // puts that segment first in front of the Qt JPEG.
    for (const unsigned first : {0xDBu, 0xC4u, 0xFEu, 0xE1u})
        QTest::addRow("JPEG starting with %X", first)
            << samples::jpeg_starting_with(first, samples::qt_image("jpeg")) << "JPG";
    QTest::newRow("JPEG starting with APP2") << padded(hex("ffd8ffe200064943430affdb")) << "JPG";
    QTest::newRow("PDF") << samples::pdf_file() << "PDF";
    QTest::newRow("PS as PDF") << padded("%!PS-Adobe-3.0 PDF-1.3\n") << "PDF";
    // Each of the five atom names, placed first in a MOV sample, must be typed MOV on its own.
    for (const char* atom : {"ftyp", "mdat", "moov", "pnot", "skip"})
        QTest::newRow(qPrintable(QStringLiteral("MOV %1").arg(atom))) << samples::mov_file(atom) << "MOV";
    QTest::newRow("EXIF JPEG") << padded(hex("ffd8ffe1001845786966000049492a00")) << "JPG";
    QTest::newRow("JFXX JPEG") << padded(hex("ffd8ffe000104a46585800")) << "JPG";
    QTest::newRow("RAW") << padded("MMMMRawT") << "RAW";
    QTest::newRow("compound document") << padded(hex("d0cf11e0a1b11ae1")) << "(compound document)";
    QTest::newRow("RTF") << padded("{\\rtf1\\ansi\\deff0 hello}") << "RTF";
    QTest::newRow("MP3 v3") << padded(hex("4944330300000000")) << "MP3";
    QTest::newRow("MP3 v4") << padded(hex("4944330400000000")) << "MP3";
    QTest::newRow("BMP header") << padded(bmp_header(3126, 0, 54, 40, 32, 24)) << "BMP";
    QTest::newRow("DSS") << padded(hex("02647373010001000200000044532d31")) << "DSS";
    QTest::newRow("ASF") << padded(hex("3026b2758e66cf11a6d900aa0062ce6c")) << "ASF";
    QTest::newRow("TIFF little-endian") << padded(hex("49492a0008000000")) << "TIF";
    QTest::newRow("TIFF big-endian") << padded(hex("4d4d002a00000008")) << "TIF";
    // Writers that put the directory at the end: it lies far past the sector.
    QTest::newRow("TIFF directory past the sector") << padded(hex("49492a0000020100")) << "TIF";
    // ORF and RW2 headers differ from TIFF only in their magic, and both are expected to come back
    // as TIF, not as their own names.
    QTest::newRow("ORF") << padded(hex("4949524f08000000")) << "TIF";
    QTest::newRow("RW2") << padded(hex("4949550008000000")) << "TIF";
    QTest::newRow("CRW little-endian") << padded(hex("49491a000000") + "HEAPCCDR") << "CRW";
    QTest::newRow("CRW big-endian") << padded(hex("4d4d0000001a") + "HEAPCCDR") << "CRW";
    QTest::newRow("MRW") << padded(hex("004d524d00000000")) << "MRW";
    QTest::newRow("RAF") << padded("FUJIFILMCCD-RAW 0201FF383501") << "RAF";
    QTest::newRow("X3F") << padded(hex("464f566201000200")) << "X3F";
    QTest::newRow("RDC") << padded(rdc_header()) << "RDC";
    QTest::newRow("PSD") << padded(hex("38425053000100000000000000")) << "PSD";
    QTest::newRow("MTS") << mts_packet() << "MTS";
}

void TestFileTypes::types()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, type);
    // Without this check an empty sample would look like a typing failure; with it, the row fails
    // with its own message.
    QVERIFY2(!bytes.isEmpty(), "sample could not be made");
    QCOMPARE(type_text(type_of(bytes)), type);
}

// Every length shorter than a header's test needs is not typed as that
// header, and nothing is read past the length (AddressSanitizer).
void TestFileTypes::truncated_headers_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("needed");

    // needed is the shortest length at which the header is typed; truncated_headers checks that
    // length and every length below it.
    QTest::newRow("RAW") << QByteArray("MMMMRawT") << "RAW" << 8;
    QTest::newRow("compound document") << hex("d0cf11e0a1b11ae1") << "(compound document)" << 8;
    QTest::newRow("RTF") << QByteArray("{\\rtf1\\") << "RTF" << 7;
    QTest::newRow("PNG") << samples::qt_image("png") << "PNG" << 8;
    QTest::newRow("MP3") << hex("4944330300") << "MP3" << 5;
    // 26 is the full size of a BMP header, "BM" plus six 32-bit fields, so every field is read
    // before BMP is accepted.
    QTest::newRow("BMP") << samples::qt_image("bmp") << "BMP" << 26;
    QTest::newRow("JFIF") << samples::qt_image("jpeg") << "JPG" << 11;
    QTest::newRow("EXIF") << hex("ffd8ffe1") << "JPG" << 4;
    QTest::newRow("GIF") << samples::gif_file() << "GIF" << 6;
    QTest::newRow("AVI") << samples::avi_file() << "AVI" << 16;
    QTest::newRow("WAV") << samples::wav_file(10) << "WAV" << 12;
    QTest::newRow("DSS") << hex("02647373010001000200000044532d31") << "DSS" << 16;
    QTest::newRow("MOV") << samples::mov_file("moov") << "MOV" << 8;
    QTest::newRow("ASF") << hex("3026b2758e66cf11a6d900aa0062ce6c") << "ASF" << 16;
    // The MPEG test needs 24 bytes, more than the pack header; the near-miss rows below edit bytes
    // 6, 17 and 24 of this same sample.
    QTest::newRow("MPG") << samples::mpeg1_stream() << "MPG" << 24;
    // The 8-byte header is enough: the directory may lie anywhere after it.
    QTest::newRow("TIFF") << hex("49492a0008000000") << "TIF" << 8;
    QTest::newRow("CRW") << hex("49491a000000") << "CRW" << 6;
    QTest::newRow("MRW") << hex("004d524d") << "MRW" << 4;
    QTest::newRow("RAF") << QByteArray("FUJIFILMCCD-RAW ") << "RAF" << 16;
    QTest::newRow("X3F") << hex("464f566201000200") << "X3F" << 8;
    QTest::newRow("RDC") << rdc_header() << "RDC" << 49;
    QTest::newRow("PDF") << QByteArray("%PDF-1.4\n") << "PDF" << 9;
    QTest::newRow("PSD") << hex("38425053000100000000000000") << "PSD" << 13;
    // 219 ends just after "HDMV" in mts_packet, so every shorter length loses at least its last
    // letter.
    QTest::newRow("MTS") << mts_packet() << "MTS" << 219;
}

// First the header must be typed at exactly needed bytes. Then every length from 0 to needed minus
// 1 must give some other type. Because type_of hands over exact buffers, a test that peeks at
// bytes it was not given also fails under AddressSanitizer.
void TestFileTypes::truncated_headers()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, type);
    QFETCH(int, needed);
    QCOMPARE(type_text(type_of(bytes, needed)), type);
    for (int n = 0; n < needed; ++n)
        QVERIFY2(type_text(type_of(bytes, n)) != type, qPrintable(QStringLiteral("typed at length %1").arg(n)));
}

// Each row is one step away from an accepted header, or is a uniform buffer, and every row must
// give no type at all.
void TestFileTypes::near_misses_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("GIF88a") << padded("GIF88a");
    QTest::newRow("GIF89b") << padded("GIF89b");
    QTest::newRow("gif89a") << padded("gif89a");
    // ID3 version bytes 3 and 4 are accepted in the types rows; version 2 and a nonzero flags byte
    // are not.
    QTest::newRow("ID3 version 2") << padded(hex("4944330200"));
    QTest::newRow("ID3 flags set") << padded(hex("4944330301"));
    // Each BMP row changes one field of the accepted header (3126, 0, 54, 40, 32, 24): height 0 or
    // 10001, width 0, reserved 1, pixel offset 53 or 3126 (the file size itself), header size 11
    // or 257, file size 40960000.
    QTest::newRow("BMP height 0") << padded(bmp_header(3126, 0, 54, 40, 32, 0));
    QTest::newRow("BMP height 10001") << padded(bmp_header(3126, 0, 54, 40, 32, 10001));
    QTest::newRow("BMP width 0") << padded(bmp_header(3126, 0, 54, 40, 0, 24));
    QTest::newRow("BMP reserved") << padded(bmp_header(3126, 1, 54, 40, 32, 24));
    QTest::newRow("BMP pixels at 53") << padded(bmp_header(3126, 0, 53, 40, 32, 24));
    QTest::newRow("BMP pixels past file") << padded(bmp_header(3126, 0, 3126, 40, 32, 24));
    QTest::newRow("BMP header 11") << padded(bmp_header(3126, 0, 54, 11, 32, 24));
    QTest::newRow("BMP header 257") << padded(bmp_header(3126, 0, 54, 257, 32, 24));
    QTest::newRow("BMP file 40960000") << padded(bmp_header(40960000, 0, 54, 40, 32, 24));
    // Cut to 25 bytes, the height field lacks its last byte; the row must fail without reading the
    // missing byte.
    QTest::newRow("BMP height past length") << bmp_header(3126, 0, 54, 40, 32, 24).left(25);
    QTest::newRow("BMP width past length") << bmp_header(3126, 0, 54, 40, 32, 24).left(21);
    QTest::newRow("JPEG quantisation first, no marker after") << padded(hex("ffd8ffdb0043"));
    QTest::newRow("JPEG quantisation precision 2") << padded(hex("ffd8ffdb0043") + QByteArray(1, '\x20') + QByteArray(64, '\1') + hex("ffc4"));
    QTest::newRow("JPEG quantisation table short") << padded(hex("ffd8ffdb0042") + QByteArray(64, '\1') + hex("ffc4"));
    QTest::newRow("JPEG Huffman table without codes") << padded(hex("ffd8ffc40013") + QByteArray(17, '\0') + hex("ffdb"));
    QTest::newRow("JPEG Huffman table class 2") << padded(hex("ffd8ffc40014") + hex("20") + hex("01") + QByteArray(15, '\0') + hex("00ffdb"));
    QTest::newRow("JPEG comment, no marker after") << padded(hex("ffd8fffe0005414243"));
    QTest::newRow("JPEG comment length 1") << padded(hex("ffd8fffe0001ff"));
    QTest::newRow("JPEG start of frame first") << padded(hex("ffd8ffc0000b08001000100101110000ffc4"));
    QTest::newRow("JFIF without NUL") << padded(hex("ffd8ffe000104a4649465800"));
    QTest::newRow("APP0 other name") << padded(hex("ffd8ffe000104a46494e00"));
    // The explicit length keeps the bytes after the embedded NUL. Built from the literal alone,
    // the array would stop at the first zero byte.
    QTest::newRow("RIFF AVI without LIST") << padded(QByteArray("RIFF\x10\0\0\0AVI JUNK", 16));
    QTest::newRow("RIFF WAVX") << padded(QByteArray("RIFF\x10\0\0\0WAVX", 12));
    QTest::newRow("DSS last byte") << padded(hex("02647373010001000200000044532d32"));
    // The literal is split so that "ftyq" is not read as part of the \x14 escape, since hex
    // escapes take every hex digit that follows. The length 8 keeps the leading zeros.
    QTest::newRow("MOV ftyq") << padded(QByteArray("\0\0\0\x14" "ftyq", 8));
    QTest::newRow("ASF last byte") << padded(hex("3026b2758e66cf11a6d900aa0062ce6d"));
    QTest::newRow("TIFF directory at 7") << padded(hex("49492a0007000000"));
    // Spaces in the text are skipped by fromHex, so this is eight bytes whose two order bytes
    // disagree.
    QTest::newRow("TIFF mixed order") << padded(hex("49 4d 2a 00 08 00 00 00"));
    QTest::newRow("TIFF magic 43") << padded(hex("49492b0008000000"));
    QTest::newRow("TIFF directory past the largest TIFF") << padded(hex("49492a00ffffff7f"));
    QTest::newRow("CRW wrong length") << padded(hex("49491a000001"));
    QTest::newRow("CRW mixed order") << padded(hex("4d4d1a000000"));
    QTest::newRow("MRW MRN") << padded(hex("004d524e"));
    QTest::newRow("RAF without blank") << padded("FUJIFILMCCD-RAWX");
    QTest::newRow("X3F version 1.3") << padded(hex("464f566201000300"));
    QTest::newRow("RDC last letter") << padded(rdc_header().replace("Braunschweig", "Braunschweiq"));
    QTest::newRow("PDF letter version") << padded("%PDF-x.4");
    QTest::newRow("EPS") << padded("%!PS-Adobe-3.0 EPSF-3.0\n");
    QTest::newRow("PSB") << padded(hex("38425053000200000000000000"));
    // With 211 filler bytes, "HDMV" starts at 216 instead of 215, while the 0x47 stays at offset
    // 4.
    QTest::newRow("MTS one byte late") << padded(QByteArray(4, '\0') + '\x47' + QByteArray(211, '\x10') + "HDMV", 384);
    // The byte at offset 4 is 0x48 instead of 0x47, and "HDMV" stays at 215.
    QTest::newRow("MTS without sync") << padded(QByteArray(4, '\0') + '\x48' + QByteArray(210, '\x10') + "HDMV", 384);
    // The edits below write fixed offsets into the sample from samples::mpeg1_stream, so they hold
    // only while that sample keeps its layout.
    QByteArray mpeg = samples::mpeg1_stream();
    mpeg[17] = 0x0D; // not 6 plus whole stream entries
    QTest::newRow("MPEG system header length") << mpeg;
    QByteArray no_marker = samples::mpeg1_stream({2, true, 7, 2, false});
    // Clears bit 2 (mask 0x04) of byte 6 and leaves the rest. The cast is needed because the
    // result is an int.
    no_marker[6] = static_cast<char>(no_marker[6] & ~0x04); // MPEG-2 clock marker
    QTest::newRow("MPEG-2 clock marker") << no_marker;
    QByteArray bad_stream = samples::mpeg1_stream({2, true, 7, 1, false});
    bad_stream[24] = static_cast<char>(0xA0); // a stream identifier below B8
    QTest::newRow("MPEG stream entry") << bad_stream;
    // Uniform buffers of zeros or of 0xFF must match no test.
    QTest::newRow("zeros") << QByteArray(512, '\0');
    QTest::newRow("0xFF") << QByteArray(512, '\xFF');
}

void TestFileTypes::near_misses()
{
    QFETCH(QByteArray, bytes);
    QCOMPARE(type_text(type_of(bytes)), QStringLiteral("(null)"));
}

// Buffers that two tests accept get the type of the earlier test.
void TestFileTypes::test_order_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("type");

    // The compound header is at offset 0 and the PDF version text at offset 100, inside the PDF
    // search window, so both tests accept the buffer and the compound test must run first.
    QByteArray ole = padded(hex("d0cf11e0a1b11ae1"));
    ole.replace(100, 8, "%PDF-1.4");
    QTest::newRow("compound document before PDF") << ole << "(compound document)";
    // "ftyp" lands at offset 4, where a MOV atom name sits after its 4-byte size, as in the "MOV
    // ftyq" row.
    QTest::newRow("JPEG before MOV atom") << padded(hex("ffd8ffe1") + "ftyp") << "JPG";
    // "skip" fills the RIFF size field and so sits where a MOV atom name would be.
    QTest::newRow("AVI before MOV atom") << padded(QByteArray("RIFFskipAVI LIST")) << "AVI";
    QTest::newRow("WAV before MOV atom") << padded(QByteArray("RIFFmoovWAVE")) << "WAV";
    QByteArray mpeg = samples::mpeg1_stream();
    mpeg.replace(200, 8, "%PDF-1.4");
    QTest::newRow("MPG before PDF") << mpeg << "MPG";
    QTest::newRow("RDC before PDF") << padded(rdc_header() + " %PDF-1.2") << "RDC";
    QTest::newRow("RAF before PDF") << padded("FUJIFILMCCD-RAW %PDF-1.2") << "RAF";
    QTest::newRow("PDF before PSD") << padded(hex("38425053000100000000000000") + "%PDF-1.4") << "PDF";
    QByteArray pdf_mts = mts_packet();
    // The PDF text overwrites filler at offset 100, while the packet's 0x47 and "HDMV" stay in
    // place, so only the order decides.
    pdf_mts.replace(100, 8, "%PDF-1.4");
    QTest::newRow("PDF before MTS") << pdf_mts << "PDF";
    QTest::newRow("MP3 before PDF") << padded(hex("4944330300") + "%PDF-1.4") << "MP3";
    QTest::newRow("PNG before PDF") << padded(hex("89504e470d0a1a0a") + "%PDF-1.4") << "PNG";
    QTest::newRow("TIF before PDF") << padded(hex("49492a0008000000") + "%PDF-1.4") << "TIF";
}

void TestFileTypes::test_order()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, type);
    QCOMPARE(type_text(type_of(bytes)), type);
}

// Rows of the signature table are tried before every built-in test, in table
// order; a row longer than the bytes at hand is skipped.
void TestFileTypes::signature_table_comes_first()
{
    // Builds one signature row. A mask character 'x' makes that byte count; any other character,
    // here '.', leaves the byte free. Every row below gives a mask as long as its bytes.
    auto row = [](const char* name, const QByteArray& bytes, const QByteArray& mask) {
        signature_t s;
        s.name = name;
        s.bytes.assign(bytes.begin(), bytes.end());
        for (char m : mask)
            s.mask.push_back(m == 'x');
        return s;
    };
    const QByteArray jpeg = samples::qt_image("jpeg");
    QCOMPARE(type_text(type_of(jpeg)), QStringLiteral("JPG"));
    // signatures is the shared table that get_file_type reads, so the rows set here hold for every
    // later call until cleared. XJP leaves its fourth byte free and comes before YJP, so XJP wins
    // on any buffer both accept.
    signatures = {row("LONG", QByteArray(600, '\xFF'), QByteArray(600, 'x')),
                  row("XJP", hex("ffd8ff00"), "xxx."), row("YJP", hex("ffd8ffe0"), "xxxx")};
    QCOMPARE(type_text(type_of(jpeg)), QStringLiteral("XJP"));
    // Three bytes are shorter than XJP's four, so the row is skipped, and the built-in tests also
    // type nothing at that length.
    QCOMPARE(type_text(type_of(jpeg, 3)), QStringLiteral("(null)"));
    // 600 bytes of 0xFF fill LONG exactly; at 599 LONG is skipped, and the built-in tests reject a
    // uniform 0xFF buffer.
    QCOMPARE(type_text(type_of(QByteArray(600, '\xFF'))), QStringLiteral("LONG"));
    QCOMPARE(type_text(type_of(QByteArray(599, '\xFF'))), QStringLiteral("(null)"));
    // A buffer that matches no row still reaches the built-in tests.
    QCOMPARE(type_text(type_of(samples::qt_image("png"))), QStringLiteral("PNG"));
    // Clearing restores the empty table that the final check and the later test slots expect.
    signatures.clear();
    QCOMPARE(type_text(type_of(jpeg)), QStringLiteral("JPG"));
}

// The version text is searched in the first 1,024 bytes, at offsets below
// the window minus the pattern's length.
void TestFileTypes::pdf_search_window()
{
    // Returns size spaces with "%PDF-1.7" (8 bytes) written at offset.
    auto at = [](int offset, int size) {
        QByteArray a(size, ' ');
        a.replace(offset, 8, "%PDF-1.7");
        return a;
    };
    // The window is 1,024 bytes and the pattern 8, so the last offset searched is 1,015. At 1,016
    // the text is missed even in a 2,048-byte buffer, because the window does not grow with the
    // buffer.
    QCOMPARE(type_text(type_of(at(1015, 1024))), QStringLiteral("PDF"));
    QCOMPARE(type_text(type_of(at(1016, 1024))), QStringLiteral("(null)"));
    QCOMPARE(type_text(type_of(at(1016, 2048))), QStringLiteral("(null)"));
    // Short buffers shrink the window. With 9 bytes, offset 0 is below 9 minus 8 and is found;
    // with 8 bytes no offset is below 0. Likewise 500 is below 600 minus 8.
    QCOMPARE(type_text(type_of(at(0, 9))), QStringLiteral("PDF"));
    QCOMPARE(type_text(type_of(at(0, 8))), QStringLiteral("(null)"));
    QCOMPARE(type_text(type_of(at(500, 600))), QStringLiteral("PDF"));
    ExactBuffer one(at(1015, 1024));
    QVERIFY(find_digit_pattern(one.data(), one.length()));
    // A null pointer, or a length of zero, finds nothing.
    QVERIFY(!find_digit_pattern(nullptr, 100));
    QVERIFY(!find_digit_pattern(one.data(), 0));
}

// Every prefix of the real files: typing never reads past its length.
void TestFileTypes::real_files_never_read_past_their_length()
{
    const QList<QByteArray> files = {samples::qt_image("jpeg"), samples::qt_image("png"), samples::qt_image("bmp"),
                                     samples::gif_file(),       samples::wav_file(333),   samples::avi_file(),
                                     samples::mpeg1_stream(),   samples::pdf_file(),      mts_packet()};
    for (const QByteArray& file : files) {
        QVERIFY(!file.isEmpty());
        // Every prefix from 0 to 1,200 bytes is typed, and the results are not checked; only an
        // out-of-range read would fail. 1,200 still runs past the 1,024-byte PDF window.
        const qsizetype limit = std::min<qsizetype>(file.size(), 1200);
        for (qsizetype n = 0; n <= limit; ++n)
            type_of(file, n);
    }
    // Null data and a negative length both give no type.
    QCOMPARE(get_file_type(nullptr, 512), nullptr);
    const unsigned char byte = 0xFF;
    QCOMPARE(get_file_type(&byte, -1), nullptr);
}

void TestFileTypes::uniform()
{
    // No bytes, a single byte and a negative length all count as uniform.
    QVERIFY(is_uniform(nullptr, 0));
    const unsigned char one = 7;
    QVERIFY(is_uniform(&one, 1));
    QVERIFY(is_uniform(&one, -5));
    QByteArray same(4096, '\xE5');
    QVERIFY(is_uniform(ExactBuffer(same).data(), same.size()));
    QByteArray last = same;
    last[last.size() - 1] = 0;
    // Changing only the last byte, or only the first, breaks uniformity, so both ends are
    // compared.
    QVERIFY(!is_uniform(ExactBuffer(last).data(), last.size()));
    QByteArray first = same;
    first[0] = 0;
    QVERIFY(!is_uniform(ExactBuffer(first).data(), first.size()));
    // With the length one short, the changed last byte lies outside it, and the buffer counts as
    // uniform again.
    QVERIFY(is_uniform(ExactBuffer(last).data(), last.size() - 1));
}

void TestFileTypes::classes_data()
{
    QTest::addColumn<QByteArray>("ext");
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("jpg");
    QTest::addColumn<bool>("raw");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<bool>("document");
    QTest::addColumn<qint64>("max");

    // max_file_size is read when the rows are built. Rows whose cap is the option expect whatever
    // it holds then; max_size_follows_the_option restores it after changing it.
    const qint64 option = max_file_size;
    QTest::newRow("MOV") << QByteArray("MOV") << true << false << false << false << false << option;
    QTest::newRow("mts lower case") << QByteArray("mts") << true << false << false << false << false << option;
    QTest::newRow("3G2") << QByteArray("3G2") << true << false << false << false << false << option;
    // M4V and the other M4 extensions belong to no class here, although
    // max_size_follows_the_option shows M4V taking the option's cap.
    QTest::newRow("M4V") << QByteArray("M4V") << false << false << false << false << false << option;
    QTest::newRow("m4a") << QByteArray("m4a") << false << false << false << false << false << option;
    QTest::newRow("M4B") << QByteArray("M4B") << false << false << false << false << false << option;
    QTest::newRow("M4P") << QByteArray("M4P") << false << false << false << false << false << option;
    QTest::newRow("JPG") << QByteArray("JPG") << false << true << false << true << false << qint64(21504000);
    QTest::newRow("jpeg") << QByteArray("jpeg") << false << true << false << true << false << qint64(21504000);
    QTest::newRow("JXX") << QByteArray("JXX") << false << true << false << true << false << qint64(21504000);
    QTest::newRow("nef lower case") << QByteArray("nef") << false << false << true << true << false
                                    << qint64(21504000);
    QTest::newRow("X3F") << QByteArray("X3F") << false << false << true << true << false << qint64(21504000);
    QTest::newRow("RAF") << QByteArray("RAF") << false << false << true << true << false << qint64(102400000);
    QTest::newRow("TIF") << QByteArray("TIF") << false << false << false << true << false << qint64(102400000);
    QTest::newRow("PSD") << QByteArray("PSD") << false << false << false << true << false << qint64(21504000);
    QTest::newRow("PDF") << QByteArray("PDF") << false << false << false << false << true << option;
    QTest::newRow("txt") << QByteArray("txt") << false << false << false << false << true << option;
    // The first two bytes of compound_doc_type, used as an extension, count as a document; the "D0
    // 0D" row below does not.
    QTest::newRow("compound code") << QByteArray(compound_doc_type, 2) << false << false << false << false << true
                                   << option;
    QTest::newRow("D0 0D") << QByteArray("\xD0\x0D") << false << false << false << false << false
                           << qint64(21504000);
    QTest::newRow("WAV") << QByteArray("WAV") << false << false << false << false << false << qint64(21504000);
    // Partial, longer and empty extensions match no class and get the 21504000 cap.
    QTest::newRow("JP") << QByteArray("JP") << false << false << false << false << false << qint64(21504000);
    QTest::newRow("JPGX") << QByteArray("JPGX") << false << false << false << false << false << qint64(21504000);
    QTest::newRow("empty") << QByteArray("") << false << false << false << false << false << qint64(21504000);
}

void TestFileTypes::classes()
{
    QFETCH(QByteArray, ext);
    QFETCH(bool, video);
    QFETCH(bool, jpg);
    QFETCH(bool, raw);
    QFETCH(bool, picture);
    QFETCH(bool, document);
    QFETCH(qint64, max);
    // constData of a QByteArray is always NUL-terminated, so each class function gets a proper C
    // string, the empty one included.
    const char* e = ext.constData();
    QCOMPARE(is_video_file(e), video);
    QCOMPARE(is_jpg_file(e), jpg);
    QCOMPARE(is_raw_file(e), raw);
    QCOMPARE(is_picture_file(e), picture);
    QCOMPARE(is_document_file(e), document);
    QCOMPARE(get_max_file_size(e), max);
}

// Movies and documents may reach what a FAT file holds unless the option
// says less; the option reaches them; other caps stay; no extension is in no
// class.
void TestFileTypes::max_size_follows_the_option()
{
    // The default is one byte under 4 GiB, 4294967295. Setting 716800000 shows that AVI, M4V and
    // DOC follow the option, while the JPG and TIF caps stay fixed.
    const std::int64_t saved = max_file_size;
    QCOMPARE(saved, std::int64_t(4) * 1024 * 1024 * 1024 - 1);
    max_file_size = 716800000;
    QCOMPARE(get_max_file_size("AVI"), max_file_size);
    QCOMPARE(get_max_file_size("M4V"), max_file_size);
    QCOMPARE(get_max_file_size("DOC"), max_file_size);
    QCOMPARE(get_max_file_size("JPG"), std::int64_t(21504000));
    QCOMPARE(get_max_file_size("TIF"), std::int64_t(102400000));
    // Restored before the last checks, so later code sees the default again.
    max_file_size = saved;
    // A null extension gets the same cap as an unknown or empty one, and belongs to no class.
    QCOMPARE(get_max_file_size(nullptr), std::int64_t(21504000));
    QVERIFY(!is_video_file(nullptr) && !is_jpg_file(nullptr) && !is_raw_file(nullptr) && !is_picture_file(nullptr) &&
            !is_document_file(nullptr) && !is_compound_doc_type(nullptr));
}

void TestFileTypes::crw_or_x3f_nodes()
{
    // The 8-byte name and 3-byte extension are copied without a terminator. make_unique
    // value-initialises the rest of the node to zero.
    auto node_with = [](const char* ext) {
        auto node = std::make_unique<dir_t>();
        std::memcpy(node->name, "IMG_0001", 8);
        std::memcpy(node->ext, ext, 3);
        return node;
    };
    QVERIFY(is_crw_or_x3f(node_with("CRW").get()));
    QVERIFY(is_crw_or_x3f(node_with("X3F").get()));
    // Matching is case-sensitive and uses all three characters: "crw" and "CR2" are both rejected.
    QVERIFY(!is_crw_or_x3f(node_with("crw").get()));
    QVERIFY(!is_crw_or_x3f(node_with("CR2").get()));
    QVERIFY(!is_crw_or_x3f(node_with("JPG").get()));
    QVERIFY(!is_crw_or_x3f(nullptr));
}

QTEST_MAIN(TestFileTypes)
#include "test_file_types.moc"
