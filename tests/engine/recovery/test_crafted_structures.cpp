// Crafted and damaged structures on a quick-formatted card: a file's own
// header claims more than the card bears out (a picture index naming other
// files or bytes past the card, a RIFF or QuickTime size of the whole card
// or a placeholder a recorder left). The claim is believed only as far as
// the data reads as that file: the pictures beside it come back byte for
// byte, nothing grows into a file of zeros or of other files' bytes, and the
// card is read no more than without the crafted file.

#include "recovery_fixture.h"

#include "format_samples.h"
#include "media_writer.h"
#include "test_support.h"

#include "engine/io/raw_io.h"

#include <QtTest>

#include <atomic>
#include <memory>

using namespace fat_fixture;
using namespace recovery_fixture;
using samples::put_le32;

namespace {

constexpr qint64 card_bytes = 64LL << 20;
constexpr int cluster_sectors = 8;
constexpr qint64 cluster_bytes = cluster_sectors * 512;

using samples::put_be32;

// Sound as a recorder writes it: a slow tone under noise, 16-bit samples.
QByteArray audio_samples(int bytes)
{
    QByteArray out;
    out.reserve(bytes);
    quint32 noise = 7;
    for (int i = 0; out.size() < bytes; ++i) {
        noise = noise * 1103515245u + 12345u;
        const int v = int((i % 200) * 100 - 10000) + int(noise >> 22);
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    }
    return out.left(bytes);
}

// A RIFF header of `riff_size` with one chunk of `chunk_size` and the bytes
// `body` after it.
QByteArray riff(const char* form, quint32 riff_size, const char* chunk, quint32 chunk_size, const QByteArray& body)
{
    QByteArray a("RIFF");
    put_le32(a, riff_size);
    a.append(form, 4);
    a.append(chunk, 4);
    put_le32(a, chunk_size);
    return a + body;
}

QByteArray wav_head(quint32 riff_size, quint32 data_size)
{
    QByteArray fmt;
    samples::put_le16(fmt, 1);
    samples::put_le16(fmt, 1);
    put_le32(fmt, 44100);
    put_le32(fmt, 88200);
    samples::put_le16(fmt, 2);
    samples::put_le16(fmt, 16);
    QByteArray a = riff("WAVE", riff_size, "fmt ", 16, fmt);
    a.append("data", 4);
    put_le32(a, data_size);
    return a;
}

// A QuickTime movie's first atom and an "mdat" of `size` (with its 64-bit
// size `large` when `size` is 1), then `data`.
QByteArray movie(quint32 size, quint64 large, const QByteArray& data)
{
    QByteArray a;
    put_be32(a, 20);
    a.append("ftypqt  ", 8);
    put_be32(a, 0);
    a.append("qt  ", 4);
    put_be32(a, size);
    a.append("mdat", 4);
    if (size == 1) {
        put_be32(a, quint32(large >> 32));
        put_be32(a, quint32(large));
    }
    return a + data;
}

enum class Claim {
    Riff,
    Movie,
    PictureIndex,
    Recorder,
    WholeMovie,
    IndexlessMovie,
    PictureInLastPiece,
    PictureAboveCap,
    PictureCutByCardEnd,
};

// Counts what the recovery reads from the card.
struct ReadCounter {
    std::atomic<qint64> bytes{0};
    std::atomic<qint64> requests{0};
    ReadCounter()
    {
        RawIoHooks hooks;
        hooks.pread = [this](int fd, void* buf, size_t len, std::int64_t offset) -> ssize_t {
            const ssize_t got = ::pread(fd, buf, len, offset);
            if (got > 0)
                bytes += got;
            ++requests;
            return got;
        };
        set_raw_io_hooks(hooks);
    }
    ~ReadCounter() { set_raw_io_hooks({}); }
};

} // namespace

class CraftedStructuresTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void claims_end_where_the_data_does_data();
    void claims_end_where_the_data_does();

private:
    std::unique_ptr<EndCountingSink> sink;
};

void CraftedStructuresTest::init()
{
    sink = std::make_unique<EndCountingSink>();
    set_quick_options();
    clear_recovery_hooks();
}

void CraftedStructuresTest::cleanup()
{
    clear_recovery_hooks();
    reset_volume();
    sink.reset();
}

void CraftedStructuresTest::claims_end_where_the_data_does_data()
{
    // The crafted file's bytes (written where its name says), what it is,
    // how long it may come back at most (0: it need not come back), the
    // index's claim for a picture (bytes from its start; -1 the last control
    // picture), and whether it must come back with its first `crafted`
    // bytes marked cut.
    QTest::addColumn<QByteArray>("crafted");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("claim");
    QTest::addColumn<qint64>("largest");
    QTest::addColumn<qint64>("named_at");
    const QByteArray avi_list = QByteArray("hdrl") + QByteArray(52, 'x');
    const qint64 half = card_bytes / 2;
    for (const quint32 size : {0u, 0xFFFFFFFFu, 0xF0000000u, quint32(half)}) {
        QTest::newRow(qPrintable(QStringLiteral("AVI of RIFF size %1 over zeros").arg(size, 0, 16)))
            << riff("AVI ", size, "LIST", 56, avi_list) << QStringLiteral("CRAFT.AVI") << int(Claim::Riff)
            << 2 * cluster_bytes << qint64(0);
        QTest::newRow(qPrintable(QStringLiteral("WAV of RIFF size %1 over zeros").arg(size, 0, 16)))
            << wav_head(size, size) << QStringLiteral("CRAFT.WAV") << int(Claim::Riff) << 2 * cluster_bytes << qint64(0);
        // Written last but one: the crafted header's cluster lies right
        // before the last control picture.
        QTest::newRow(qPrintable(QStringLiteral("WAV of RIFF size %1 over another file").arg(size, 0, 16)))
            << wav_head(size, size) << QStringLiteral("ZCRAFT.WAV") << int(Claim::Riff) << 2 * cluster_bytes
            << qint64(0);
    }
    const QByteArray frames = test_support::random_bytes(100 * 1024, 3);
    const qint64 movie_most = 100 * 1024 + 2 * cluster_bytes;
    QTest::newRow("mdat of size 0") << movie(0, 0, frames) << QStringLiteral("CRAFT.MOV") << int(Claim::Movie)
                                    << movie_most << qint64(0);
    QTest::newRow("mdat of size 1 and 0") << movie(1, 0, frames) << QStringLiteral("CRAFT.MOV") << int(Claim::Movie)
                                          << movie_most << qint64(0);
    QTest::newRow("mdat of size 1 and past the card")
        << movie(1, quint64(card_bytes) * 4, frames) << QStringLiteral("CRAFT.MOV") << int(Claim::Movie) << movie_most
        << qint64(0);
    QTest::newRow("mdat of size 0xFFFFFFFF") << movie(0xFFFFFFFFu, 0, frames) << QStringLiteral("CRAFT.MOV")
                                             << int(Claim::Movie) << movie_most << qint64(0);
    // A movie's data whole, with its index or without it (the index lay in
    // a piece elsewhere): the card holds only part of the second.
    QByteArray index;
    put_be32(index, 8 + 100);
    index.append("moov", 4);
    index.append(test_support::random_bytes(100, 9));
    const QByteArray whole_data = movie(8 + 100 * 1024, 0, frames);
    QTest::newRow("movie with its index") << whole_data + index << QStringLiteral("CRAFT.MOV")
                                          << int(Claim::WholeMovie) << qint64(0) << qint64(0);
    // A picture written later over the clusters of a movie's last piece
    // (its index, which says it runs on over the picture).
    QByteArray long_index;
    put_be32(long_index, 8 + 40 * 1024);
    long_index.append("moov", 4);
    long_index.append(test_support::random_bytes(40 * 1024, 10));
    QTest::newRow("movie whose last piece holds a later picture")
        << whole_data + long_index << QStringLiteral("CRAFT.MOV") << int(Claim::PictureInLastPiece) << qint64(0)
        << qint64(whole_data.size());
    QTest::newRow("movie without its index") << whole_data << QStringLiteral("CRAFT.MOV")
                                             << int(Claim::IndexlessMovie) << qint64(0) << qint64(0);
    // A recorder that lost power: placeholder sizes, its audio, then zeros.
    const QByteArray audio = audio_samples(300 * 1024);
    for (const quint32 size : {0u, 0xFFFFFFFFu})
        QTest::newRow(qPrintable(QStringLiteral("recorder's WAV cut, placeholder %1").arg(size, 0, 16)))
            << wav_head(size, size) + audio << QStringLiteral("CRAFT.WAV") << int(Claim::Recorder)
            << qint64(44 + audio.size() + cluster_bytes) << qint64(0);
    // A picture larger than the largest JPEG, whose clusters a sound file
    // written later starts in: the picture is not taken over its header.
    {
        test_support::media::Sink big;
        QVERIFY(test_support::media::write_synthetic_jpeg(big, 22 * 1000 * 1000, 5));
        QTest::newRow("picture above the JPEG cap over another file's header")
            << big.bytes() << QStringLiteral("CRAFT.JPG") << int(Claim::PictureAboveCap) << qint64(0) << qint64(0);
    }
    // A picture whose last clusters would lie past the card's end: what the
    // card holds of it comes back, said to be incomplete.
    QTest::newRow("picture cut by the card's end") << QByteArray("a note\n") << QStringLiteral("CRAFT.TXT")
                                                   << int(Claim::PictureCutByCardEnd) << qint64(0) << qint64(0);
    // Pictures whose index names what is not theirs.
    QTest::newRow("index names a later picture") << QByteArray() << QStringLiteral("ZCRAFT.JPG")
                                                 << int(Claim::PictureIndex) << qint64(0) << qint64(-1);
    QTest::newRow("index names a preview past the card") << QByteArray() << QStringLiteral("CRAFT.JPG")
                                                         << int(Claim::PictureIndex) << qint64(0) << card_bytes;
    QTest::newRow("index names bytes behind its end") << QByteArray() << QStringLiteral("CRAFT.JPG")
                                                      << int(Claim::PictureIndex) << qint64(0) << qint64(-2);
    QTest::newRow("index names its own header") << QByteArray() << QStringLiteral("CRAFT.JPG")
                                                << int(Claim::PictureIndex) << qint64(0) << qint64(-3);
}

void CraftedStructuresTest::claims_end_where_the_data_does()
{
    QFETCH(QByteArray, crafted);
    QFETCH(QString, name);
    QFETCH(int, claim);
    QFETCH(qint64, largest);
    QFETCH(qint64, named_at);
    using test_support::media::jpeg_with_mpf_index;
    using test_support::media::mpf_header_at;

    const QByteArray main_picture = noisy_picture(11, QSize(320, 240));
    if (claim == int(Claim::PictureIndex))
        crafted = jpeg_with_mpf_index(main_picture, 0, 0);
    QTemporaryDir work;
    QVERIFY(work.isValid());
    test_support::CardImageBuilder card;
    card.set_size(card_bytes).set_fat(16).set_sectors_per_cluster(cluster_sectors).set_mbr(0);
    const QStringList controls = {"IMG_0001.JPG", "IMG_0002.JPG", "ZZ_0003.JPG"};
    QList<QByteArray> control_bytes;
    for (int i = 0; i < controls.size(); ++i)
        control_bytes << noisy_picture(20 + i, QSize(400, 300));
    // Root files in the order written: the crafted one after the pictures,
    // zeros after it, or (a name from Z on) right before the last picture.
    const bool before_last = name.startsWith(QLatin1Char('Z'));
    card.add_file(controls[0], control_bytes[0]).add_file(controls[1], control_bytes[1]);
    if (before_last)
        card.add_file(name, crafted).add_file(controls[2], control_bytes[2]);
    else
        card.add_file(controls[2], control_bytes[2]).add_file(name, crafted);
    const QString image = work.filePath(QStringLiteral("card.img"));
    const auto built = card.build(image);
    QVERIFY2(built.ok(), qPrintable(built.error));
    QString error;
    const QList<qint64> crafted_chain = mshowfat(image, 0, name, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QList<qint64> last_chain = mshowfat(image, 0, controls[2], &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const Geometry g = minfo(image, 0);
    QVERIFY2(g.error.isEmpty(), qPrintable(g.error));
    const qint64 cluster2 = (g.reserved + g.fats * g.sectors_per_fat) * 512 + g.root_slots * 32;
    const qint64 crafted_at = cluster2 + (crafted_chain.first() - 2) * cluster_bytes;
    if (before_last)
        QCOMPARE(last_chain.first(), crafted_chain.last() + 1);
    if (claim == int(Claim::PictureIndex)) {
        // The index is written now that the card tells where the others lie.
        qint64 at = named_at;
        quint32 size = 64 * 1024;
        if (named_at == -1) {
            at = (last_chain.first() - crafted_chain.first()) * cluster_bytes;
            size = quint32(control_bytes[2].size());
        } else if (named_at == -2) {
            at = crafted.size() / 2;
        } else if (named_at == -3) {
            at = mpf_header_at(main_picture);
        }
        const QByteArray indexed = jpeg_with_mpf_index(main_picture, at, size);
        QCOMPARE(indexed.size(), crafted.size());
        crafted = indexed;
        QVERIFY(patch(image, crafted_at, crafted));
    }
    QVERIFY(quick_format(image, 16, cluster_sectors));

    // What the card's analysis reads without the crafted file's bytes.
    const QByteArray formatted = read_bytes(image, 0, cluster2 + cluster_bytes);
    QVERIFY(patch(image, crafted_at, QByteArray(crafted.size(), '\0')));
    qint64 plain_bytes = 0;
    qint64 plain_requests = 0;
    {
        InputImage opened(image);
        QVERIFY(opened.ok());
        ReadCounter counter;
        run_recovery(image);
        plain_bytes = counter.bytes;
        plain_requests = counter.requests;
    }
    reset_volume();
    sink.reset();
    sink = std::make_unique<EndCountingSink>();
    set_quick_options();
    QVERIFY(patch(image, 0, formatted));
    QVERIFY(patch(image, crafted_at, crafted));
    // The first two clusters of a picture in the card's last two.
    const QByteArray cut_picture = noisy_picture(40, QSize(400, 300)).left(2 * cluster_bytes);
    if (claim == int(Claim::PictureCutByCardEnd)) {
        const qint64 clusters = (g.total_sectors * 512 - cluster2) / cluster_bytes;
        QVERIFY(patch(image, cluster2 + (clusters - 2) * cluster_bytes, cut_picture));
    }
    // A recording written later in the middle of the large picture.
    const QByteArray recording = wav_head(4096 - 8, 4096 - 44) + QByteArray(4096 - 44, '\x10');
    if (claim == int(Claim::PictureAboveCap))
        QVERIFY(patch(image, crafted_at + 1000 * cluster_bytes, recording));
    // The picture written later starts two clusters into the movie's index.
    const QByteArray later_picture = noisy_picture(30, QSize(240, 180));
    if (claim == int(Claim::PictureInLastPiece)) {
        const qint64 index_cluster = (named_at + cluster_bytes - 1) / cluster_bytes + 1;
        QVERIFY(patch(image, crafted_at + index_cluster * cluster_bytes, later_picture));
        control_bytes << later_picture;
    }

    InputImage opened(image);
    QVERIFY(opened.ok());
    std::unique_ptr<ReadCounter> counter = std::make_unique<ReadCounter>();
    run_recovery(image);
    const qint64 bytes_read = counter->bytes;
    const qint64 requests = counter->requests;
    counter.reset();
    QCOMPARE(sink->ends, 1);
    const std::vector<FoundFile> found = all_files(root);
    QStringList listing;
    for (const FoundFile& f : found)
        listing << QStringLiteral("%1 (%2%3)").arg(f.path).arg(f.node->size()).arg(f.node->cut ? ", cut" : "");
    const QString said = listing.join(QStringLiteral(", "));

    // Every control picture back byte for byte.
    for (const QByteArray& bytes : control_bytes) {
        const auto it = std::find_if(found.begin(), found.end(), [&](const FoundFile& f) {
            return qint64(f.node->size()) == bytes.size() && node_bytes(f.node) == bytes;
        });
        QVERIFY2(it != found.end(), qPrintable(QStringLiteral("a control picture is not back exact: ") + said));
    }
    // The crafted file: its own bytes as far as they are its, nothing more.
    for (const FoundFile& f : found) {
        const bool ours = std::none_of(control_bytes.begin(), control_bytes.end(),
                                       [&](const QByteArray& b) { return node_bytes(f.node) == b; });
        if (!ours)
            continue;
        if (claim == int(Claim::PictureIndex))
            QCOMPARE(node_bytes(f.node), crafted);
        else if (largest > 0)
            QVERIFY2(qint64(f.node->size()) <= largest, qPrintable(said));
        // Nothing on the card gave its end: it is said to be cut.
        if (claim == int(Claim::Riff) || claim == int(Claim::Movie))
            QVERIFY2(f.node->cut, qPrintable(said));
    }
    if (claim == int(Claim::Recorder)) {
        const auto it = std::find_if(found.begin(), found.end(),
                                     [&](const FoundFile& f) { return node_bytes(f.node).startsWith(crafted); });
        QVERIFY2(it != found.end(), qPrintable(QStringLiteral("the recording is not back: ") + said));
        QVERIFY2(it->node->cut, qPrintable(said));
    }
    if (claim == int(Claim::WholeMovie) || claim == int(Claim::IndexlessMovie)) {
        const auto it = std::find_if(found.begin(), found.end(),
                                     [&](const FoundFile& f) { return node_bytes(f.node).startsWith(crafted); });
        QVERIFY2(it != found.end(), qPrintable(QStringLiteral("the movie is not back: ") + said));
        QCOMPARE(it->node->incomplete, claim == int(Claim::IndexlessMovie));
        if (claim == int(Claim::WholeMovie))
            QCOMPARE(node_bytes(it->node), crafted);
    }
    if (claim == int(Claim::PictureCutByCardEnd)) {
        const auto it = std::find_if(found.begin(), found.end(), [&](const FoundFile& f) { return node_bytes(f.node) == cut_picture; });
        QVERIFY2(it != found.end(), qPrintable(QStringLiteral("the cut picture is not back: ") + said));
        QVERIFY2(it->node->incomplete, qPrintable(said));
    }
    if (claim == int(Claim::PictureAboveCap))
        QVERIFY2(std::any_of(found.begin(), found.end(), [&](const FoundFile& f) { return node_bytes(f.node).startsWith(recording); }),
                 qPrintable(QStringLiteral("the recording is not back: ") + said));
    if (claim == int(Claim::PictureIndex))
        QVERIFY2(std::any_of(found.begin(), found.end(), [&](const FoundFile& f) { return node_bytes(f.node) == crafted; }),
                 qPrintable(QStringLiteral("the indexed picture is not back as written: ") + said));
    // The claim costs no reading of the card beyond its own clusters.
    const qint64 own = (crafted.size() / cluster_bytes + 4) * cluster_bytes;
    QVERIFY2(bytes_read <= plain_bytes + 2 * own + (1 << 20),
             qPrintable(QStringLiteral("%1 bytes read, %2 without it").arg(bytes_read).arg(plain_bytes)));
    QVERIFY2(requests <= plain_requests + 64,
             qPrintable(QStringLiteral("%1 reads, %2 without it").arg(requests).arg(plain_requests)));
}

QTEST_GUILESS_MAIN(CraftedStructuresTest)
#include "test_crafted_structures.moc"
