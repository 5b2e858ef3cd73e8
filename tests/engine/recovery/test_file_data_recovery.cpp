// Files come back whole from their own data on quick-formatted cards and as
// deleted files: pictures holding runs of zeros longer than a cluster,
// pictures that start without APP0 or APP1, a raw picture whose preview sits
// on a cluster boundary, MPEG program streams, files found by their headers
// alone that end exactly where their structure ends, and the size caps that
// bound only the files whose end nothing gives.

#include "recovery_fixture.h"

#include "format_samples.h"

#include "engine/formats/file_size.h"
#include "engine/formats/file_types.h"
#include "engine/formats/format_table.h"

#include "media_writer.h"
#include "test_support.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtTest>

using namespace fat_fixture;
using namespace recovery_fixture;

namespace {

constexpr int cluster_sectors = 4; // 2 KB clusters
constexpr int cluster_bytes = cluster_sectors * 512;

// A photograph-like picture of about 200 KB.
QByteArray noisy(int seed)
{
    return noisy_picture(seed, QSize(640, 480));
}

// The picture with `count` zero bytes put into its scan data from about
// 120 KB on (past the size below which a run of zeros never ends a file):
// its markers stay walkable to its end of image.
QByteArray with_zero_run(QByteArray picture, int count)
{
    qsizetype at = 120000;
    if (picture.size() < at + 10000)
        return {};
    // Never between an FF and the byte that follows it.
    while (static_cast<unsigned char>(picture[at - 1]) == 0xFF)
        ++at;
    picture.insert(at, QByteArray(count, '\0'));
    return picture;
}

// Clusters of the file (laid from a cluster's start) holding only zeros.
int zero_clusters(const QByteArray& file)
{
    int n = 0;
    for (qsizetype at = 0; at + cluster_bytes <= file.size(); at += cluster_bytes)
        n += file.mid(at, cluster_bytes).count('\0') == cluster_bytes ? 1 : 0;
    return n;
}

const FoundFile* with_bytes(const std::vector<FoundFile>& files, const QByteArray& bytes)
{
    for (const FoundFile& f : files)
        if (f.node->size() == static_cast<std::uint32_t>(bytes.size()) && node_bytes(f.node) == bytes)
            return &f;
    return nullptr;
}

// A raw picture whose preview starts with a quantisation table at
// `preview_at`.
QByteArray raw_with_preview(qsizetype preview_at)
{
    return samples::tiff_raw(samples::jpeg_starting_with(0xDB, recovery_fixture::picture(21, QSize(320, 240))),
                             preview_at, 20000);
}

} // namespace

class FileDataRecoveryTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void zero_runs_inside_pictures_data();
    void zero_runs_inside_pictures();
    void truncated_picture_still_ends_at_the_zeros();
    void less_common_starts_data();
    void less_common_starts();
    void program_streams_data();
    void program_streams();
    void structure_gives_the_end_data();
    void structure_gives_the_end();
    void caps_bound_only_runs_whose_end_nothing_gives_data();
    void caps_bound_only_runs_whose_end_nothing_gives();
    void found_files_are_named_by_what_they_are_data();
    void found_files_are_named_by_what_they_are();

private:
    // Builds the card, deletes `deleted` or formats the card again, and
    // recovers it; `opened` keeps it open while the files found are read.
    std::vector<FoundFile> recover(test_support::CardImageBuilder& card, bool formatted, const QStringList& deleted,
                                   std::unique_ptr<InputImage>& opened);

    std::unique_ptr<EndCountingSink> sink;
};

void FileDataRecoveryTest::init()
{
    sink = std::make_unique<EndCountingSink>();
    set_quick_options();
    clear_recovery_hooks();
}

void FileDataRecoveryTest::cleanup()
{
    clear_recovery_hooks();
    reset_volume();
    sink.reset();
}

std::vector<FoundFile> FileDataRecoveryTest::recover(test_support::CardImageBuilder& card, bool formatted,
                                                     const QStringList& deleted, std::unique_ptr<InputImage>& opened)
{
    for (const QString& path : deleted)
        card.delete_file(path);
    const auto built = card.build();
    [&] {
        QVERIFY2(built.ok(), qPrintable(built.error));
        if (formatted)
            QVERIFY(quick_format(built.path, 16, cluster_sectors));
        opened = std::make_unique<InputImage>(built.path);
        QVERIFY(opened->ok());
        run_recovery(built.path);
        QCOMPARE(sink->ends, 1);
        QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));
    }();
    if (QTest::currentTestFailed())
        return {};
    return all_files(root);
}

void FileDataRecoveryTest::zero_runs_inside_pictures_data()
{
    QTest::addColumn<bool>("formatted");
    QTest::addColumn<int>("clusters");
    for (const bool formatted : {true, false})
        for (const int clusters : {1, 2, 5})
            QTest::addRow("%s, %d zero cluster(s)", formatted ? "quick-formatted" : "deleted", clusters)
                << formatted << clusters;
}

// Dark areas of real photos compress to runs of zeros: a run longer than a
// cluster inside a picture does not end it while its structure goes on.
void FileDataRecoveryTest::zero_runs_inside_pictures()
{
    QFETCH(bool, formatted);
    QFETCH(int, clusters);
    const QByteArray picture = with_zero_run(noisy(clusters), (clusters + 1) * cluster_bytes);
    QVERIFY(zero_clusters(picture) >= clusters);
    QVERIFY(calc_file_size(reinterpret_cast<const unsigned char*>(picture.constData()), picture.size()) == picture.size());
    const QByteArray after = noisy(40 + clusters);

    test_support::CardImageBuilder card;
    card.set_size(24 << 20).set_fat(16).set_sectors_per_cluster(cluster_sectors);
    card.add_file(QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), picture);
    card.add_file(QStringLiteral("DCIM/100TEST/IMG_0002.JPG"), after);
    std::unique_ptr<InputImage> opened;
    const QStringList deleted = formatted ? QStringList() : QStringList{QStringLiteral("DCIM/100TEST/IMG_0001.JPG")};
    const std::vector<FoundFile> files = recover(card, formatted, deleted, opened);
    if (QTest::currentTestFailed())
        return;
    const FoundFile* found = with_bytes(files, picture);
    QVERIFY2(found, "the picture with the zero run is not back whole");
    if (!formatted)
        QVERIFY2(found->path.endsWith(QLatin1String("MG_0001.JPG")), qPrintable(found->path));
    QVERIFY(with_bytes(files, after));
}

// Where a picture was really cut short and zeroed clusters follow, the
// recovered file still ends at the zeros and the next picture stays whole.
void FileDataRecoveryTest::truncated_picture_still_ends_at_the_zeros()
{
    const QByteArray cut = noisy(3).left(150000);
    const QByteArray next = noisy(4);
    test_support::CardImageBuilder card;
    card.set_size(24 << 20).set_fat(16).set_sectors_per_cluster(cluster_sectors);
    card.add_file(QStringLiteral("CUT.JPG"), cut);
    card.add_file(QStringLiteral("ZEROS.BIN"), QByteArray(5 * cluster_bytes, '\0'));
    card.add_file(QStringLiteral("NEXT.JPG"), next);
    std::unique_ptr<InputImage> opened;
    const std::vector<FoundFile> files = recover(card, true, {}, opened);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(with_bytes(files, next), "the next picture is not back whole");
    const qint64 clusters_of_cut = (cut.size() + cluster_bytes - 1) / cluster_bytes * cluster_bytes;
    const auto it = std::find_if(files.begin(), files.end(), [&](const FoundFile& f) {
        return node_bytes(f.node).startsWith(cut);
    });
    QVERIFY2(it != files.end(), "the cut picture is not back");
    QVERIFY2(it->node->size() <= clusters_of_cut, qPrintable(QString::number(it->node->size())));
}

void FileDataRecoveryTest::less_common_starts_data()
{
    QTest::addColumn<bool>("formatted");
    QTest::newRow("quick-formatted") << true;
    QTest::newRow("deleted") << false;
}

// Pictures that start with a quantisation or Huffman table, a comment or an
// EXIF block without JFIF come back, and so does a raw picture whose JPEG
// preview starts on a cluster boundary inside it.
void FileDataRecoveryTest::less_common_starts()
{
    QFETCH(bool, formatted);
    QList<QPair<QString, QByteArray>> written;
    int seed = 11;
    for (const unsigned first : {0xDBu, 0xC4u, 0xFEu, 0xE1u})
        written.append({QStringLiteral("DCIM/100TEST/P%1.JPG").arg(first, 0, 16).toUpper(),
                        samples::jpeg_starting_with(first, picture(seed++, QSize(320, 240)))});
    // Where a quick format leaves no entry for it: the raw picture's own
    // directories tell how far it reaches.
    written.append({formatted ? QStringLiteral("DSC_0001.NEF") : QStringLiteral("DCIM/100TEST/DSC_0001.NEF"),
                    raw_with_preview(6 * cluster_bytes)});
    test_support::CardImageBuilder card;
    card.set_size(24 << 20).set_fat(16).set_sectors_per_cluster(cluster_sectors);
    QStringList deleted;
    for (const auto& [path, bytes] : written) {
        card.add_file(path, bytes);
        deleted.append(path);
    }
    card.add_file(QStringLiteral("DCIM/100TEST/LIVE.JPG"), picture(30, QSize(320, 240)));
    std::unique_ptr<InputImage> opened;
    const std::vector<FoundFile> files = recover(card, formatted, formatted ? QStringList() : deleted, opened);
    if (QTest::currentTestFailed())
        return;
    for (const auto& [path, bytes] : written) {
        const FoundFile* found = with_bytes(files, bytes);
        if (!found && path == QLatin1String("DSC_0001.NEF")) {
            // Without an entry its size is told in whole clusters.
            const auto it = std::find_if(files.begin(), files.end(), [&](const FoundFile& f) {
                return f.node->size() <= (bytes.size() + cluster_bytes - 1) / cluster_bytes * cluster_bytes &&
                       node_bytes(f.node).startsWith(bytes);
            });
            QVERIFY2(it != files.end(), qPrintable(path));
            continue;
        }
        QVERIFY2(found, qPrintable(path));
        if (!formatted)
            QVERIFY2(path.endsWith(found->path.section(QLatin1Char('/'), -1).mid(1), Qt::CaseInsensitive),
                     qPrintable(found->path));
    }
}

void FileDataRecoveryTest::program_streams_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("audio");
    for (const int version : {1, 2})
        for (const bool audio : {false, true})
            QTest::addRow("MPEG-%d, %s", version, audio ? "two streams" : "one stream") << version << audio;
}

// Program streams of both versions, with and without sound, are typed, sized
// and recovered from a quick-formatted card.
void FileDataRecoveryTest::program_streams()
{
    QFETCH(int, version);
    QFETCH(bool, audio);
    const QByteArray stream = samples::mpeg1_stream({120, true, 7, version, audio});
    QVERIFY(stream.size() > 3 * cluster_bytes);
    test_support::CardImageBuilder card;
    card.set_size(24 << 20).set_fat(16).set_sectors_per_cluster(cluster_sectors);
    card.add_file(QStringLiteral("MOVIE.MPG"), stream);
    card.add_file(QStringLiteral("AFTER.BIN"), QByteArray(3 * cluster_bytes, '\x47'));
    std::unique_ptr<InputImage> opened;
    const std::vector<FoundFile> files = recover(card, true, {}, opened);
    if (QTest::currentTestFailed())
        return;
    const FoundFile* found = with_bytes(files, stream);
    QVERIFY2(found, "the stream is not back whole");
    QVERIFY2(found->path.endsWith(QLatin1String(".MPG")), qPrintable(found->path));
}

namespace {

QByteArray written(const std::function<bool(test_support::media::Sink&)>& write)
{
    test_support::media::Sink sink;
    return write(sink) ? sink.bytes() : QByteArray();
}

// Text a card holds after a file: no header, no uniform cluster, nothing a
// structure walk takes for more of the file.
QByteArray notes()
{
    QByteArray text;
    for (int i = 0; text.size() < 9 * cluster_bytes; ++i)
        text += QByteArray("Line ") + QByteArray::number(i) + " of the meeting notes, kept after the file.\n";
    return text;
}

} // namespace

void FileDataRecoveryTest::structure_gives_the_end_data()
{
    using namespace test_support::media;
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("chain");
    const auto row = [](const char* title, const char* name, const QByteArray& bytes, bool chain = false) {
        QTest::newRow(title) << QString::fromLatin1(name) << bytes << chain;
    };
    row("MP4, moov last", "CLIP.MP4", written([](Sink& out) { return write_mp4(out, 300001, 1); }));
    row("MP4, moov first", "CLIP.MP4", written([](Sink& out) { return write_mp4(out, 200003, 2, false); }));
    row("QuickTime", "CLIP.MOV", written([](Sink& out) { return write_mov(out, 250005, 3); }));
    row("MTS", "CLIP.MTS", written([](Sink& out) { return write_mts(out, 1500, 4); }));
    row("TIFF", "SCAN.TIF", tiff_picture(QSize(211, 157), 5));
    row("MP3", "SONG.MP3", written([](Sink& out) { return write_mp3(out, 180000, 6); }));
    row("JPEG with an MPF preview", "P1000001.JPG",
        jpeg_with_mpf_preview(picture(7, QSize(320, 240)), picture(8, QSize(160, 120))));
    row("JPEG from an orphan chain", "LOST.JPG", picture(9, QSize(480, 360)), true);
}

// A file found by its header alone (its entry gone with a quick format, or
// wiped while its FAT chain stays) ends exactly where its own structure does:
// not at the end of its last cluster, nor further on over the text after it.
void FileDataRecoveryTest::structure_gives_the_end()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, chain);
    QVERIFY(!bytes.isEmpty());
    QVERIFY2(bytes.size() % cluster_bytes != 0, "the file must end inside a cluster");
    test_support::CardImageBuilder card;
    card.set_size(24 << 20).set_fat(16).set_sectors_per_cluster(cluster_sectors);
    card.add_file(QStringLiteral("KEEP.TXT"), "kept");
    card.add_file(name, bytes);
    card.add_file(QStringLiteral("NOTES.TXT"), notes());
    std::vector<FoundFile> files;
    std::unique_ptr<InputImage> opened;
    if (chain) {
        // The entry is wiped; the FAT still chains the clusters.
        const auto built = card.build();
        QVERIFY2(built.ok(), qPrintable(built.error));
        const Geometry g = minfo(built.path, 0);
        QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
        const qint64 root_at = (g.reserved + g.fats * g.sectors_per_fat) * 512;
        QCOMPARE(read_bytes(built.path, root_at + 32, 4), QByteArray("LOST"));
        QVERIFY(patch(built.path, root_at + 32, QByteArray(32, '\0')));
        opened = std::make_unique<InputImage>(built.path);
        run_recovery(built.path);
        QCOMPARE(sink->ends, 1);
        files = all_files(root);
    } else {
        files = recover(card, true, {}, opened);
        if (QTest::currentTestFailed())
            return;
    }
    const auto it = std::find_if(files.begin(), files.end(),
                                 [&](const FoundFile& f) { return node_bytes(f.node).startsWith(bytes.left(4096)); });
    QVERIFY2(it != files.end(), "the file is not back");
    QCOMPARE(qint64(it->node->size()), qint64(bytes.size()));
    QVERIFY(node_bytes(it->node) == bytes);
    QVERIFY(!it->node->cut);
}

void FileDataRecoveryTest::caps_bound_only_runs_whose_end_nothing_gives_data()
{
    using namespace test_support::media;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("cut");
    // An MP4 whose "mdat" runs to the end of the file (size 0), as a camera
    // that stopped leaves it: nothing gives its end.
    QByteArray open_ended = written([](Sink& out) { return write_mp4(out, 900000, 11, false); });
    const qsizetype mdat = open_ended.indexOf("mdat");
    open_ended.replace(mdat - 4, 4, QByteArray(4, '\0'));
    open_ended.chop(open_ended.size() - mdat - 4 - 700000);
    QTest::newRow("structure gives the end") << written([](Sink& out) { return write_mp4(out, 900000, 10); }) << false;
    QTest::newRow("nothing gives the end") << open_ended << true;
}

// "Truncate movies at" bounds a movie only where nothing on the card gives
// its end, and a movie cut there is marked so; a movie whose atoms give its
// end comes back whole past it.
void FileDataRecoveryTest::caps_bound_only_runs_whose_end_nothing_gives()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, cut);
    const std::int64_t saved = max_file_size;
    max_file_size = 512000;
    const auto restore = qScopeGuard([saved] { max_file_size = saved; });
    test_support::CardImageBuilder card;
    card.set_size(24 << 20).set_fat(16).set_sectors_per_cluster(cluster_sectors);
    card.add_file(QStringLiteral("CLIP.MP4"), bytes);
    card.add_file(QStringLiteral("NOTES.TXT"), notes());
    std::unique_ptr<InputImage> opened;
    const std::vector<FoundFile> files = recover(card, true, {}, opened);
    if (QTest::currentTestFailed())
        return;
    const auto it = std::find_if(files.begin(), files.end(),
                                 [&](const FoundFile& f) { return node_bytes(f.node).startsWith(bytes.left(4096)); });
    QVERIFY2(it != files.end(), "the movie is not back");
    QCOMPARE(it->node->cut, cut);
    if (cut) {
        QCOMPARE(qint64(it->node->size()), qint64(max_file_size));
        QVERIFY(bytes.startsWith(node_bytes(it->node)));
    } else {
        QVERIFY(node_bytes(it->node) == bytes);
    }
}

namespace {

// A raw picture as cameras write them on TIFF: its first directory names
// the camera (and, for a DNG, the DNG version), its sensor data follows.
QByteArray raw_tiff(int magic, const char* make, const char* model, bool sub_ifd, bool dng, std::uint32_t seed)
{
    constexpr std::uint32_t sensor_at = 1024;
    constexpr int sensor_bytes = 90001;
    struct field {
        int tag;
        int type;
        std::uint32_t count;
        std::uint32_t value;
    };
    std::vector<field> fields = {{0x100, 4, 1, 64}, {0x101, 4, 1, 64}, {0x10F, 2, 0, 600}, {0x110, 2, 0, 700},
                                 {0x111, 4, 1, sensor_at}, {0x117, 4, 1, sensor_bytes}};
    fields[2].count = static_cast<std::uint32_t>(std::strlen(make) + 1);
    fields[3].count = static_cast<std::uint32_t>(std::strlen(model) + 1);
    if (sub_ifd)
        fields.push_back({0x14A, 4, 1, 800});
    if (dng)
        fields.push_back({0xC612, 1, 4, 0x00000401}); // version 1.4.0.0
    QByteArray raw("II", 2);
    samples::put_le16(raw, magic);
    samples::put_le32(raw, 8);
    samples::put_le16(raw, static_cast<int>(fields.size()));
    for (const field& f : fields) {
        samples::put_le16(raw, f.tag);
        samples::put_le16(raw, f.type);
        samples::put_le32(raw, f.count);
        samples::put_le32(raw, f.value);
    }
    samples::put_le32(raw, 0);
    raw.resize(600, '\0');
    raw.append(make);
    raw.resize(700, '\0');
    raw.append(model);
    raw.resize(800, '\0');
    // The directory of the full-size picture.
    samples::put_le16(raw, 2);
    for (const field& f : {field{0x111, 4, 1, sensor_at}, field{0x117, 4, 1, sensor_bytes}}) {
        samples::put_le16(raw, f.tag);
        samples::put_le16(raw, f.type);
        samples::put_le32(raw, f.count);
        samples::put_le32(raw, f.value);
    }
    samples::put_le32(raw, 0);
    raw.resize(sensor_at, '\0');
    raw.append(test_support::random_bytes(sensor_bytes, seed));
    return raw;
}

// An ISO base media file of the brand: "ftyp", "moov", a "uuid" box and the
// data in "mdat".
QByteArray iso_media(const char* brand, std::uint32_t seed)
{
    QByteArray out;
    const auto box = [&out](const char* type, const QByteArray& body) {
        samples::put_be32(out, static_cast<std::uint32_t>(8 + body.size()));
        out.append(type, 4);
        out.append(body);
    };
    QByteArray ftyp(brand, 4);
    samples::put_be32(ftyp, 1);
    ftyp.append(brand, 4);
    ftyp.append("isom");
    box("ftyp", ftyp);
    box("moov", test_support::random_bytes(3000, seed));
    box("uuid", test_support::random_bytes(7000, seed + 1));
    box("mdat", test_support::random_bytes(80001, seed + 2));
    return out;
}

} // namespace

void FileDataRecoveryTest::found_files_are_named_by_what_they_are_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<bool>("raw");
    const int tiff = 42, rw2 = 0x55, orf = 0x4F52;
    const auto row = [](const char* title, const QByteArray& bytes, const char* ext, bool raw) {
        QTest::newRow(title) << bytes << QString::fromLatin1(ext) << raw;
    };
    row("Canon CR2", raw_tiff(tiff, "Canon", "Canon EOS 5D Mark IV", false, false, 1), "CR2", true);
    row("Canon CR3", iso_media("crx ", 2), "CR3", true);
    row("Nikon NEF", raw_tiff(tiff, "NIKON CORPORATION", "NIKON Z 6", true, false, 3), "NEF", true);
    row("Sony ARW, old model", raw_tiff(tiff, "SONY", "DSLR-A100", false, false, 4), "ARW", true);
    row("Sony ARW, new model", raw_tiff(tiff, "SONY", "ILCE-7M4", false, false, 5), "ARW", true);
    row("Sony SRF", raw_tiff(tiff, "SONY", "DSC-F828", false, false, 6), "SRF", true);
    row("Panasonic RW2", raw_tiff(rw2, "Panasonic", "DC-S5M2", false, false, 7), "RW2", true);
    row("Panasonic RAW, old model", raw_tiff(rw2, "Panasonic", "DMC-FZ50", false, false, 8), "RAW", true);
    row("Olympus ORF", raw_tiff(orf, "OLYMPUS CORPORATION", "E-M1MarkIII", false, false, 9), "ORF", true);
    row("DNG from a camera", raw_tiff(tiff, "PENTAX", "PENTAX K-3 Mark III", true, true, 10), "DNG", true);
    row("DNG from a phone", raw_tiff(tiff, "Google", "Pixel 8 Pro", false, true, 11), "DNG", true);
    row("MP4, isom", iso_media("isom", 12), "MP4", false);
    row("MP4, mp42", iso_media("mp42", 13), "MP4", false);
    row("MP4, XAVC", iso_media("XAVC", 14), "MP4", false);
    row("QuickTime", iso_media("qt  ", 15), "MOV", false);
    row("3GP", iso_media("3gp4", 16), "3GP", false);
    row("unknown brand", iso_media("abcd", 17), "MOV", false);
}

// Raw pictures and movies whose entries a quick format took are named by what
// their own bytes say they are: the extension a photo program and the
// window's icons go by, and the kind (a raw picture is no movie).
void FileDataRecoveryTest::found_files_are_named_by_what_they_are()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, ext);
    QFETCH(bool, raw);
    test_support::CardImageBuilder card;
    card.set_size(24 << 20).set_fat(16).set_sectors_per_cluster(cluster_sectors);
    card.add_file(QStringLiteral("KEEP.TXT"), "kept");
    card.add_file(QStringLiteral("FILE.BIN"), bytes);
    card.add_file(QStringLiteral("NOTES.TXT"), notes());
    std::unique_ptr<InputImage> opened;
    const std::vector<FoundFile> files = recover(card, true, {}, opened);
    if (QTest::currentTestFailed())
        return;
    const FoundFile* found = with_bytes(files, bytes);
    QStringList names;
    for (const FoundFile& f : files)
        names << f.path + QLatin1Char(' ') + QString::number(f.node->size());
    QVERIFY2(found, qPrintable(names.join(", ")));
    const QString found_ext = QString::fromStdString(found->node->get_ext());
    QCOMPARE(found_ext, ext);
    QCOMPARE(is_raw_file(found_ext.toLatin1().constData()), raw);
    QCOMPARE(is_video_file(found_ext.toLatin1().constData()), !raw);
}

QTEST_GUILESS_MAIN(FileDataRecoveryTest)
#include "test_file_data_recovery.moc"
