/*
 * Builds small TIFF and DNG files in memory, byte by byte, without using Qt's TIFF writer. Each
 * tag becomes an Entry whose value is already encoded little-endian. shorts, longs, bytes, ascii
 * and rationals create these entries, ifd_size predicts how many bytes a directory will take, and
 * write_ifd lays a directory out at a given file offset. make_test_dng first produces the preview
 * and raw payloads, then builds both directories with placeholder offsets. It computes where every
 * part will land from those sizes, patches the offsets in, and joins header, IFD0, SubIFD, preview
 * and raw. make_plain_tiff does the same with one directory and one strip.
 */
#include "dng_writer.h"

#include <QBuffer>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// The field type numbers TIFF assigns, limited to the ones the builders below write.
enum Type : quint16 { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SRational = 10 };

struct Entry
{
    quint16 tag;
    quint16 type;
    // Counts items of the entry's type, not bytes: a string counts its NUL, and a rational pair
    // counts once.
    quint32 count;
    QByteArray value; // little-endian, count items
};

void put16(QByteArray& out, quint16 v)
{
    // Low byte first, matching the little-endian "II" byte order both files declare in their
    // header.
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

void put32(QByteArray& out, quint32 v)
{
    // Lower half first, so put32(out, 8) appends 08 00 00 00.
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

Entry shorts(quint16 tag, std::initializer_list<quint16> values)
{
    Entry e{tag, Short, quint32(values.size()), {}};
    for (quint16 v : values)
        put16(e.value, v);
    return e;
}

Entry longs(quint16 tag, std::initializer_list<quint32> values)
{
    Entry e{tag, Long, quint32(values.size()), {}};
    for (quint32 v : values)
        put32(e.value, v);
    return e;
}

Entry bytes(quint16 tag, std::initializer_list<quint8> values)
{
    Entry e{tag, Byte, quint32(values.size()), {}};
    for (quint8 v : values)
        e.value.append(char(v));
    return e;
}

Entry ascii(quint16 tag, const QByteArray& text)
{
    QByteArray value = text;
    // The NUL is stored and counted: "TestModel" becomes 10 bytes with count 10, too long to sit
    // inside the entry, so it is written after the directory.
    value.append('\0');
    return Entry{tag, Ascii, quint32(value.size()), value};
}

Entry rationals(quint16 tag, quint16 type, std::initializer_list<double> values)
{
    Entry e{tag, type, quint32(values.size()), {}};
    for (double v : values) {
        // Each value becomes a fraction over 10000, rounded: 0.5 is 5000/10000 and -1.5372 is
        // -15372/10000. The numerator is stored as its 32-bit two's-complement pattern, so one
        // routine serves both unsigned and signed rationals.
        put32(e.value, quint32(qint32(qRound(v * 10000))));
        put32(e.value, 10000);
    }
    return e;
}

// Bytes an IFD takes with the values that do not fit in their entries.
qint64 ifd_size(const std::vector<Entry>& entries)
{
    // 2 bytes of entry count, 12 per entry and 4 for the next-directory offset, plus each value
    // longer than 4 bytes padded to even. For example, nine signed rationals add 72 bytes. This
    // must agree with write_ifd, because offsets are computed from it before anything is written.
    qint64 size = 2 + 12 * qint64(entries.size()) + 4;
    for (const Entry& e : entries)
        if (e.value.size() > 4)
            size += (e.value.size() + 1) & ~1;
    return size;
}

QByteArray write_ifd(std::vector<Entry> entries, quint32 at)
{
    // Tags must appear in ascending order, so entries appended later (make, model) still land in
    // place.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
    QByteArray head, extra;
    // Out-of-line values begin right after the 4-byte next offset, the same size ifd_size assumes.
    quint32 extra_at = at + 2 + 12 * quint32(entries.size()) + 4;
    put16(head, quint16(entries.size()));
    for (const Entry& e : entries) {
        put16(head, e.tag);
        put16(head, e.type);
        put32(head, e.count);
        if (e.value.size() <= 4) {
            QByteArray value = e.value;
            // Values of up to 4 bytes sit inline, left-aligned and zero-padded.
            value.append(QByteArray(4 - value.size(), '\0'));
            head.append(value);
        } else {
            // Longer values are referenced by absolute file offset, which is why the directory's
            // own position is passed in.
            put32(head, extra_at + quint32(extra.size()));
            extra.append(e.value);
            // Keeps every out-of-line value starting at an even offset.
            if (extra.size() & 1)
                extra.append('\0');
        }
    }
    // A zero next offset ends the chain; the SubIFD is reached only through IFD0's pointer entry.
    put32(head, 0);
    return head + extra;
}

} // namespace

TestDng make_test_dng(const TestDngOptions& o)
{
    TestDng dng;

    // A preview that is easy to recognise: four coloured quarters.
    QImage preview(o.preview_width, o.preview_height, QImage::Format_RGB32);
    // A supplied JPEG is stored unchanged; preview_image then stays null and the picture is never
    // painted.
    if (!o.preview_jpeg.isEmpty()) {
        dng.preview = o.preview_jpeg;
    } else {
        QPainter painter(&preview);
        const int w = o.preview_width, h = o.preview_height;
        // Using w - w/2 for the right half leaves no unpainted column on odd sizes: w = 161 gives
        // 80 and 81.
        painter.fillRect(0, 0, w / 2, h / 2, Qt::red);
        painter.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
        painter.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
        painter.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::white);
        painter.end();
        QBuffer jpeg(&dng.preview);
        jpeg.open(QIODevice::WriteOnly);
        preview.save(&jpeg, "JPEG", 90);
        jpeg.close();
        dng.preview_image = preview;
    }

    // A mosaic with a soft horizontal gradient under an RGGB pattern.
    QByteArray raw;
    raw.reserve(o.raw_width * o.raw_height * 2);
    for (int y = 0; y < o.raw_height; ++y)
        for (int x = 0; x < o.raw_width; ++x) {
            // Rises from 200 at the left edge toward white_level - 200, in unsigned arithmetic;
            // with the defaults (128 wide, 4095) column 127 gives 200 + 127*3695/128 = 3866.
            const unsigned level = 200 + unsigned(x) * (o.white_level - 400) / unsigned(o.raw_width);
            const bool red = (y % 2 == 0) && (x % 2 == 0);
            const bool blue = (y % 2 == 1) && (x % 2 == 1);
            // Even row and even column holds the full level, odd/odd holds half, and the other two
            // sites hold three quarters, so each colour site differs.
            put16(raw, quint16(red ? level : blue ? level / 2 : level * 3 / 4));
        }

    // Runs before IFD0 is built so that its byte-count entry records the bitmap's size (3 bytes
    // per pixel) rather than the JPEG's.
    if (o.bitmap_preview) {
        dng.preview.clear();
        for (int y = 0; y < o.preview_height; ++y)
            for (int x = 0; x < o.preview_width; ++x) {
                const QRgb c = preview.pixel(x, y);
                dng.preview.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
            }
    }
    if (o.lossy) {
        QImage linear(o.raw_width, o.raw_height, QImage::Format_RGB32);
        for (int y = 0; y < o.raw_height; ++y)
            for (int x = 0; x < o.raw_width; ++x) {
                // Levels run from 20 to 219 across the width, with green and blue scaled down, all
                // within 8 bits.
                const int level = 20 + x * 200 / o.raw_width;
                linear.setPixel(x, y, qRgb(level, level * 3 / 4, level / 2));
            }
        raw.clear();
        // The whole picture becomes one JPEG; the tile entries below make the tile as wide and
        // tall as the image.
        QBuffer tile(&raw);
        tile.open(QIODevice::WriteOnly);
        linear.save(&tile, "JPEG", 95);
    }

    // Each offset is a one-long placeholder, so replacing it later keeps the entry inline and
    // leaves ifd_size's result unchanged.
    std::vector<Entry> ifd0 = {
        longs(254, {1}),
        longs(256, {quint32(o.preview_width)}),
        longs(257, {quint32(o.preview_height)}),
        shorts(258, {8, 8, 8}),
        shorts(259, {quint16(o.bitmap_preview ? 1 : 7)}),
        shorts(262, {quint16(o.bitmap_preview ? 2 : 6)}),
        longs(273, {0}), // preview offset, set below
        shorts(274, {1}),
        shorts(277, {3}),
        longs(278, {quint32(o.preview_height)}),
        longs(279, {quint32(dng.preview.size())}),
        shorts(284, {1}),
        longs(330, {0}), // SubIFD offset, set below
        bytes(50706, {1, 4, 0, 0}),
        bytes(50707, {1, 1, 0, 0}),
        rationals(50721, SRational,
                  {3.2406, -1.5372, -0.4986, -0.9689, 1.8758, 0.0415, 0.0557, -0.2040, 1.0570}),
        rationals(50728, Rational, {0.5, 1.0, 0.6}),
        shorts(50778, {21}),
    };
    // Empty texts leave the tag out, so the directory size and everything after it follow the
    // options.
    if (!o.make.isEmpty())
        ifd0.push_back(ascii(271, o.make));
    if (!o.model.isEmpty())
        ifd0.push_back(ascii(272, o.model));
    if (!o.unique_camera_model.isEmpty())
        ifd0.push_back(ascii(50708, o.unique_camera_model));

    std::vector<Entry> sub = {
        longs(254, {0}),
        longs(256, {quint32(o.raw_width)}),
        longs(257, {quint32(o.raw_height)}),
        shorts(258, {16}),
        shorts(259, {1}),
        shorts(262, {32803}),
        longs(273, {0}), // raw offset, set below
        shorts(277, {1}),
        longs(278, {quint32(o.raw_height)}),
        longs(279, {quint32(raw.size())}),
        shorts(284, {1}),
        shorts(33421, {2, 2}),
        bytes(33422, {0, 1, 1, 2}),
        longs(50717, {o.white_level}),
    };

    // Replaces the mosaic directory entirely; raw.size() now counts the JPEG bytes.
    if (o.lossy) {
        sub = {
            longs(254, {0}),
            longs(256, {quint32(o.raw_width)}),
            longs(257, {quint32(o.raw_height)}),
            shorts(258, {8, 8, 8}),
            shorts(259, {34892}),
            shorts(262, {34892}),
            shorts(277, {3}),
            shorts(284, {1}),
            longs(322, {quint32(o.raw_width)}),
            longs(323, {quint32(o.raw_height)}),
            longs(324, {0}), // tile offset, set below
            longs(325, {quint32(raw.size())}),
            longs(50717, {255}),
        };
    }

    // Layout is an 8-byte header, IFD0, SubIFD, preview, then raw. Directory sizes are always even
    // (6 + 12n plus even padding), so only the preview can end on an odd offset, and raw_at rounds
    // up past it.
    const quint32 ifd0_at = 8;
    const quint32 sub_at = ifd0_at + quint32(ifd_size(ifd0));
    const quint32 preview_at = sub_at + quint32(ifd_size(sub));
    const quint32 raw_at = (preview_at + quint32(dng.preview.size()) + 1) & ~1u;
    // Patched by value; sizes stay the same, so the positions computed above remain correct.
    for (Entry& e : ifd0) {
        if (e.tag == 273) e = longs(273, {preview_at});
        if (e.tag == 330) e = longs(330, {sub_at});
    }
    for (Entry& e : sub) {
        if (e.tag == 273) e = longs(273, {raw_at});
        if (e.tag == 324) e = longs(324, {raw_at});
    }

    QByteArray& out = dng.bytes;
    out.append("II");
    put16(out, 42);
    put32(out, ifd0_at);
    out.append(write_ifd(ifd0, ifd0_at));
    out.append(write_ifd(sub, sub_at));
    out.append(dng.preview);
    // Mirrors raw_at's rounding so the raw data lands exactly where its offset says.
    if (out.size() & 1)
        out.append('\0');
    out.append(raw);
    // Tests compare this with the thumbnail offset the decoder reports.
    dng.preview_offset = preview_at;
    return dng;
}

QByteArray make_plain_tiff(int width, int height, QRgb colour)
{
    QByteArray pixels;
    for (int i = 0; i < width * height; ++i)
        pixels.append(char(qRed(colour))).append(char(qGreen(colour))).append(char(qBlue(colour)));
    std::vector<Entry> ifd = {
        longs(256, {quint32(width)}),
        longs(257, {quint32(height)}),
        shorts(258, {8, 8, 8}),
        shorts(259, {1}),
        shorts(262, {2}),
        longs(273, {0}),
        shorts(277, {3}),
        longs(278, {quint32(height)}),
        longs(279, {quint32(pixels.size())}),
        shorts(284, {1}),
    };
    const quint32 ifd_at = 8;
    // One strip placed directly after the single directory; nothing follows the pixels, so no
    // padding is needed.
    const quint32 pixels_at = ifd_at + quint32(ifd_size(ifd));
    for (Entry& e : ifd)
        if (e.tag == 273) e = longs(273, {pixels_at});
    QByteArray out("II");
    put16(out, 42);
    put32(out, ifd_at);
    out.append(write_ifd(ifd, ifd_at));
    out.append(pixels);
    return out;
}
