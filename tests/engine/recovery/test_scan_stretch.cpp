// A stretch of the card scan, read and typed on a helper thread, must find
// exactly what typing every sector of every cluster one by one finds: the
// fast pair search decides which sectors are typed, so a PDF text anywhere
// in a sector's first 1,024 bytes, a header on a piece's edge or a cluster
// full of texts must never slip through. The places where a JPEG marker may
// stand must be every FF followed by neither 00 nor FF.

#include "engine/io/card_image.h"
#include "engine/io/device_io.h"
#include "engine/formats/file_types.h"
#include "engine/recovery/scan_helpers.h"
#include "engine/recovery/scan_stretch.h"
#include "engine/core/shared_state.h"
#include "engine/fat/volume_state.h"

#include <QFile>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <mutex>
#include <utility>
#include <vector>

namespace {

struct Plant {
    qint64 at;
    QByteArray bytes;
};

QByteArray card_bytes(int size, quint32 seed, const QList<Plant>& plants)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random.bounded(256));
    for (const Plant& plant : plants)
        bytes.replace(plant.at, plant.bytes.size(), plant.bytes);
    return bytes;
}

// Writes the card image and opens it as the input, its data area at 0 in
// clusters of `cluster` bytes.
bool open_card(const QString& path, const QByteArray& bytes, int cluster)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    input = wio_open_file(QFile::encodeName(path).constData(), false);
    input_size = bytes.size();
    original_device_size = bytes.size();
    fast_read = true;
    cluster2 = 0;
    cluster_size = static_cast<std::uint32_t>(cluster);
    max_cluster = static_cast<std::int32_t>(bytes.size() / cluster + 2);
    // Whether the file is a card image is read at its first use, which in a
    // recovery is the analysis, long before the scan.
    if (input != -1)
        cib_header(input, nullptr);
    return input != -1;
}

} // namespace

class TestScanStretch : public QObject {
    Q_OBJECT
private slots:
    void same_as_typing_every_sector_data();
    void same_as_typing_every_sector();
    void helpers_hand_back_every_stretch_data();
    void helpers_hand_back_every_stretch();
};

void TestScanStretch::same_as_typing_every_sector_data()
{
    QTest::addColumn<int>("cluster");
    QTest::addColumn<QList<Plant>>("plants");
    const QByteArray pdf("%PDF-1.4\n");
    const QByteArray ps("%!PS-Adobe-3.0 PDF-1.4\n");
    const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000");
    const QByteArray zeros(4096, '\0');
    const QList<Plant> plants = {
        {4096, jpeg},                   // a picture at a cluster's start
        {8192 + 512 + 600, pdf},        // a PDF text inside a sector
        {3 * 4096 + 1000, ps},          // near a sector's end: typed from two sectors
        {5 * 4096 - 3, pdf},            // across two clusters: in neither
        {6 * 4096, zeros},              // a uniform cluster
        {1024 * 1024 - 40, pdf},        // near the edge of a piece
        {1024 * 1024 - 1, QByteArray::fromHex("ffd9")}, // a marker across the edge
        {1024 * 1024 + 4096, jpeg},     // the first cluster of the second piece
        {2 * 1024 * 1024 - 512, jpeg},  // the last sector of the stretch
    };
    QList<Plant> crowded = plants;
    for (int i = 0; i < 12; ++i)
        crowded.append({7 * 4096 + 300 * i, pdf}); // more texts than are kept per cluster
    QTest::newRow("4 KB clusters") << 4096 << plants;
    QTest::newRow("512-byte clusters") << 512 << plants;
    QTest::newRow("32 KB clusters, a crowded cluster") << 32768 << crowded;
    QTest::newRow("4 KB clusters, a crowded cluster") << 4096 << crowded;
}

void TestScanStretch::same_as_typing_every_sector()
{
    QFETCH(int, cluster);
    QFETCH(QList<Plant>, plants);
    constexpr int size = 2 * 1024 * 1024;
    QTemporaryDir dir;
    const QString path = dir.filePath("card.img");
    const QByteArray bytes = card_bytes(size, 99, plants);
    QVERIFY(open_card(path, bytes, cluster));

    scan_stretch_t stretch;
    stretch.first = 2;
    stretch.count = static_cast<std::uint32_t>(size / cluster);
    QVERIFY(stretch.data.reserve(size));
    read_and_type(stretch, false, false);
    QVERIFY(!stretch.read_error);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(stretch.data.data()), size), bytes);

    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    std::vector<std::uint32_t> uniform;
    QStringList headers;
    for (std::uint32_t i = 0; i < stretch.count; ++i) {
        const unsigned char* at = data + static_cast<std::size_t>(i) * cluster;
        if (is_uniform(at, cluster)) {
            uniform.push_back(i);
            continue;
        }
        for (int s = 0; s < cluster / 512; ++s)
            if (const char* type = get_file_type(at + s * 512, cluster - s * 512))
                headers << QStringLiteral("%1/%2 %3").arg(i).arg(s).arg(QLatin1String(type));
    }
    QStringList found;
    for (const typed_header_t& header : stretch.headers)
        found << QStringLiteral("%1/%2 %3").arg(header.index).arg(header.sector).arg(QLatin1String(header.type));
    QCOMPARE(found, headers);
    QVERIFY2(headers.filter("PDF").size() >= 2, qPrintable(headers.join(", ")));
    QCOMPARE(stretch.uniform, uniform);

    std::vector<std::uint32_t> marks;
    for (int p = 0; p + 1 < size; ++p)
        if (data[p] == 0xFF && data[p + 1] != 0x00 && data[p + 1] != 0xFF)
            marks.push_back(static_cast<std::uint32_t>(p));
    QCOMPARE(stretch.jpeg_marks, marks);
    wio_close(input);
}

void TestScanStretch::helpers_hand_back_every_stretch_data()
{
    QTest::addColumn<int>("helpers");
    QTest::newRow("no helper thread: read where handed over") << 0;
    QTest::newRow("one helper") << 1;
    QTest::newRow("three helpers") << 3;
}

// Each stretch handed over comes back read and typed, whatever the number of
// helpers, also when none could be started; the card is read as one stream,
// in order, whatever the number of helpers typing beside each other.
void TestScanStretch::helpers_hand_back_every_stretch()
{
    QFETCH(int, helpers);
    constexpr int size = 4 * 1024 * 1024;
    constexpr int stretch_bytes = 512 * 1024; // two pieces of typing
    const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000");
    QList<Plant> plants;
    for (int at = 4096; at < size; at += stretch_bytes)
        plants.append({at, jpeg}); // one picture in the second cluster of each stretch
    QTemporaryDir dir;
    const QString path = dir.filePath("card.img");
    QVERIFY(open_card(path, card_bytes(size, 5, plants), 4096));

    // Every read of the card, a little slow, as a card reader's.
    std::mutex reads_mutex;
    std::vector<std::pair<std::int64_t, std::int64_t>> reads;
    RawIoHooks hooks;
    hooks.pread = [&](int fd, void* buf, size_t len, std::int64_t offset) -> ssize_t {
        if (fd == input) {
            {
                const std::lock_guard<std::mutex> lock(reads_mutex);
                reads.emplace_back(offset, offset + static_cast<std::int64_t>(len));
            }
            QThread::msleep(2);
        }
        return ::pread(fd, buf, len, offset);
    };
    set_raw_io_hooks(hooks);
    const auto unhook = qScopeGuard([] { set_raw_io_hooks({}); });

    std::vector<scan_stretch_t> stretches(size / stretch_bytes);
    {
        scan_helpers pool(static_cast<std::size_t>(helpers), false, false);
        for (std::size_t i = 0; i < stretches.size(); ++i) {
            stretches[i].first = 2 + static_cast<std::int64_t>(i) * (stretch_bytes / 4096);
            stretches[i].count = stretch_bytes / 4096;
            QVERIFY(stretches[i].data.reserve(stretch_bytes));
            pool.submit(&stretches[i]);
        }
        for (scan_stretch_t& stretch : stretches)
            pool.wait(&stretch);
    }
    for (const scan_stretch_t& stretch : stretches) {
        QCOMPARE(stretch.headers.size(), std::size_t(1));
        QCOMPARE(stretch.headers.front().index, 1u);
        QCOMPARE(QByteArray(stretch.headers.front().type), QByteArray("JPG"));
    }
    QVERIFY(!reads.empty());
    QCOMPARE(reads.front().first, std::int64_t(0));
    for (std::size_t i = 1; i < reads.size(); ++i)
        QCOMPARE(reads[i].first, reads[i - 1].second);
    QCOMPARE(reads.back().second, std::int64_t(size));
    wio_close(input);
}

QTEST_GUILESS_MAIN(TestScanStretch)
#include "test_scan_stretch.moc"
