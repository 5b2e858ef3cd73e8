// How a recovery with thumbnails reads the card: the thumbnails never read it
// while the scan streams past (pictures the scan reads are thumbnailed from
// its bytes, files registered before wait for it, or for the device cache to
// hold them), and with the device cache the card is read once, the
// thumbnails and the copy coming from the cache. Every read of the card is
// counted through the raw I/O hooks, by thread; a card is a loop device.

#include "../engine/fake_device.h"
#include "../engine/recovery_fixture.h"
#include "loop_mount.h"
#include "test_support.h"

#include "engine/io/device_cache.h"
#include "engine/io/device_io.h"
#include "engine/recovery/scan_pictures.h"
#include "engine/core/shared_state.h"
#include "library/lib_tidewhistle.h"
#include "library/recovery_thread.h"
#include "library/thumbnail_cache.h"
#include "library/thumbnailing_task.h"
#include "library/wakeable_thread.h"

#include <QMutex>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <vector>

using namespace recovery_fixture;

namespace {

// Who read the card.
enum class Reader { Recovery, Thumbnails, Other };

struct CardRead {
    Reader reader;
    std::int64_t offset;
    qint64 length;
};

} // namespace

class CardReadsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void scanned_pictures_are_thumbnailed_from_the_scan_data();
    void scanned_pictures_are_thumbnailed_from_the_scan();
    void registered_pictures_wait_for_the_scan_data();
    void registered_pictures_wait_for_the_scan();
    void with_the_cache_the_card_is_read_once();
    void pictures_held_for_the_thumbnails_are_bounded();

private:
    // Runs the recovery on the image (the options as the quick recovery's,
    // the device cache as asked) and waits for its end and its thumbnails.
    void recover(const QString& image, bool cache, qint64 size = -1);
    QList<CardRead> reads() const
    {
        QMutexLocker lock(&mutex);
        return card_reads;
    }

    QTemporaryDir dir;
    std::unique_ptr<LibTidewhistle> lib;
    std::unique_ptr<fake_device::FaultyRawIo> raw;
    mutable QMutex mutex;
    QList<CardRead> card_reads;
    // Reads of the card larger than this wait, as a card reader takes its time.
    std::atomic<int> pace_ms{0};
    std::atomic<int> thumbnailed{0};
};

void CardReadsTest::initTestCase()
{
    thread_timing::set_handshake_delay_for_tests(1);
    QVERIFY(dir.isValid());
}

void CardReadsTest::cleanupTestCase()
{
    thread_timing::set_handshake_delay_for_tests(250);
}

void CardReadsTest::init()
{
    lib = std::make_unique<LibTidewhistle>();
    raw = std::make_unique<fake_device::FaultyRawIo>();
    card_reads.clear();
    pace_ms = 0;
    thumbnailed = 0;
    // Thumbnails made: one taken over from the scan's picture is told
    // without its image.
    connect(
        lib.get(), &LibTidewhistle::file_thumbnailed, lib.get(),
        [this](const QString&, const QImage& image) {
            if (!image.isNull())
                ++thumbnailed;
        },
        Qt::DirectConnection);
    raw->on_read = [this](int fd, std::int64_t offset, size_t length) {
        if (fd != input)
            return;
        const QThread* thread = QThread::currentThread();
        const Reader reader = thread == thumbnailing_task ? Reader::Thumbnails
                              : thread == recovery_thread ? Reader::Recovery
                                                          : Reader::Other;
        {
            QMutexLocker lock(&mutex);
            card_reads.append({reader, offset, qint64(length)});
        }
        if (pace_ms && length > 4096)
            QThread::msleep(static_cast<unsigned long>(pace_ms.load()));
    };
}

void CardReadsTest::cleanup()
{
    raw->on_read = nullptr;
    lib.reset();
    raw.reset();
    wio_close(input);
    close_cache(true);
    input_size = 0;
    original_device_size = 0;
    reset_volume();
}

void CardReadsTest::recover(const QString& image, bool cache, qint64 size)
{
    set_quick_options();
    render_thumbnails = true;
    hide_failed_thumbnails = true;
    cache_input = cache;
    input = wio_open_input(QFile::encodeName(image).constData(), false);
    QVERIFY(input != -1);
    input_name = QFile::encodeName(image).toStdString();
    original_device_size = size >= 0 ? size : QFileInfo(image).size();
    input_size = original_device_size;
    QSignalSpy ends(lib.get(), &LibTidewhistle::recovery_end);
    recovery_thread->start_recovery();
    QVERIFY(ends.wait(120000));
    QCOMPARE(ends.first().first().toBool(), false);
    recovery_thread->wait();
    // The thumbnails go on after the recovery: until the queue is empty and
    // the last one made.
    QTRY_COMPARE_WITH_TIMEOUT(thumbnailing_task->queued(), 0, 60000);
    thumbnailing_task->terminate();
}

void CardReadsTest::scanned_pictures_are_thumbnailed_from_the_scan_data()
{
    QTest::addColumn<bool>("cache");
    QTest::newRow("without the device cache") << false;
    QTest::newRow("with the device cache") << true;
}

// A quick-formatted card: every picture comes from the scan, and its
// thumbnail from the bytes the scan read. The thumbnails never read the card,
// and each is found for the file registered later.
void CardReadsTest::scanned_pictures_are_thumbnailed_from_the_scan()
{
    QFETCH(bool, cache);
    test_support::CardImageBuilder card;
    card.set_size(32 << 20).set_fat(16);
    constexpr int pictures = 6;
    for (int i = 0; i < pictures; ++i)
        card.add_jpeg(QStringLiteral("DCIM/100TEST/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')), QSize(640, 480), i + 1);
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    QVERIFY(quick_format(built.path, 16));

    recover(built.path, cache);
    QVERIFY(recovery_dir);
    const auto files = all_files(*recovery_dir);
    QCOMPARE(int(files.size()), pictures);
    QCOMPARE(thumbnailed.load(), pictures);
    for (const FoundFile& file : files)
        QCOMPARE(metadatas->thumbtype(file.node), Rendered);
    for (const CardRead& read : reads())
        QVERIFY(read.reader != Reader::Thumbnails);
}

void CardReadsTest::registered_pictures_wait_for_the_scan_data()
{
    QTest::addColumn<bool>("cache");
    QTest::addColumn<bool>("device");
    QTest::newRow("a card without the device cache") << false << true;
    QTest::newRow("a card image with the device cache") << true << false;
}

// Pictures the FAT still gives are registered before the scan: their
// thumbnails read the card only once the scan has read it, never beside it,
// or read the cache instead.
void CardReadsTest::registered_pictures_wait_for_the_scan()
{
    QFETCH(bool, cache);
    QFETCH(bool, device);
    test_support::CardImageBuilder card;
    card.set_size(48 << 20).set_fat(16);
    constexpr int pictures = 12;
    for (int i = 0; i < pictures; ++i)
        card.add_jpeg(QStringLiteral("DCIM/100TEST/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')), QSize(640, 480), i + 1);
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    std::unique_ptr<test_support::LoopDevice> loop;
    if (device) {
        loop = std::make_unique<test_support::LoopDevice>(built.path);
        if (!loop->attached())
            QSKIP(qPrintable(loop->skip_reason()));
    }
    pace_ms = 4;

    recover(device ? loop->device() : built.path, cache, QFileInfo(built.path).size());
    QCOMPARE(thumbnailed.load(), pictures);
    const QList<CardRead> all = reads();
    // The scan's helpers read the free clusters.
    int last_scan_read = -1;
    int first_thumbnail_read = int(all.size());
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].reader == Reader::Other)
            last_scan_read = i;
        else if (all[i].reader == Reader::Thumbnails)
            first_thumbnail_read = std::min(first_thumbnail_read, i);
    }
    QVERIFY(last_scan_read > 0);
    QVERIFY2(first_thumbnail_read > last_scan_read,
             qPrintable(QStringLiteral("thumbnail read %1 before scan read %2").arg(first_thumbnail_read).arg(last_scan_read)));
    if (cache)
        QCOMPARE(first_thumbnail_read, int(all.size()));
}

// With the device cache, the recovery (live pictures and pictures of a quick
// format alike), its thumbnails and the copy of every file read each sector
// of the card at most once, but for the few the analysis reads before the
// cache is made; the copy reads nothing of the card.
void CardReadsTest::with_the_cache_the_card_is_read_once()
{
    test_support::CardImageBuilder card;
    card.set_size(40 << 20).set_fat(16);
    for (int i = 0; i < 8; ++i)
        card.add_jpeg(QStringLiteral("DCIM/100TEST/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')), QSize(640, 480), i + 1);
    card.add_file(QStringLiteral("MOVIE.DAT"), test_support::random_bytes(3 * 1024 * 1024, 9));
    card.delete_file(QStringLiteral("DCIM/100TEST/IMG_0003.JPG"));
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));

    recover(built.path, true);
    QVERIFY(cache_fd != -1);
    QCOMPARE(std::count(cached_sectors.begin(), cached_sectors.end(), true), std::ptrdiff_t(cached_sectors.size()));
    std::vector<int> per_sector(static_cast<size_t>((40 << 20) / 512), 0);
    for (const CardRead& read : reads())
        for (std::int64_t s = read.offset / 512; s * 512 < read.offset + read.length && s < qint64(per_sector.size()); ++s)
            ++per_sector[static_cast<size_t>(s)];
    const auto again = std::count_if(per_sector.begin(), per_sector.end(), [](int n) { return n > 1; });
    QVERIFY2(again <= 256, qPrintable(QStringLiteral("%1 sectors read more than once").arg(again)));
    QVERIFY(std::all_of(per_sector.begin(), per_sector.end(), [](int n) { return n >= 1; }));

    const int before_copy = int(reads().size());
    const auto files = all_files(root);
    QCOMPARE(int(files.size()), 9);
    for (const FoundFile& file : files) {
        const QByteArray bytes = node_bytes(file.node);
        QCOMPARE(qint64(bytes.size()), qint64(file.node->size()));
        if (file.path.endsWith(QLatin1String("MOVIE.DAT")))
            QVERIFY(bytes == test_support::random_bytes(3 * 1024 * 1024, 9));
    }
    QCOMPARE(int(reads().size()), before_copy);
}

// The scan holds the bytes of the pictures it hands to the thumbnails, but
// never more than its bound, however far behind the thumbnails are: the
// pictures past it are thumbnailed from the card once registered. Every byte
// held goes back in the end.
void CardReadsTest::pictures_held_for_the_thumbnails_are_bounded()
{
    // Pictures of 2.6 MB each, cheap to make: a small picture with comment
    // segments of letters after its start.
    const auto large_picture = [](int seed) {
        const QByteArray small = picture(seed, QSize(320, 240));
        QByteArray comments;
        for (int segment = 0; segment < 40; ++segment) {
            QByteArray text(65533, '\0');
            for (int i = 0; i < text.size(); ++i)
                text[i] = static_cast<char>('a' + (i + seed + segment) % 26);
            comments += QByteArray::fromHex("fffe") + char(0xFF) + char(0xFF) + text;
        }
        return small.left(2) + comments + small.mid(2);
    };
    test_support::CardImageBuilder card;
    card.set_size(160 << 20).set_fat(16);
    const int pictures = int(3 * SCAN_PICTURE_BOUND / 2 / (40 * 65537)) + 2;
    for (int i = 0; i < pictures; ++i)
        card.add_file(QStringLiteral("DCIM/100TEST/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')), large_picture(i + 1));
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    QVERIFY(quick_format(built.path, 16));

    // The thumbnails cannot render while the recovery runs.
    std::atomic<std::int64_t> most{0};
    const auto sample = [&most] {
        std::int64_t now = scan_picture_bytes_held();
        std::int64_t seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
    };
    QSignalSpy ends(lib.get(), &LibTidewhistle::recovery_end);
    {
        QMutexLocker rendering(thumb_section);
        const auto previous = raw->on_read;
        raw->on_read = [&](int fd, std::int64_t offset, size_t length) {
            sample();
            previous(fd, offset, length);
        };
        set_quick_options();
        render_thumbnails = true;
        input = wio_open_input(QFile::encodeName(built.path).constData(), false);
        QVERIFY(input != -1);
        input_name = QFile::encodeName(built.path).toStdString();
        original_device_size = input_size = QFileInfo(built.path).size();
        recovery_thread->start_recovery();
        QVERIFY(ends.wait(120000));
        recovery_thread->wait();
        sample();
        raw->on_read = previous;
    }
    QVERIFY(most.load() > SCAN_PICTURE_BOUND / 2);
    QVERIFY2(most.load() <= SCAN_PICTURE_BOUND, qPrintable(QString::number(most.load())));
    QTRY_COMPARE_WITH_TIMEOUT(thumbnailing_task->queued(), 0, 120000);
    thumbnailing_task->terminate();
    QVERIFY(recovery_dir);
    const auto files = all_files(*recovery_dir);
    QCOMPARE(int(files.size()), pictures);
    for (const FoundFile& file : files)
        QCOMPARE(metadatas->thumbtype(file.node), Rendered);
    QCOMPARE(thumbnailed.load(), pictures);
    QCOMPARE(scan_picture_bytes_held(), std::int64_t(0));
}

QTEST_MAIN(CardReadsTest)
#include "test_card_reads.moc"
