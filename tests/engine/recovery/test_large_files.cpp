// Files larger than the caps of the runs whose end nothing gives come back
// whole, byte for byte, with their names: a movie above 716,800,000 bytes (an
// MP4 whose "moov" comes last, an MJPEG AVI) and a JPEG, a WAV and an MP3
// above 21,504,000 bytes, from a card where they were deleted and from the
// same card quick-formatted; and the recovery's memory does not grow with the
// movies' size.
//
// The card is a sparse 3 GiB image of 32 KB clusters, built once for all
// rows: its files are staged sparse, then their bytes are written straight
// into their clusters; each row starts again from the card's first
// megabytes (boot record, FATs, folders) as they were built. Where the
// folders are wiped too, nothing but the files' own structure gives their
// ends.

#include "recovery_fixture.h"

#include "media_writer.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

#include <functional>

using namespace fat_fixture;
using namespace recovery_fixture;
using test_support::media::Sink;

namespace {

constexpr int cluster_sectors = 64; // 32 KB clusters, as cameras format
constexpr qint64 card_bytes = qint64(3) << 30;

struct LargeFile {
    QString path; // on the card
    std::function<bool(Sink&)> write;
    qint64 size = 0;
    QByteArray digest;
};

QList<LargeFile> large_files()
{
    using namespace test_support::media;
    return {
        {"DCIM/100CANON/MVI_0001.MP4", [](Sink& out) { return write_mp4(out, 720000000, 1); }, 0, {}},
        {"DCIM/100CANON/MVI_0002.AVI", [](Sink& out) { return write_mjpeg_avi(out, 700, 1040000, 2); }, 0, {}},
        {"DCIM/100CANON/IMG_0003.JPG", [](Sink& out) { return write_synthetic_jpeg(out, 30807107 - 400, 3); }, 0, {}},
        {"DCIM/100CANON/SND_0004.WAV", [](Sink& out) { return write_wav(out, 63360000, 4); }, 0, {}},
        {"DCIM/100CANON/SND_0005.MP3", [](Sink& out) { return write_mp3(out, 28002264, 5); }, 0, {}},
    };
}

// The SHA-1 of a recovered file's bytes, read a piece at a time as a copy
// reads them.
QByteArray node_digest(const dir_t* node)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const std::int64_t size = node->size();
    const std::int64_t piece = std::int64_t(8) << 20;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(piece));
    std::int64_t cluster = node->fat();
    for (std::int64_t done = 0; done < size;) {
        const std::int64_t amount = std::min(piece, size - done);
        if (node->fat_copy == -1) {
            if (read_contiguous(buffer.data(), amount, node->fat(), node->shift, done) != amount)
                return {};
        } else {
            std::int64_t walked = 0;
            cluster = read_chain(buffer.data(), amount, cluster, node->fat_copy, node->shift, false, &walked);
            if (cluster == -1 || walked < amount)
                return {};
        }
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(buffer.data()), amount));
        done += amount;
    }
    return hash.result();
}

qint64 peak_memory_kb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

class LargeFilesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void large_files_come_back_whole_data();
    void large_files_come_back_whole();

private:
    QTemporaryDir work;
    QString image;
    QByteArray structures; // the card's first bytes as built
    QList<qint64> folder_offsets; // where the folders' clusters lie in the image
    QList<LargeFile> files;
    std::unique_ptr<EndCountingSink> sink;
};

void LargeFilesTest::initTestCase()
{
    QVERIFY(work.isValid());
    files = large_files();
    test_support::CardImageBuilder card;
    card.set_size(card_bytes).set_fat(32).set_sectors_per_cluster(cluster_sectors);
    for (LargeFile& file : files) {
        Sink counter{Sink::counting_t{}};
        QVERIFY(file.write(counter));
        file.size = counter.size();
        card.add_sparse_file(file.path, file.size);
    }
    image = work.filePath(QStringLiteral("card.img"));
    const auto built = card.build(image);
    QVERIFY2(built.ok(), qPrintable(built.error));
    const Geometry g = minfo(image, 0);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    const qint64 cluster2 = (g.reserved + g.fats * g.sectors_per_fat) * 512;
    const qint64 cluster_bytes = g.cluster_sectors * 512;
    QCOMPARE(cluster_bytes, qint64(cluster_sectors) * 512);
    qint64 first_data = card_bytes;
    for (const QString& folder : {QStringLiteral("DCIM"), QStringLiteral("DCIM/100CANON")}) {
        QString error;
        const QList<qint64> chain = mshowfat(image, 0, folder, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const qint64 cluster : chain)
            folder_offsets << cluster2 + (cluster - 2) * cluster_bytes;
    }
    QFile device(image);
    QVERIFY(device.open(QIODevice::ReadWrite));
    for (LargeFile& file : files) {
        QString error;
        const QList<qint64> chain = mshowfat(image, 0, file.path, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(chain.size(), (file.size + cluster_bytes - 1) / cluster_bytes);
        QCOMPARE(chain.last() - chain.first() + 1, qint64(chain.size())); // contiguous
        const qint64 at = cluster2 + (chain.first() - 2) * cluster_bytes;
        first_data = std::min(first_data, at);
        QVERIFY(device.seek(at));
        Sink out(device);
        QVERIFY(file.write(out));
        QCOMPARE(out.size(), file.size);
        file.digest = out.digest();
    }
    QVERIFY(device.seek(0));
    structures = device.read(first_data);
    QCOMPARE(structures.size(), first_data);
    QVERIFY(structures.size() < (qint64(16) << 20));
}

void LargeFilesTest::init()
{
    sink = std::make_unique<EndCountingSink>();
    set_quick_options();
    clear_recovery_hooks();
}

void LargeFilesTest::cleanup()
{
    clear_recovery_hooks();
    reset_volume();
    sink.reset();
}

void LargeFilesTest::large_files_come_back_whole_data()
{
    QTest::addColumn<bool>("formatted");
    QTest::addColumn<bool>("folders_wiped");
    QTest::newRow("deleted") << false << false;
    QTest::newRow("quick-formatted") << true << false;
    QTest::newRow("quick-formatted, folders wiped") << true << true;
}

void LargeFilesTest::large_files_come_back_whole()
{
    QFETCH(bool, formatted);
    QFETCH(bool, folders_wiped);
    QVERIFY(patch(image, 0, structures));
    if (formatted) {
        QVERIFY(quick_format(image, 32, cluster_sectors));
        for (const qint64 at : folder_offsets)
            if (folders_wiped)
                QVERIFY(patch(image, at, QByteArray(cluster_sectors * 512, '\0')));
    } else {
        for (const LargeFile& file : files) {
            QString error;
            run_mtools(QStringLiteral("mdel"), {QStringLiteral("-i"), image, QStringLiteral("::/") + file.path}, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(mshowfat(image, 0, file.path, &error).isEmpty());
        }
    }
    InputImage opened(image);
    QVERIFY(opened.ok());
    run_recovery(image);
    QCOMPARE(sink->ends, 1);
    QVERIFY2(sink->fatals.isEmpty(), qPrintable(sink->fatals.join('\n')));
    const std::vector<FoundFile> found = all_files(root);
    for (const LargeFile& file : files) {
        // A deleted name's first letter is guessed; without its folder the
        // file is known by its bytes.
        const QString name = file.path.section(QLatin1Char('/'), -1);
        const auto it = std::find_if(found.begin(), found.end(), [&](const FoundFile& f) {
            return !f.node->cut && (folders_wiped ? qint64(f.node->size()) == file.size
                                                  : f.path.section(QLatin1Char('/'), -1).mid(1) == name.mid(1));
        });
        if (it == found.end())
            for (const FoundFile& f : found)
                qDebug() << f.path << f.node->size() << f.node->cut;
        QVERIFY2(it != found.end(), qPrintable(name + QStringLiteral(" is not back whole")));
        QCOMPARE(qint64(it->node->size()), file.size);
        QVERIFY2(node_digest(it->node) == file.digest, qPrintable(name + QStringLiteral(" is not back byte for byte")));
    }
    // No stray pieces of them: every file found is one of them.
    QCOMPARE(qsizetype(found.size()), files.size());
    // Nothing held a file's bytes: far less than one movie.
#if !defined(__SANITIZE_ADDRESS__)
    QVERIFY2(peak_memory_kb() < 512 * 1024, qPrintable(QStringLiteral("peak %1 KB").arg(peak_memory_kb())));
#endif
}

QTEST_GUILESS_MAIN(LargeFilesTest)
#include "test_large_files.moc"
