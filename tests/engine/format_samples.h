#pragma once
// Sample files of the formats the engine types and sizes, made at test time:
// pictures written by Qt's image writers, and sound, movie, document and
// camera headers written by hand.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QPainter>

#include <cstdint>
#include <memory>
#include <vector>

namespace samples {

// A copy of the first `n` bytes of `bytes` in a heap block of exactly `n`
// bytes, so that AddressSanitizer reports any read past them.
class ExactBuffer {
public:
    ExactBuffer(const QByteArray& bytes, qsizetype n) : size(n), block(new unsigned char[static_cast<size_t>(n)])
    {
        if (n > 0)
            std::memcpy(block.get(), bytes.constData(), static_cast<size_t>(n));
    }
    explicit ExactBuffer(const QByteArray& bytes) : ExactBuffer(bytes, bytes.size()) {}
    const unsigned char* data() const { return block.get(); }
    int length() const { return static_cast<int>(size); }
    std::size_t ulength() const { return static_cast<std::size_t>(size); }

private:
    qsizetype size;
    std::unique_ptr<unsigned char[]> block;
};

inline void put_le16(QByteArray& a, int v)
{
    a.append(char(v & 0xFF));
    a.append(char((v >> 8) & 0xFF));
}
inline void put_le32(QByteArray& a, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        a.append(char((v >> (8 * i)) & 0xFF));
}
inline void put_be16(QByteArray& a, int v)
{
    a.append(char((v >> 8) & 0xFF));
    a.append(char(v & 0xFF));
}
inline void put_be32(QByteArray& a, std::uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        a.append(char((v >> (8 * i)) & 0xFF));
}
inline void set_le32(QByteArray& a, qsizetype at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        a[at + i] = char((v >> (8 * i)) & 0xFF);
}
inline void set_le16(QByteArray& a, qsizetype at, int v)
{
    a[at] = char(v & 0xFF);
    a[at + 1] = char((v >> 8) & 0xFF);
}

// A picture with some detail, so that compressed formats have real scan data.
inline QImage test_picture(int w = 64, int h = 48)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) & 0xFF, (x * y) & 0xFF, (x ^ y) * 5 & 0xFF));
    QPainter painter(&image);
    painter.drawEllipse(5, 5, w / 2, h / 2);
    return image;
}

// The picture written by Qt's writer for `format`; empty when Qt cannot write
// the format here.
inline QByteArray qt_image(const char* format, int w = 64, int h = 48)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(test_picture(w, h)))
        return {};
    return bytes;
}

// A JPEG segment: marker, length (counting itself) and body.
inline QByteArray segment(unsigned marker, const QByteArray& body)
{
    QByteArray a;
    a.append('\xFF');
    a.append(char(marker));
    put_be16(a, static_cast<int>(body.size() + 2));
    a.append(body);
    return a;
}

// A small baseline JPEG from Qt, its SOI cut off, to put behind other
// markers.
inline QByteArray jpeg_after_soi()
{
    return qt_image("jpeg").mid(2);
}

// The JPEG rebuilt to start with a segment of the kind `first` right after
// its start of image, as writers that leave out APP0 and APP1 do: DB or C4
// (its tables of that kind moved first), FE (a comment) or E1 (an EXIF block
// without JFIF). The APP0 segment is left out; the scan data stays.
inline QByteArray jpeg_starting_with(unsigned first, const QByteArray& jpeg)
{
    QList<QByteArray> segments;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at + 1]) != 0xDA) {
        const int length = static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]);
        segments.append(jpeg.mid(at, 2 + length));
        at += 2 + length;
    }
    QByteArray out("\xFF\xD8", 2);
    if (first == 0xFE)
        out += segment(0xFE, "written without an application segment");
    else if (first == 0xE1)
        out += segment(0xE1, QByteArray("Exif\0\0II*\0\x08\0\0\0\0\0\0\0\0\0", 20));
    const auto marker = [](const QByteArray& s) { return static_cast<unsigned char>(s[1]); };
    for (const QByteArray& s : segments)
        if (marker(s) == first)
            out += s;
    for (const QByteArray& s : segments)
        if (marker(s) != first && marker(s) != 0xE0)
            out += s;
    return out + jpeg.mid(at);
}

// A raw picture laid out as cameras write them: TIFF directories first, the
// JPEG preview that IFD0 names at `preview_at`, and `sensor_bytes` of sensor
// data that a SubIFD's strip names behind it.
inline QByteArray tiff_raw(const QByteArray& preview, qsizetype preview_at, int sensor_bytes)
{
    const std::uint32_t sub_ifd = 8 + 2 + 5 * 12 + 4;
    const std::uint32_t sensor_at = static_cast<std::uint32_t>(preview_at + preview.size());
    QByteArray raw("II*\0", 4);
    put_le32(raw, 8);
    const auto entry = [&raw](int tag, std::uint32_t value) {
        put_le16(raw, tag);
        put_le16(raw, 4); // LONG
        put_le32(raw, 1);
        put_le32(raw, value);
    };
    put_le16(raw, 5);
    entry(0x100, 320);
    entry(0x101, 240);
    entry(0x14A, sub_ifd);
    entry(0x201, static_cast<std::uint32_t>(preview_at));
    entry(0x202, static_cast<std::uint32_t>(preview.size()));
    put_le32(raw, 0);
    put_le16(raw, 4);
    entry(0x100, 100);
    entry(0x101, 100);
    entry(0x111, sensor_at);
    entry(0x117, static_cast<std::uint32_t>(sensor_bytes));
    put_le32(raw, 0);
    std::uint32_t noise = 77;
    while (raw.size() < preview_at)
        raw.append(static_cast<char>((noise = noise * 1103515245u + 12345u) >> 24));
    raw.append(preview);
    for (int i = 0; i < sensor_bytes; ++i)
        raw.append(static_cast<char>((noise = noise * 1103515245u + 12345u) >> 24));
    return raw;
}

// An EXIF block holding a thumbnail (a whole JPEG with its own end marker).
inline QByteArray exif_app1()
{
    QByteArray body("Exif\0\0", 6);
    body.append(QByteArray::fromHex("49492a0008000000"));
    body.append(QByteArray::fromHex("0100")); // one entry: JPEGInterchangeFormat
    body.append(QByteArray::fromHex("0102040001000000"));
    put_le32(body, 26);
    body.append(QByteArray(4, '\0'));
    body.append(qt_image("jpeg", 16, 12));
    return segment(0xE1, body);
}

// A 1x1 GIF (Qt has no GIF writer): header, screen, global colours, image,
// LZW data, trailer.
inline QByteArray gif_file(const char* version = "GIF89a")
{
    QByteArray a(version);
    put_le16(a, 1);
    put_le16(a, 1);
    a.append("\x80\x00\x00", 3);           // global colour table of 2
    a.append("\x00\x00\x00\xFF\xFF\xFF", 6); // black, white
    a.append("\x2C", 1);
    put_le16(a, 0);
    put_le16(a, 0);
    put_le16(a, 1);
    put_le16(a, 1);
    a.append("\x00\x02\x02\x44\x01\x00\x3B", 7);
    return a;
}

// A PCM WAV: 8 kHz mono 8-bit, `samples` bytes of sound (odd counts get the
// pad byte), and optionally a LIST chunk after the data.
inline QByteArray wav_file(int samples, bool list_after = false)
{
    QByteArray a("RIFF");
    put_le32(a, 0);
    a.append("WAVE");
    a.append("fmt ");
    put_le32(a, 16);
    put_le16(a, 1);
    put_le16(a, 1);
    put_le32(a, 8000);
    put_le32(a, 8000);
    put_le16(a, 1);
    put_le16(a, 8);
    a.append("data");
    put_le32(a, static_cast<std::uint32_t>(samples));
    for (int i = 0; i < samples; ++i)
        a.append(char(0x80 + (i % 17)));
    if (samples & 1)
        a.append('\0');
    if (list_after) {
        a.append("LIST");
        put_le32(a, 4);
        a.append("INFO");
    }
    set_le32(a, 4, static_cast<std::uint32_t>(a.size() - 8));
    return a;
}

// The start of an AVI: RIFF, "AVI ", the header list with its main header.
inline QByteArray avi_file()
{
    QByteArray a("RIFF");
    put_le32(a, 0);
    a.append("AVI ");
    a.append("LIST");
    put_le32(a, 4 + 8 + 56);
    a.append("hdrl");
    a.append("avih");
    put_le32(a, 56);
    put_le32(a, 40000); // microseconds per frame
    a.append(QByteArray(52, '\0'));
    a.append("LIST");
    put_le32(a, 4 + 8 + 2);
    a.append("movi");
    a.append("00dc");
    put_le32(a, 2);
    a.append("\x01\x02", 2);
    set_le32(a, 4, static_cast<std::uint32_t>(a.size() - 8));
    return a;
}

// A QuickTime/MP4 file whose first atom is `atom`.
inline QByteArray mov_file(const char* atom)
{
    QByteArray a;
    put_be32(a, 20);
    a.append(atom, 4);
    a.append("qt  ");
    put_be32(a, 0x200);
    a.append("qt  ");
    put_be32(a, 16);
    a.append("free");
    a.append(QByteArray(8, '\0'));
    return a;
}

// A small PDF; `extra_update` appends an incremental update with its own
// "%%EOF". Bodies are padded so that every "%%EOF" lies past offset 1,024.
inline QByteArray pdf_file(bool extra_update = false, const char* line_end = "\n")
{
    QByteArray a("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    a.append("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    a.append("2 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n");
    a.append("3 0 obj\n<< /Length 1100 >>\nstream\n");
    a.append(QByteArray(1100, 'x'));
    a.append("\nendstream\nendobj\n");
    a.append("trailer\n<< /Root 1 0 R >>\nstartxref\n0\n%%EOF");
    a.append(line_end);
    if (extra_update) {
        a.append("4 0 obj\n<< /Producer (update) >>\nendobj\n");
        a.append("trailer\n<< /Root 1 0 R /Prev 0 >>\nstartxref\n0\n%%EOF");
        a.append(line_end);
    }
    return a;
}

// Writes bit fields most significant bit first.
class BitWriter {
public:
    void put(std::uint64_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (used % 8 == 0)
                bytes.append('\0');
            if ((value >> i) & 1)
                bytes[bytes.size() - 1] = char(bytes.back() | (0x80 >> (used % 8)));
            ++used;
        }
    }
    void put_bytes(const QByteArray& more)
    {
        for (char c : more)
            put(static_cast<unsigned char>(c), 8);
    }
    // A 33-bit clock: 3 + 15 + 15 bits, each followed by a marker bit.
    void clock(std::uint64_t value, unsigned markers = 7)
    {
        put(value >> 30, 3);
        put(markers & 1, 1);
        put((value >> 15) & 0x7FFF, 15);
        put((markers >> 1) & 1, 1);
        put(value & 0x7FFF, 15);
        put((markers >> 2) & 1, 1);
    }
    QByteArray bytes;
    std::int64_t used = 0;
};

// An MPEG-1 system stream (or an MPEG-2 program stream): packs with a system
// header in the first, packets of a video and (unless left out) an audio
// stream (time stamps, buffer fields, stuffing, a private stream 2 packet)
// and, unless left out, the end code.
struct MpegOptions {
    int packs = 2;
    bool end_code = true;
    unsigned pack_markers = 7;
    int version = 1;   // 2: MPEG-2 packs and packets
    bool audio = true; // false: one stream, a one-entry system header
};

inline QByteArray mpeg1_stream(const MpegOptions& options = {})
{
    BitWriter w;
    const bool two = options.version == 2;
    for (int p = 0; p < options.packs; ++p) {
        const std::uint64_t scr = 90000u * static_cast<unsigned>(p) + 1234;
        const unsigned markers = p == options.packs - 1 ? options.pack_markers : 7;
        w.put(0x000001BA, 32);
        if (two) {
            w.put(0x1, 2);
            w.clock(scr, markers);
            w.put(0, 9); // clock extension
            w.put(1, 1);
            w.put(2520, 22); // mux rate
            w.put(0x3, 2);
            w.put(0x1F, 5);
            w.put(2, 3); // two stuffing bytes
            w.put(0xFFFF, 16);
        } else {
            w.put(0x2, 4);
            w.clock(scr, markers);
            w.put(1, 1);
            w.put(2520, 22); // mux rate
            w.put(1, 1);
        }
        if (p == 0) {
            const QList<unsigned> ids = options.audio ? QList<unsigned>{0xE0u, 0xC0u} : QList<unsigned>{0xE0u};
            w.put(0x000001BB, 32);
            w.put(6 + 3 * ids.size(), 16); // header length: 6 + the stream entries
            w.put(1, 1);
            w.put(2520, 22); // rate bound
            w.put(1, 1);
            w.put(1, 6);  // audio bound
            w.put(0, 1);  // fixed
            w.put(0, 1);  // CSPS
            w.put(1, 1);  // audio lock
            w.put(1, 1);  // video lock
            w.put(1, 1);  // marker
            w.put(1, 5);  // video bound
            w.put(two ? 0x7F : 0xFF, 8);
            for (unsigned id : ids) {
                w.put(id, 8);
                w.put(0x3, 2);
                w.put(id == 0xE0 ? 1 : 0, 1);
                w.put(46, 13);
            }
        }
        if (two) {
            // MPEG-2 packets: '10', flags, a PTS in the header data.
            QByteArray payload(40, char(0x11 + p));
            w.put(0x000001E0, 32);
            w.put(3 + 5 + payload.size(), 16);
            w.put(0x80, 8);
            w.put(0x80, 8); // PTS only
            w.put(5, 8);
            w.put(0x2, 4);
            w.clock(3600);
            w.put_bytes(payload);
            if (options.audio) {
                w.put(0x000001C0, 32);
                w.put(3 + 25, 16);
                w.put_bytes(QByteArray::fromHex("800000"));
                w.put_bytes(QByteArray(25, char(0x22)));
            }
            continue;
        }
        // Video: stuffing, buffer fields, PTS and DTS.
        {
            QByteArray payload(40, char(0x11 + p));
            const int header = 2 + 2 + 10;
            w.put(0x000001E0, 32);
            w.put(header + payload.size(), 16);
            w.put_bytes(QByteArray("\xFF\xFF", 2));
            w.put(0x1, 2);
            w.put(1, 1);
            w.put(46, 13);
            w.put(0x3, 4);
            w.clock(3600);
            w.put(0x1, 4);
            w.clock(1800);
            w.put_bytes(payload);
        }
        // Audio: PTS only.
        if (options.audio) {
            QByteArray payload(25, char(0x22));
            w.put(0x000001C0, 32);
            w.put(5 + payload.size(), 16);
            w.put(0x2, 4);
            w.clock(3600);
            w.put_bytes(payload);
        }
        // Padding without time stamps, then a private stream 2 packet.
        {
            w.put(0x000001BE, 32);
            w.put(1 + 7, 16);
            w.put(0x0F, 8);
            w.put_bytes(QByteArray(7, char(0xFF)));
            w.put(0x000001BF, 32);
            w.put(5, 16);
            w.put_bytes(QByteArray("\x01\x02\x03\x04\x05", 5));
        }
    }
    if (options.end_code)
        w.put(0x000001B9, 32);
    return w.bytes;
}

} // namespace samples
