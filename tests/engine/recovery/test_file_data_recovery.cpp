// Files come back whole from their own data on quick-formatted cards and as
// deleted files: pictures holding runs of zeros longer than a cluster,
// pictures that start without APP0 or APP1, a raw picture whose preview sits
// on a cluster boundary, and MPEG program streams.

#include "recovery_fixture.h"

#include "format_samples.h"

#include "engine/formats/file_size.h"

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

QTEST_GUILESS_MAIN(FileDataRecoveryTest)
#include "test_file_data_recovery.moc"
