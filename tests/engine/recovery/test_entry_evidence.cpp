// A file's directory entry is the best evidence of its name and size: files
// the directory still names (deleted, or in a folder that survived a quick
// format) come back whole with their names, whatever their type; the headers
// inside them (an MJPEG movie's frames) start no file of their own; a live
// file keeps the name its entry gives. A deleted file whose clusters another
// file's header interrupts is not taken blindly from its entry.

#include "recovery_fixture.h"

#include "format_samples.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace fat_fixture;
using namespace recovery_fixture;
using samples::put_le16;
using samples::put_le32;
using samples::set_le32;

namespace {

void put_text(QByteArray& a, const char* four)
{
    a.append(four, 4);
}

// An MJPEG AVI as cameras and ffmpeg write them: the header list, a movie
// list of "00dc" chunks each holding one JPEG frame, and the index. Every
// `aligned_every`th frame is moved (by a JUNK chunk before it) to start on a
// boundary of `cluster_bytes` in the file, as many frames of a real movie
// happen to.
QByteArray mjpeg_avi(int frames, int cluster_bytes, int aligned_every, int seed)
{
    constexpr int width = 160;
    constexpr int height = 120;
    QByteArray a("RIFF");
    put_le32(a, 0);
    put_text(a, "AVI ");

    QByteArray strl("strl");
    put_text(strl, "strh");
    put_le32(strl, 56);
    put_text(strl, "vids");
    put_text(strl, "MJPG");
    put_le32(strl, 0);      // flags
    put_le32(strl, 0);      // priority, language
    put_le32(strl, 0);      // initial frames
    put_le32(strl, 1);      // scale
    put_le32(strl, 25);     // rate
    put_le32(strl, 0);      // start
    put_le32(strl, static_cast<std::uint32_t>(frames));
    put_le32(strl, 65536);  // suggested buffer
    put_le32(strl, 0xFFFFFFFF);
    put_le32(strl, 0);      // sample size
    put_le16(strl, 0);
    put_le16(strl, 0);
    put_le16(strl, width);
    put_le16(strl, height);
    put_text(strl, "strf");
    put_le32(strl, 40);
    put_le32(strl, 40);
    put_le32(strl, width);
    put_le32(strl, height);
    put_le16(strl, 1);
    put_le16(strl, 24);
    put_text(strl, "MJPG");
    put_le32(strl, width * height * 3);
    strl.append(QByteArray(16, '\0'));

    QByteArray hdrl("hdrl");
    put_text(hdrl, "avih");
    put_le32(hdrl, 56);
    put_le32(hdrl, 40000); // microseconds per frame
    put_le32(hdrl, 0);
    put_le32(hdrl, 0);
    put_le32(hdrl, 0x10); // has an index
    put_le32(hdrl, static_cast<std::uint32_t>(frames));
    put_le32(hdrl, 0);
    put_le32(hdrl, 1);
    put_le32(hdrl, 65536);
    put_le32(hdrl, width);
    put_le32(hdrl, height);
    hdrl.append(QByteArray(16, '\0'));
    put_text(hdrl, "LIST");
    put_le32(hdrl, static_cast<std::uint32_t>(strl.size()));
    hdrl.append(strl);
    put_text(a, "LIST");
    put_le32(a, static_cast<std::uint32_t>(hdrl.size()));
    a.append(hdrl);

    put_text(a, "LIST");
    const qsizetype movi_size_at = a.size();
    put_le32(a, 0);
    const qsizetype movi_at = a.size();
    put_text(a, "movi");
    QByteArray index;
    for (int i = 0; i < frames; ++i) {
        const QByteArray frame = picture(seed + i, QSize(width, height));
        if (aligned_every > 0 && i % aligned_every == aligned_every - 1) {
            // The frame's bytes start 16 bytes after the JUNK chunk's start.
            const qsizetype body = (cluster_bytes - (a.size() + 16) % cluster_bytes) % cluster_bytes;
            put_text(a, "JUNK");
            put_le32(a, static_cast<std::uint32_t>(body));
            a.append(QByteArray(body, '\0'));
        }
        put_text(index, "00dc");
        put_le32(index, 0x10);
        put_le32(index, static_cast<std::uint32_t>(a.size() - movi_at));
        put_le32(index, static_cast<std::uint32_t>(frame.size()));
        put_text(a, "00dc");
        put_le32(a, static_cast<std::uint32_t>(frame.size()));
        a.append(frame);
        if (frame.size() & 1)
            a.append('\0');
    }
    set_le32(a, movi_size_at, static_cast<std::uint32_t>(a.size() - movi_at));
    put_text(a, "idx1");
    put_le32(a, static_cast<std::uint32_t>(index.size()));
    a.append(index);
    set_le32(a, 4, static_cast<std::uint32_t>(a.size() - 8));
    return a;
}

// An MJPEG QuickTime movie as cameras write it: "ftyp", an "mdat" of JPEG
// frames (every `aligned_every`th moved by filler to start on a boundary of
// `cluster_bytes` in the file), then its index "moov".
QByteArray mjpeg_mov(int frames, int cluster_bytes, int aligned_every, int seed)
{
    QByteArray head;
    samples::put_be32(head, 20);
    head.append("ftypqt  ", 8);
    samples::put_be32(head, 0);
    head.append("qt  ", 4);
    QByteArray body;
    quint32 noise = quint32(seed);
    const auto filler = [&noise](qsizetype n) {
        QByteArray f(n, '\0');
        for (char& c : f)
            c = char(((noise = noise * 1103515245u + 12345u) >> 24) & 0x7F);
        return f;
    };
    for (int i = 0; i < frames; ++i) {
        if (aligned_every > 0 && i % aligned_every == aligned_every - 1) {
            const qsizetype at = head.size() + 8 + body.size();
            body.append(filler((cluster_bytes - at % cluster_bytes) % cluster_bytes));
        }
        body.append(picture(seed + i, QSize(160, 120)));
    }
    QByteArray movie = head;
    samples::put_be32(movie, quint32(8 + body.size()));
    movie.append("mdat", 4);
    movie.append(body);
    samples::put_be32(movie, 8 + 600);
    movie.append("moov", 4);
    movie.append(filler(600));
    return movie;
}

// How many of the AVI's frames start on a boundary of `cluster_bytes`.
int frames_on_boundaries(const QByteArray& avi, int cluster_bytes)
{
    int n = 0;
    for (qsizetype at = avi.indexOf("00dc"); at >= 0; at = avi.indexOf("00dc", at + 4))
        n += (at + 8) % cluster_bytes == 0 && avi.mid(at + 8, 3) == QByteArray::fromHex("ffd8ff") ? 1 : 0;
    return n;
}

// A JPEG as many cameras write them: the main picture with an APP2 "MPF"
// index, and after its end of image a second, smaller picture (the preview)
// that the index names.
QByteArray jpeg_with_mpf_preview(int seed)
{
    const QByteArray main = noisy_picture(seed, QSize(480, 360));
    const QByteArray preview = picture(seed + 1, QSize(320, 240));
    const int app0_end = 4 + ((static_cast<unsigned char>(main[4]) << 8) | static_cast<unsigned char>(main[5]));

    QByteArray mpf("MPF", 4);
    const int tiff_at = 4; // offsets in the index count from its TIFF header
    mpf.append("II*\0", 4);
    put_le32(mpf, 8);
    put_le16(mpf, 3);
    const auto entry = [&mpf](int tag, int type, std::uint32_t count, const QByteArray& value) {
        put_le16(mpf, tag);
        put_le16(mpf, type);
        put_le32(mpf, count);
        mpf.append(value.leftJustified(4, '\0'));
    };
    QByteArray entries_at;
    put_le32(entries_at, 8 + 2 + 3 * 12 + 4);
    QByteArray two;
    put_le32(two, 2);
    entry(0xB000, 7, 4, QByteArray("0100"));
    entry(0xB001, 4, 1, two);
    entry(0xB002, 7, 32, entries_at);
    put_le32(mpf, 0);
    const qsizetype first_entry = mpf.size();
    mpf.append(QByteArray(32, '\0'));
    const QByteArray app2 = samples::segment(0xE2, mpf);
    // A comment whose length keeps the preview off every sector boundary.
    QByteArray comment = samples::segment(0xFE, QByteArray("preview"));
    if ((main.size() + app2.size() + comment.size()) % 512 == 0)
        comment = samples::segment(0xFE, QByteArray("preview."));

    QByteArray file = main.left(app0_end) + app2 + comment + main.mid(app0_end);
    const qsizetype segment_body = app0_end + 4; // where mpf starts in the file
    const qsizetype tiff_header = segment_body + tiff_at;
    const qsizetype preview_at = file.size();
    QByteArray mp_entries;
    put_le32(mp_entries, 0x030000);
    put_le32(mp_entries, static_cast<std::uint32_t>(preview_at));
    put_le32(mp_entries, 0);
    put_le32(mp_entries, 0);
    put_le32(mp_entries, 0x010001);
    put_le32(mp_entries, static_cast<std::uint32_t>(preview.size()));
    put_le32(mp_entries, static_cast<std::uint32_t>(preview_at - tiff_header));
    put_le32(mp_entries, 0);
    file.replace(segment_body + first_entry, mp_entries.size(), mp_entries);
    return file + preview;
}

// A sidecar of edits as raw converters write them: XML text.
QByteArray xmp_sidecar(int size)
{
    QByteArray text("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n <rdf:RDF>\n");
    for (int i = 0; text.size() < size - 40; ++i)
        text.append(QStringLiteral("  <crs:Step%1 value=\"%2\"/>\n").arg(i).arg(i * 37 % 1000).toLatin1());
    text.append(" </rdf:RDF>\n</x:xmpmeta>\n");
    return text.leftJustified(size, ' ', true);
}

QByteArray plain_text(int size)
{
    QByteArray text;
    for (int line = 1; text.size() < size; ++line)
        text.append(QStringLiteral("Day %1: walked along the coast, %2 km, pictures %3 to %4.\n")
                        .arg(line)
                        .arg(line * 7 % 23)
                        .arg(line * 10)
                        .arg(line * 10 + 9)
                        .toLatin1());
    return text.left(size);
}

// A word processor's document: a zip archive of stored parts.
QByteArray docx_document(int size)
{
    QByteArray zip;
    QByteArray directory;
    int files = 0;
    const auto add = [&](const QByteArray& name, const QByteArray& body) {
        const qsizetype at = zip.size();
        put_le32(zip, 0x04034B50);
        put_le16(zip, 20);
        put_le16(zip, 0);
        put_le16(zip, 0); // stored
        put_le32(zip, 0);
        put_le32(zip, 0); // no checksum needed here
        put_le32(zip, static_cast<std::uint32_t>(body.size()));
        put_le32(zip, static_cast<std::uint32_t>(body.size()));
        put_le16(zip, static_cast<int>(name.size()));
        put_le16(zip, 0);
        zip.append(name);
        zip.append(body);
        put_le32(directory, 0x02014B50);
        put_le16(directory, 20);
        put_le16(directory, 20);
        directory.append(QByteArray(12, '\0'));
        put_le32(directory, static_cast<std::uint32_t>(body.size()));
        put_le32(directory, static_cast<std::uint32_t>(body.size()));
        put_le16(directory, static_cast<int>(name.size()));
        directory.append(QByteArray(12, '\0'));
        put_le32(directory, static_cast<std::uint32_t>(at));
        directory.append(name);
        ++files;
    };
    add("[Content_Types].xml", "<?xml version=\"1.0\"?><Types/>");
    add("word/document.xml", plain_text(size - 400));
    const qsizetype directory_at = zip.size();
    zip.append(directory);
    put_le32(zip, 0x06054B50);
    put_le32(zip, 0);
    put_le16(zip, files);
    put_le16(zip, files);
    put_le32(zip, static_cast<std::uint32_t>(directory.size()));
    put_le32(zip, static_cast<std::uint32_t>(directory_at));
    put_le16(zip, 0);
    return zip;
}

// A HEIF picture as phones write it: the ISO base media boxes "ftyp",
// "meta" and "mdat" (its coded tiles).
QByteArray heif_picture(int size)
{
    const auto box = [](const char* type, const QByteArray& body) {
        QByteArray b;
        samples::put_be32(b, static_cast<std::uint32_t>(8 + body.size()));
        b.append(type, 4);
        return b + body;
    };
    QByteArray brands("heic");
    samples::put_be32(brands, 0);
    brands.append("mif1heic");
    QByteArray handler(4, '\0');
    handler.append(QByteArray(4, '\0') + "pict" + QByteArray(13, '\0'));
    const QByteArray meta = box("meta", QByteArray(4, '\0') + box("hdlr", handler));
    QByteArray tiles;
    std::uint32_t noise = 99;
    const qsizetype head = 8 + brands.size() + meta.size() + 8;
    while (tiles.size() < size - head)
        tiles.append(static_cast<char>((noise = noise * 1103515245u + 12345u) >> 24));
    return box("ftyp", brands) + meta + box("mdat", tiles);
}

// A 16-bit RGB TIFF whose first directory names the camera that wrote it.
QByteArray canon_tiff(int width, int height)
{
    const int entries = 12;
    const std::uint32_t values_at = 8 + 2 + entries * 12 + 4;
    QByteArray values;
    const auto value_at = [&](const QByteArray& bytes) {
        const std::uint32_t at = values_at + static_cast<std::uint32_t>(values.size());
        values.append(bytes);
        if (values.size() & 1)
            values.append('\0');
        return at;
    };
    QByteArray bits;
    for (int i = 0; i < 3; ++i)
        put_le16(bits, 16);
    const std::uint32_t bits_at = value_at(bits);
    const std::uint32_t make_at = value_at(QByteArray("Canon", 6));
    const std::uint32_t model_at = value_at(QByteArray("Canon EOS R5", 13));
    const std::uint32_t software_at = value_at(QByteArray("Digital Photo Professional", 27));
    const std::uint32_t strip_bytes = static_cast<std::uint32_t>(width * height * 6);
    const std::uint32_t strip_at = values_at + static_cast<std::uint32_t>(values.size());

    QByteArray t("II*\0", 4);
    put_le32(t, 8);
    put_le16(t, entries);
    const auto entry = [&t](int tag, int type, std::uint32_t count, std::uint32_t value) {
        put_le16(t, tag);
        put_le16(t, type);
        put_le32(t, count);
        if (type == 3 && count == 1) {
            put_le16(t, static_cast<int>(value));
            put_le16(t, 0);
        } else {
            put_le32(t, value);
        }
    };
    entry(0x100, 3, 1, static_cast<std::uint32_t>(width));
    entry(0x101, 3, 1, static_cast<std::uint32_t>(height));
    entry(0x102, 3, 3, bits_at);
    entry(0x103, 3, 1, 1);
    entry(0x106, 3, 1, 2);
    entry(0x10F, 2, 6, make_at);
    entry(0x110, 2, 13, model_at);
    entry(0x111, 4, 1, strip_at);
    entry(0x115, 3, 1, 3);
    entry(0x116, 3, 1, static_cast<std::uint32_t>(height));
    entry(0x117, 4, 1, strip_bytes);
    entry(0x131, 2, 27, software_at);
    put_le32(t, 0);
    t.append(values);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (const int v : {x * 1000, y * 1300, (x + y) * 500})
                put_le16(t, v & 0xFFFF);
    return t;
}

// An MPEG transport stream of 192-byte packets (a 4-byte time code, then
// the packet from its sync byte): the programme tables first, a camera's
// PAT and PMT or a muxer's SDT before them, then coded frames, the PAT and
// PMT again every 32 packets (so that many clusters start with them).
QByteArray transport_stream(int packets, bool muxer_layout)
{
    QByteArray out;
    quint32 noise = 5;
    const auto packet = [&](int pid, const QByteArray& payload) {
        samples::put_be32(out, quint32(out.size() / 192 * 1800));
        QByteArray p(188, '\xFF');
        p[0] = '\x47';
        p[1] = char(0x40 | (pid >> 8));
        p[2] = char(pid & 0xFF);
        p[3] = '\x10';
        p.replace(4, payload.size(), payload);
        out.append(p);
    };
    const QByteArray pat = QByteArray::fromHex("0000b00d0001c100000001e100");
    // The PMT's registration descriptor names "HDMV" where a camera's does.
    const QByteArray pmt = QByteArray::fromHex("0002b0200001c10000f011f006") + QByteArray("\x05\x04HDMV", 6);
    const QByteArray sdt = QByteArray::fromHex("0042f0250001c10000ff01ff0001fc80140648000000") + "Service01";
    const auto tables = [&]() {
        packet(0, pat);
        packet(0x100, pmt);
    };
    if (muxer_layout)
        packet(0x11, sdt);
    tables();
    while (out.size() / 192 < packets) {
        if (out.size() / 192 % 32 == 0) {
            tables();
            continue;
        }
        QByteArray frame(184, '\0');
        for (char& c : frame) {
            noise = noise * 1103515245u + 12345u;
            c = char(noise >> 24);
        }
        packet(0x1011, frame);
    }
    return out;
}

const FoundFile* named(const std::vector<FoundFile>& files, const QString& name)
{
    for (const FoundFile& f : files)
        if (f.path.section(QLatin1Char('/'), -1) == name)
            return &f;
    return nullptr;
}

enum class Card { MjpegMovie, MjpegQuickTime, MpfPicture, Documents, CanonTiff };
enum class Layout {
    SplitAroundEntry,
    SplitAroundHeader,
    DocumentUnderPicture,
    DocumentUnderChain,
    SmallEntryUnderPicture,
    WipedText,
    FatCopiesDisagree,
};

struct CardFile {
    QString path;      // on the card
    QByteArray bytes;
    bool deleted;
    QString recovered; // the name it comes back under
};

} // namespace

Q_DECLARE_METATYPE(Card)
Q_DECLARE_METATYPE(Layout)

class EntryEvidenceTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void files_come_back_named_by_their_entries_data();
    void files_come_back_named_by_their_entries();
    void contradicted_entries_are_not_taken_blindly_data();
    void contradicted_entries_are_not_taken_blindly();
    void transport_streams_come_back_from_their_entries_data();
    void transport_streams_come_back_from_their_entries();

private:
    // Builds the card, formats it again quickly when `formatted_sectors`
    // (its sectors per cluster) is above 0, applies `change` to the image,
    // and recovers it; `opened` keeps it open while the files found are read.
    void recover(test_support::CardImageBuilder& card, int formatted_sectors, std::unique_ptr<InputImage>& opened,
                 const std::function<bool(const QString&)>& change = {});

    std::unique_ptr<EndCountingSink> sink;
};

void EntryEvidenceTest::recover(test_support::CardImageBuilder& card, int formatted_sectors,
                                std::unique_ptr<InputImage>& opened, const std::function<bool(const QString&)>& change)
{
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    if (formatted_sectors > 0)
        QVERIFY(quick_format(built.path, 16, formatted_sectors));
    if (change)
        QVERIFY(change(built.path));
    opened = std::make_unique<InputImage>(built.path);
    QVERIFY(opened->ok());
    run_recovery(built.path);
    QCOMPARE(sink->ends, 1);
    QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));
}

void EntryEvidenceTest::init()
{
    // The library clears the counts the end page shows before a recovery.
    total_file_count = 0;
    checked_file_count = 0;
    sink = std::make_unique<EndCountingSink>();
    set_quick_options();
    clear_recovery_hooks();
}

void EntryEvidenceTest::cleanup()
{
    clear_recovery_hooks();
    reset_volume();
    sink.reset();
}

void EntryEvidenceTest::files_come_back_named_by_their_entries_data()
{
    QTest::addColumn<Card>("kind");
    QTest::addColumn<int>("cluster_sectors");
    QTest::addColumn<bool>("formatted");
    for (const int sectors : {1, 8})
        for (const bool formatted : {false, true})
            QTest::addRow("MJPEG AVI, %d-byte clusters, %s", sectors * 512, formatted ? "quick-formatted" : "deleted")
                << Card::MjpegMovie << sectors << formatted;
    QTest::newRow("MJPEG MOV, quick-formatted") << Card::MjpegQuickTime << 4 << true;
    QTest::newRow("JPEG with an MPF preview, deleted") << Card::MpfPicture << 4 << false;
    QTest::newRow("JPEG with an MPF preview, quick-formatted") << Card::MpfPicture << 4 << true;
    QTest::newRow("XMP, TXT, DOCX and HEIC, deleted") << Card::Documents << 4 << false;
    QTest::newRow("live TIF with a Canon make") << Card::CanonTiff << 4 << false;
}

// Each file of the card comes back once, byte for byte, under its name, and
// nothing else comes back: the count the end page shows is the card's.
void EntryEvidenceTest::files_come_back_named_by_their_entries()
{
    QFETCH(Card, kind);
    QFETCH(int, cluster_sectors);
    QFETCH(bool, formatted);
    const int cluster_bytes = cluster_sectors * 512;
    // A deleted name gets its first letter back by the camera rules; after a
    // quick format the folders' own clusters still name the files.
    const auto deleted_name = [formatted](const QString& name, const QString& guessed) {
        return formatted ? name : guessed;
    };
    std::vector<CardFile> written;
    int seed = 1;
    switch (kind) {
    case Card::MjpegMovie: {
        const QByteArray avi = mjpeg_avi(cluster_sectors == 1 ? 24 : 60, cluster_bytes, 3, 40);
        QVERIFY(frames_on_boundaries(avi, cluster_bytes) >= 8);
        for (int i = 1; i <= 3; ++i)
            written.push_back({QStringLiteral("DCIM/104TEST/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')),
                               picture(seed++, QSize(320, 240)), false, QString()});
        written.push_back({"DCIM/104TEST/MVI_0900.AVI", avi, true, deleted_name("MVI_0900.AVI", "AVI_0900.AVI")});
        for (int i = 4; i <= 6; ++i)
            written.push_back({QStringLiteral("DCIM/104TEST/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')),
                               picture(seed++, QSize(320, 240)), false, QString()});
        break;
    }
    case Card::MjpegQuickTime: {
        const QByteArray mov = mjpeg_mov(48, cluster_bytes, 3, 70);
        int aligned = 0;
        for (qsizetype at = cluster_bytes; at < mov.size(); at += cluster_bytes)
            aligned += mov.mid(at, 3) == QByteArray::fromHex("ffd8ff") ? 1 : 0;
        QVERIFY(aligned >= 8);
        written.push_back({"DCIM/105TEST/IMG_0001.JPG", picture(seed++, QSize(320, 240)), false, QString()});
        written.push_back({"DCIM/105TEST/MVI_0901.MOV", mov, true, "MVI_0901.MOV"});
        written.push_back({"DCIM/105TEST/IMG_0002.JPG", picture(seed++, QSize(320, 240)), false, QString()});
        break;
    }
    case Card::MpfPicture:
        written.push_back({"DCIM/100CANON/IMG_0041.JPG", noisy_picture(seed++, QSize(320, 240)), false, QString()});
        written.push_back({"DCIM/100CANON/IMG_0042.JPG", jpeg_with_mpf_preview(seed++), true, "IMG_0042.JPG"});
        written.push_back({"DCIM/100CANON/IMG_0043.JPG", noisy_picture(seed++, QSize(320, 240)), false, QString()});
        break;
    case Card::Documents:
        written.push_back({"DCIM/100CANON/IMG_0043.JPG", noisy_picture(seed++, QSize(320, 240)), false, QString()});
        written.push_back({"DCIM/100CANON/IMG_0043.XMP", xmp_sidecar(64921), true, "IMG_0043.XMP"});
        written.push_back({"Trip notes.txt", plain_text(23456), true, "Trip notes.txt"});
        written.push_back({"Report.docx", docx_document(30000), true, "Report.docx"});
        written.push_back({"DCIM/100APPLE/IMG_0045.HEIC", heif_picture(41234), true, "IMG_0045.HEIC"});
        written.push_back({"DCIM/100CANON/IMG_0044.JPG", noisy_picture(seed++, QSize(320, 240)), false, QString()});
        break;
    case Card::CanonTiff:
        written.push_back({"DCIM/101CANON/IMG_0042.JPG", noisy_picture(seed++, QSize(320, 240)), false, QString()});
        written.push_back({"DCIM/101CANON/IMG_0043.TIF", canon_tiff(96, 64), false, QString()});
        break;
    }

    test_support::CardImageBuilder card;
    card.set_size(24 << 20).set_fat(16).set_sectors_per_cluster(cluster_sectors);
    for (const CardFile& file : written)
        card.add_file(file.path, file.bytes);
    for (const CardFile& file : written)
        if (file.deleted && !formatted)
            card.delete_file(file.path);
    std::unique_ptr<InputImage> opened;
    recover(card, formatted ? cluster_sectors : 0, opened);
    if (QTest::currentTestFailed())
        return;
    const std::vector<FoundFile> files = all_files(root);
    QStringList paths;
    for (const FoundFile& f : files)
        paths << QStringLiteral("%1 (%2)").arg(f.path).arg(f.node->size());
    for (const CardFile& file : written) {
        const QString name = file.recovered.isEmpty() ? file.path.section(QLatin1Char('/'), -1) : file.recovered;
        const FoundFile* found = named(files, name);
        QVERIFY2(found, qPrintable(QStringLiteral("%1 not back as %2; back: %3").arg(file.path, name, paths.join(", "))));
        QVERIFY2(node_bytes(found->node) == file.bytes,
                 qPrintable(QStringLiteral("%1 back with other bytes (%2 of %3)").arg(name).arg(found->node->size()).arg(file.bytes.size())));
        if (!file.deleted && !formatted)
            QCOMPARE(found->path, file.path);
    }
    QVERIFY2(files.size() == written.size(), qPrintable(QStringLiteral("back: %1").arg(paths.join(", "))));
    QCOMPARE(total_file_count.load(), static_cast<int>(written.size()));
}

void EntryEvidenceTest::contradicted_entries_are_not_taken_blindly_data()
{
    QTest::addColumn<Layout>("layout");
    QTest::newRow("a picture written in two pieces around another") << Layout::SplitAroundEntry;
    QTest::newRow("a picture written in two pieces around one without an entry") << Layout::SplitAroundHeader;
    QTest::newRow("a document whose first cluster a later picture took") << Layout::DocumentUnderPicture;
    QTest::newRow("a document whose clusters a chain without an entry took") << Layout::DocumentUnderChain;
    QTest::newRow("a small file whose cluster a larger picture starts in") << Layout::SmallEntryUnderPicture;
    QTest::newRow("a text whose first cluster was wiped") << Layout::WipedText;
    QTest::newRow("FAT copies that disagree on a deleted text") << Layout::FatCopiesDisagree;
}

// Deleted entries whose clusters now hold another file: one picture written
// in two pieces around a second (both deleted: the first one's entry covers
// the second's start, and the second's entry, when it is left), a document
// whose clusters a picture took after it was deleted, or a file whose entry
// was lost while the FAT still gives it its chain. Neither entry takes
// those clusters: a picture in them comes back whole, and no file under the
// contradicted name holds the other file's bytes.
void EntryEvidenceTest::contradicted_entries_are_not_taken_blindly()
{
    QFETCH(Layout, layout);
    test_support::CardImageBuilder card;
    card.set_size(24 << 20).set_fat(16).set_sectors_per_cluster(4);
    QByteArray inside;
    QString contradicted;
    std::function<bool(const QString&)> change;
    switch (layout) {
    case Layout::SplitAroundEntry:
    case Layout::SplitAroundHeader: {
        const QByteArray hole = noisy_picture(2, QSize(320, 240));
        inside = noisy_picture(3, QSize(320, 240));
        const QByteArray split = noisy_picture(4, QSize(640, 480));
        QVERIFY(split.size() > hole.size() + inside.size());
        card.add_file("DCIM/100TEST/IMG_0001.JPG", noisy_picture(1, QSize(320, 240)))
            .add_file("DCIM/100TEST/IMG_0002.JPG", hole)
            .add_file("DCIM/100TEST/IMG_0003.JPG", inside)
            .delete_file("DCIM/100TEST/IMG_0002.JPG")
            .add_file("DCIM/100TEST/IMG_0004.JPG", split)
            .delete_file("DCIM/100TEST/IMG_0003.JPG");
        // An empty file takes the deleted entry's place in the folder: only
        // the picture's header is left to tell where it starts.
        if (layout == Layout::SplitAroundHeader)
            card.add_file("DCIM/100TEST/EMPTY.TXT", QByteArray());
        card.delete_file("DCIM/100TEST/IMG_0004.JPG");
        contradicted = QStringLiteral("IMG_0004.JPG");
        break;
    }
    case Layout::DocumentUnderPicture:
        // The document's folder is walked first, so its entry is the one
        // the shared first cluster keeps.
        inside = noisy_picture(5, QSize(320, 240));
        card.make_folder("A NOTES")
            .make_folder("DCIM/100TEST")
            .add_file("A NOTES/Trip notes.txt", plain_text(static_cast<int>(inside.size()) + 20000))
            .delete_file("A NOTES/Trip notes.txt")
            .add_file("DCIM/100TEST/IMG_0005.JPG", inside)
            .delete_file("DCIM/100TEST/IMG_0005.JPG");
        contradicted = QStringLiteral("Trip notes.txt");
        break;
    case Layout::DocumentUnderChain:
        // The later file runs on from the clusters of a small one deleted
        // with the document; its entry is emptied, its chain stays in the
        // FAT, and nothing tells its type.
        inside = xmp_sidecar(30000);
        card.make_folder("B")
            .add_file("A NOTES/PAD.TXT", plain_text(4096))
            .add_file("A NOTES/Trip notes.txt", plain_text(25000))
            .delete_file("A NOTES/PAD.TXT")
            .delete_file("A NOTES/Trip notes.txt")
            .add_file("B/OTHER.BIN", inside);
        change = [](const QString& image) {
            const QByteArray data = read_bytes(image, 0, 4 << 20);
            for (qsizetype at = data.indexOf("OTHER   BIN"); at >= 0; at = data.indexOf("OTHER   BIN", at + 1))
                if (at % 32 == 0)
                    return patch(image, at + 26, QByteArray(6, '\0'));
            return false;
        };
        contradicted = QStringLiteral("Trip notes.txt");
        break;
    case Layout::SmallEntryUnderPicture:
        // The small file's one cluster is where the later picture starts.
        inside = noisy_picture(6, QSize(320, 240));
        card.add_file("DCIM/100TEST/NOTE.TXT", plain_text(300))
            .delete_file("DCIM/100TEST/NOTE.TXT")
            .add_file("DCIM/100TEST/IMG_0006.JPG", inside)
            .delete_file("DCIM/100TEST/IMG_0006.JPG");
        contradicted = QStringLiteral("NOTE.TXT");
        break;
    case Layout::WipedText: {
        // Nothing but its entry is left to tell of the text, and its first
        // cluster now holds zeros: the entry names nothing of it any more.
        const QByteArray text = plain_text(20000);
        card.add_file("A NOTES/Trip notes.txt", text).delete_file("A NOTES/Trip notes.txt");
        change = [text](const QString& image) {
            const QByteArray data = read_bytes(image, 0, 8 << 20);
            const qsizetype at = data.indexOf(text.left(200));
            return at >= 0 && patch(image, at, QByteArray(4 * 512, '\0'));
        };
        std::unique_ptr<InputImage> opened;
        recover(card, 0, opened, change);
        if (QTest::currentTestFailed())
            return;
        const FoundFile* taken = named(all_files(root), QStringLiteral("Trip notes.txt"));
        QVERIFY2(!taken, "a wiped text came back from its entry");
        return;
    }
    case Layout::FatCopiesDisagree: {
        // One FAT copy marks a deleted text's clusters as ends of
        // chains (a camera that updates only the first); the other copy,
        // freed, bears the entry out: a cluster is taken as written since
        // only where both copies give it to a chain.
        // A text: nothing but its entry can bring it back.
        inside = plain_text(30000);
        card.add_file("A NOTES/Trip notes.txt", inside).delete_file("A NOTES/Trip notes.txt");
        change = [text = inside](const QString& image) {
            const Geometry g = minfo(image, 0);
            const qint64 first_data = (g.reserved + g.fats * g.sectors_per_fat) * 512 + g.root_slots * 32;
            const qint64 cluster_bytes = g.cluster_sectors * 512;
            const QByteArray data = read_bytes(image, 0, 8 << 20);
            const qsizetype at = data.indexOf(text.left(512));
            if (at < first_data || g.fats < 2 || g.fat_bits != 16)
                return false;
            const qint64 first = (at - first_data) / cluster_bytes + 2;
            const qint64 clusters = (text.size() + cluster_bytes - 1) / cluster_bytes;
            QByteArray chain;
            for (qint64 c = first; c < first + clusters; ++c)
                samples::put_le16(chain, 0xFFFF);
            return patch(image, g.reserved * 512 + first * 2, chain);
        };
        std::unique_ptr<InputImage> opened;
        recover(card, 0, opened, change);
        if (QTest::currentTestFailed())
            return;
        const std::vector<FoundFile> files = all_files(root);
        QStringList paths;
        for (const FoundFile& f : files)
            paths << f.path;
        const auto named_back = std::find_if(files.begin(), files.end(), [&](const FoundFile& f) {
            return f.path.endsWith(QStringLiteral("rip notes.txt")) && node_bytes(f.node) == inside;
        });
        QVERIFY2(named_back != files.end(), qPrintable(QStringLiteral("not back under its name: ") + paths.join(", ")));
        return;
    }
    }
    std::unique_ptr<InputImage> opened;
    recover(card, 0, opened, change);
    if (QTest::currentTestFailed())
        return;
    const std::vector<FoundFile> files = all_files(root);
    if (layout != Layout::DocumentUnderChain) {
        const bool whole = std::any_of(files.begin(), files.end(), [&](const FoundFile& f) { return node_bytes(f.node) == inside; });
        QVERIFY2(whole, "the picture inside the contradicted entry's clusters is not back whole");
    }
    const FoundFile* taken = named(files, contradicted);
    QVERIFY2(!taken || !node_bytes(taken->node).contains(inside.mid(inside.size() / 2, 2048)),
             "the contradicted entry took the other file's clusters");
}

void EntryEvidenceTest::transport_streams_come_back_from_their_entries_data()
{
    QTest::addColumn<bool>("muxer_layout");
    QTest::addColumn<bool>("formatted");
    for (const bool muxer : {false, true})
        for (const bool formatted : {false, true})
            QTest::addRow("%s layout, %s", muxer ? "muxer's" : "camera's", formatted ? "quick-formatted" : "deleted")
                << muxer << formatted;
}

// A transport stream named by its entry comes back whole under its name,
// whatever packets come first; the tables repeated at its clusters' starts
// start no file of their own.
void EntryEvidenceTest::transport_streams_come_back_from_their_entries()
{
    QFETCH(bool, muxer_layout);
    QFETCH(bool, formatted);
    constexpr int cluster_sectors = 4;
    const QByteArray stream = transport_stream(12000, muxer_layout);
    const QString path = QStringLiteral("PRIVATE/AVCHD/BDMV/STREAM/00001.MTS");
    const QByteArray before = noisy_picture(61, QSize(320, 240));
    const QByteArray after = noisy_picture(62, QSize(320, 240));
    test_support::CardImageBuilder card;
    card.set_size(24 << 20).set_fat(16).set_sectors_per_cluster(cluster_sectors);
    card.add_file("DCIM/100TEST/IMG_0001.JPG", before).add_file(path, stream).add_file("DCIM/100TEST/IMG_0002.JPG", after);
    if (!formatted)
        card.delete_file(path);
    std::unique_ptr<InputImage> opened;
    recover(card, formatted ? cluster_sectors : 0, opened);
    if (QTest::currentTestFailed())
        return;
    const std::vector<FoundFile> files = all_files(root);
    QStringList paths;
    for (const FoundFile& f : files)
        paths << QStringLiteral("%1 (%2)").arg(f.path).arg(f.node->size());
    // A deleted name's first letter is guessed.
    const auto it = std::find_if(files.begin(), files.end(), [&](const FoundFile& f) {
        return f.path.section(QLatin1Char('/'), -1).mid(1) == QStringLiteral("0001.MTS");
    });
    QVERIFY2(it != files.end(), qPrintable(QStringLiteral("the stream is not back by its name; back: ") + paths.join(", ")));
    QVERIFY2(node_bytes(it->node) == stream, qPrintable(QStringLiteral("the stream is back with other bytes; back: ") + paths.join(", ")));
    for (const QByteArray& picture : {before, after})
        QVERIFY(std::any_of(files.begin(), files.end(), [&](const FoundFile& f) { return node_bytes(f.node) == picture; }));
    QVERIFY2(files.size() == 3, qPrintable(QStringLiteral("pieces back as other files: ") + paths.join(", ")));
}

QTEST_GUILESS_MAIN(EntryEvidenceTest)
#include "test_entry_evidence.moc"
