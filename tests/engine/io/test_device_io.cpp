// Device input: sector reads with failing sectors, the read-ahead window,
// sizing and opening.

#include "engine/io/card_image.h"
#include "engine/io/device_io.h"
#include "engine/fat/read_range.h"
#include "engine/core/engine_utils.h"
#include "engine/core/shared_state.h"
#include "engine/fat/volume_state.h"
#include "fake_device.h"
#include "platform/admin_open.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

using namespace fake_device;

using SectorList = QList<qlonglong>;


// Tests the device input layer by reading patterned image files through a fake raw layer
// (FaultyRawIo) and collecting every report in a RecordingSink. The fake layer can fail chosen
// sectors, shorten or interrupt reads, cut data short or refuse opens. Each test sets the shared
// read globals (fast_read, original_device_size, input_size, input), opens an image with
// open_image, and compares what _wio_read, wio_read, wio_read_display or wio_read_concurrent
// return against expected(). init must run first to give fresh fakes and defaults; cleanup closes
// the descriptors listed in fds, resets the read state and restores the opener and device folder,
// so nothing carries over. Later tests cover sizing, opening with a rights step, and two threads
// reading at once.
class DeviceIoTest : public QObject {
    Q_OBJECT

private slots:
    // Run by QtTest before and after each test function.
    void init();
    void cleanup();

    void sector_reads_data();
    void sector_reads();
    void end_of_the_data_in_one_read_data();
    void end_of_the_data_in_one_read();
    void bad_runs_data();
    void bad_runs();
    void unreadable_sectors_are_kept_as_bounded_ranges();
    void skipped_sectors_read_as_zeros_after_a_failed_whole_read();
    void stop_flag_ends_the_sector_loop();

    void window_reads_data();
    void window_reads();
    void failed_refill_is_not_served_on_repeat();
    void reports_wait_outside_the_read_section();
    void random_reads_equal_the_file();
    void another_input_never_sees_the_first();
    void read_display_and_range();
    void range_progress_data();
    void range_progress();

    void plain_image_tail_is_readable();
    void sector_length_must_be_whole_sectors();
    void writes_loop_over_short_writes_and_eintr();
    void written_bytes_are_read_back_not_the_window();
    void sparse_image_above_4_gib();

    void size_of_files_and_devices();
    void size_search_data();
    void size_search();
    void cancelled_size_search_is_not_a_size();

    void open_missing_path_asks_nothing();
    void open_refuses_overlong_path();
    void open_keeps_long_paths_whole();
    void open_asks_rights_only_for_device_nodes();
    void only_block_devices_under_dev_earn_rights();
    void two_threads_reading_at_once();
    void side_by_side_reads_data();
    void side_by_side_reads();

private:
    // Creates a patterned image in the temporary folder, opens it for reading and hands it to the
    // fake raw layer; returns -1 if the file can't be made.
    int open_image(std::int64_t size, int seed = 0, const QString& name = QStringLiteral("card.img"));
    // A regular file in a folder standing in for /dev, counted as a block
    // device node while the test runs.
    QString stand_in_device_node(const QString& name);
    // Builds the bytes a read should give back: the pattern for the seed, zeroed in the listed
    // sectors and from data_end on.
    QByteArray expected(std::int64_t offset, std::int64_t length, const QSet<qlonglong>& zero_sectors,
                        std::int64_t data_end, int seed = 0) const;

    // One folder for the whole run; each test names its own files in it.
    QTemporaryDir dir;
    // Created in init and deleted in cleanup; tests set their faults and hooks through it.
    FaultyRawIo* raw = nullptr;
    RecordingSink* sink = nullptr;
    // Descriptors for cleanup to close; entries of -1 are skipped.
    QList<int> fds;
};

void DeviceIoTest::init()
{
    // Every test writes into dir, so a folder that can't be made stops the test here.
    QVERIFY(dir.isValid());
    raw = new FaultyRawIo;
    sink = new RecordingSink;
    // Defaults each test starts from; a test changes only the globals it needs.
    fast_read = true;
    original_device_size = 0;
    input_size = 0;
    input = -1;
}

void DeviceIoTest::cleanup()
{
    // Closes each descriptor a test left open; tests that close their own input take it out of fds
    // first or never add it.
    for (int fd : fds)
        if (fd != -1)
            wio_close(fd);
    fds.clear();
    // Drops what reads keep between calls, so no window or sector record reaches the next test.
    reset_read_state();
    delete sink;
    delete raw;
    // Restores the default admin opener and the real device folder, which the open tests replace.
    set_admin_opener({});
    set_device_folder_for_tests({});
}

QString DeviceIoTest::stand_in_device_node(const QString& name)
{
    const QString folder = dir.filePath(QStringLiteral("dev"));
    if (!QDir().mkpath(folder) || !make_image(folder + QLatin1Char('/') + name, 4096, 3))
        return {};
    // From here until cleanup, canonical_device_node judges nodes by this folder instead of the
    // real /dev.
    set_device_folder_for_tests(folder);
    // Returns the canonical form, which is what canonical_device_node gives back for the node; an
    // empty string tells the caller the setup failed.
    return QFileInfo(folder + QLatin1Char('/') + name).canonicalFilePath();
}

int DeviceIoTest::open_image(std::int64_t size, int seed, const QString& name)
{
    const QString path = dir.filePath(name);
    // make_image writes the seed's pattern, which pattern_bytes and expected() recompute for
    // comparison.
    if (!make_image(path, size, seed))
        return -1;
    // false opens for reading; the write tests pass true.
    const int fd = wio_open_file(QFile::encodeName(path).constData(), false);
    // Whether it is a card image is read on first use: here, before the
    // reads a test counts.
    cib_shift(fd);
    fds.append(fd);
    // From here the fake layer serves this descriptor, so fail_sector, short_reads and the read
    // hooks apply to it.
    raw->mark_faulty(fd);
    return fd;
}

QByteArray DeviceIoTest::expected(std::int64_t offset, std::int64_t length, const QSet<qlonglong>& zero_sectors,
                                  std::int64_t data_end, int seed) const
{
    QByteArray bytes = pattern_bytes(offset, length, seed);
    // Example: offset 1024, length 4096, zero sector 5 (bytes 2560 to 3071) zeroes bytes 1536 to
    // 2047 of the result.
    for (std::int64_t i = 0; i < length; ++i)
        if (zero_sectors.contains((offset + i) / 512) || offset + i >= data_end)
            bytes[static_cast<qsizetype>(i)] = 0;
    return bytes;
}

void DeviceIoTest::sector_reads_data()
{
    // fast turns whole reads on; short_reads and interrupt tell the fake how to split and
    // interrupt reads; result is the return value; reported lists the reported sectors in order.
    QTest::addColumn<bool>("fast");
    QTest::addColumn<SectorList>("bad");
    QTest::addColumn<qlonglong>("offset");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("short_reads");
    QTest::addColumn<bool>("interrupt");
    QTest::addColumn<qlonglong>("device_size");
    QTest::addColumn<qlonglong>("result");
    QTest::addColumn<SectorList>("reported");

    const qlonglong whole = 0; // unknown size: nothing clipped
    QTest::newRow("clean, fast") << true << SectorList{} << 0LL << 4096 << 0 << false << whole << 4096LL << SectorList{};
    QTest::newRow("clean, sector by sector") << false << SectorList{} << 1024LL << 4096 << 0 << false << whole << 4096LL << SectorList{};
    // Sector 5 lies inside the 1024 to 5119 request, so 4096 - 512 = 3584 bytes count.
    QTest::newRow("one bad, sector by sector") << false << SectorList{5} << 1024LL << 4096 << 0 << false << whole << 3584LL << SectorList{5};
    QTest::newRow("one bad, fast read falls back") << true << SectorList{5} << 1024LL << 4096 << 0 << false << whole << 3584LL << SectorList{5};
    // The request covers sectors 2 and 3; with sector 2 bad, 512 bytes remain.
    QTest::newRow("first sector bad") << true << SectorList{2} << 1024LL << 1024 << 0 << false << whole << 512LL << SectorList{2};
    QTest::newRow("short reads and EINTR, clean") << true << SectorList{} << 0LL << 8192 << 100 << true << whole << 8192LL << SectorList{};
    // Sectors 1 and 6 fail among the eight requested: 4096 - 2 * 512 = 3072.
    QTest::newRow("short reads and EINTR, two bad") << true << SectorList{1, 6} << 0LL << 4096 << 300 << true << whole << 3072LL << SectorList{1, 6};
    // The device holds ten sectors; from sector 9 only one lies before the end, so 512 of the 2048
    // bytes count and the rest read as zeros.
    QTest::newRow("crossing the device end") << true << SectorList{} << 9LL * 512 << 2048 << 0 << false << 10LL * 512 << 512LL << SectorList{};
    QTest::newRow("crossing the end, sector by sector") << false << SectorList{} << 9LL * 512 << 2048 << 0 << false << 10LL * 512 << 512LL << SectorList{};
    // A read that starts at or past the device end returns -2.
    QTest::newRow("at the device end") << true << SectorList{} << 10LL * 512 << 1024 << 0 << false << 10LL * 512 << -2LL << SectorList{};
    QTest::newRow("past the device end") << false << SectorList{} << 40LL * 512 << 512 << 0 << false << 10LL * 512 << -2LL << SectorList{};
    // Sectors 7 to 10 requested: 8 is bad and 10 lies past the end, leaving 7 and 9, so 1024
    // bytes.
    QTest::newRow("bad sector then the end") << false << SectorList{8} << 7LL * 512 << 2048 << 0 << false << 10LL * 512 << 1024LL << SectorList{8};
    // The file has 32 sectors and no size is set, so the file's own end limits a read from sector
    // 31 to 512 bytes.
    QTest::newRow("end of the file itself") << true << SectorList{} << 31LL * 512 << 2048 << 0 << false << whole << 512LL << SectorList{};
}

void DeviceIoTest::sector_reads()
{
    QFETCH(bool, fast);
    QFETCH(SectorList, bad);
    QFETCH(qlonglong, offset);
    QFETCH(int, length);
    QFETCH(int, short_reads);
    QFETCH(bool, interrupt);
    QFETCH(qlonglong, device_size);
    QFETCH(qlonglong, result);
    QFETCH(SectorList, reported);

    // 32 sectors, so rows without a device size meet the file's end at sector 32.
    const std::int64_t file_size = 32 * 512;
    const int fd = open_image(file_size);
    QVERIFY(fd >= 0);
    for (qlonglong sector : bad)
        raw->fail_sector(sector);
    raw->short_reads = static_cast<size_t>(short_reads);
    raw->interrupt = interrupt;
    fast_read = fast;
    // 0 leaves the size unknown; any other value limits reads to that end.
    original_device_size = device_size;

    // Bytes from this end on must come back as zeros.
    const std::int64_t data_end = device_size > 0 ? device_size : file_size;
    const QSet<qlonglong> zero(bad.begin(), bad.end());
    // The buffer is filled with 0x5A each round, so bytes a read leaves untouched would show up in
    // the comparison.
    for (int round = 0; round < 2; ++round) {
        QByteArray buffer(length, '\x5A');
        // _wio_read works on whole sectors only, and every length here is a multiple of 512.
        const std::int64_t got = _wio_read(fd, offset, buffer.data(), static_cast<std::uint32_t>(length));
        QCOMPARE(got, result);
        QCOMPARE(buffer, expected(offset, length, zero, data_end));
        // The second identical call reads the same and reports nothing new.
        QCOMPARE(sink->error_sectors(), reported);
        // Each bad sector stays recorded by its byte offset through both rounds.
        for (qlonglong sector : bad)
            QVERIFY(wio_was_read_error(sector * 512));
    }
    for (const auto& report : sink->errors()) {
        QCOMPARE(report.code, -1);
        QCOMPARE(report.arg.typeId(), QMetaType::LongLong);
        QCOMPARE(report.message, qt_error_string(EIO));
    }
    // nerrors counts each sector once, so after two rounds it still equals the reports of the
    // first.
    QCOMPARE(nerrors, reported.size());
}

void DeviceIoTest::end_of_the_data_in_one_read_data()
{
    QTest::addColumn<qlonglong>("device_size"); // 0: the file's own end
    QTest::addColumn<qlonglong>("file_size");
    // The data ends at sector 100 though the file holds 128.
    QTest::newRow("the measured device end") << 100LL * 512 << 128LL * 512;
    QTest::newRow("the end of the file itself") << 0LL << 100LL * 512;
    // The file ends 200 bytes before the end of sector 99.
    QTest::newRow("an end inside a sector") << 0LL << 100LL * 512 - 200;
}

// A large read across the end of the data keeps what it read: the card is
// not read again sector by sector up to the end (at a reader's pace, each
// request costs its own time).
void DeviceIoTest::end_of_the_data_in_one_read()
{
    QFETCH(qlonglong, device_size);
    QFETCH(qlonglong, file_size);
    const int fd = open_image(file_size);
    QVERIFY(fd >= 0);
    original_device_size = device_size;
    // Reads stop at the device size when it is set, otherwise at the file size.
    const std::int64_t end = device_size > 0 ? device_size : file_size;
    // From sector 36 for 128 sectors reaches sector 164, past the end in every row.
    constexpr std::int64_t offset = 36 * 512;
    constexpr std::uint32_t length = 128 * 512;
    // The reads that reach data (one at the end itself finds nothing).
    std::atomic<int> reads{0};
    // Counts fake reads of this descriptor that start before the end; more than two would mean the
    // read fell back to one request per sector.
    raw->on_read = [&](int read_fd, std::int64_t at, size_t) {
        if (read_fd == fd && at < end)
            ++reads;
    };
    QByteArray buffer(length, '\x5A');
    const std::int64_t got = _wio_read(fd, offset, buffer.data(), length);
    // Cleared before the checks so no later read runs the hook with its captured locals.
    raw->on_read = nullptr;
    // Only bytes before the end count: in the first row, 100 * 512 - 36 * 512 = 32768.
    QCOMPARE(got, end - offset);
    QCOMPARE(buffer, expected(offset, length, {}, end));
    QVERIFY2(reads.load() <= 2, qPrintable(QString::number(reads.load())));
    QVERIFY(sink->errors().isEmpty());
}

void DeviceIoTest::bad_runs_data()
{
    QTest::addColumn<bool>("fast");
    QTest::addColumn<int>("run");
    QTest::addColumn<int>("first"); // the run's first sector in the request
    // Runs of 1, 16, 17, 20, 200 and 2000 bad sectors, from sector 0 and from sector 300, each
    // with and without fast reads: 24 rows.
    for (const bool fast : {true, false})
        for (const int run : {1, 16, 17, 20, 200, 2000})
            for (const int first : {0, 300})
                QTest::addRow("%s, %d bad from sector %d", fast ? "fast" : "sector by sector", run, first)
                    << fast << run << first;
    // A run that ends the request, and one whose jumps reach past its end.
    QTest::newRow("run to the end") << true << 96 << 4000;
    QTest::newRow("run to the end, sector by sector") << false << 3000 << 1096;
}

// Every sector of a request is tried: the readable ones around a bad run
// come back, the run reads as zeros and only its sectors are counted, each
// reported once and never read again.
void DeviceIoTest::bad_runs()
{
    QFETCH(bool, fast);
    QFETCH(int, run);
    QFETCH(int, first);
    const int sectors = 4096;
    // 64 spare sectors past the 4096 requested, so the request never meets the file's end.
    const int fd = open_image((sectors + 64) * 512LL);
    QSet<qlonglong> bad;
    SectorList expected_reports;
    for (int sector = first; sector < first + run; ++sector) {
        raw->fail_sector(sector);
        bad.insert(sector);
        expected_reports.append(sector);
    }
    fast_read = fast;
    QByteArray buffer(sectors * 512, '\x5A');
    // Only readable sectors count: for a run of 20, (4096 - 20) * 512 = 2086912.
    QCOMPARE(_wio_read(fd, 0, buffer.data(), static_cast<std::uint32_t>(buffer.size())), qlonglong(sectors - run) * 512);
    QVERIFY(buffer == expected(0, buffer.size(), bad, (sectors + 64) * 512LL));
    SectorList reported = sink->error_sectors();
    // Reports may arrive in any order, so they are sorted before comparing.
    std::sort(reported.begin(), reported.end());
    QCOMPARE(reported, expected_reports);
    QCOMPARE(nerrors, run);
    // The unreadable count matches the run, with no sector counted twice.
    QCOMPARE(wio_unreadable_sector_count(), qlonglong(run));
    QVERIFY(!wio_was_read_error((first - 1) * 512LL));
    QVERIFY(!wio_was_read_error((first + run) * 512LL));
    // Attempts on bad sectors so far; the second read must add none.
    const int attempts = raw->bad_sector_attempts();
    // Never read again, never counted again.
    QByteArray again(sectors * 512, '\x5A');
    QCOMPARE(_wio_read(fd, 0, again.data(), static_cast<std::uint32_t>(again.size())), qlonglong(sectors - run) * 512);
    QVERIFY(again == buffer);
    QCOMPARE(raw->bad_sector_attempts(), attempts);
    QCOMPARE(nerrors, run);
}

// Neighbouring sectors share one range; when every other sector of a large
// card fails, the ranges stay bounded by joining the nearest ones.
void DeviceIoTest::unreadable_sectors_are_kept_as_bounded_ranges()
{
    // Limited to 100 ranges, as the later range_count() <= 100 check shows.
    sector_ranges ranges(100);
    // 2000 neighbouring sectors, 1000 to 2999, merge into one range.
    for (std::uint64_t sector = 1000; sector < 3000; ++sector)
        ranges.insert(sector);
    QCOMPARE(ranges.range_count(), size_t(1));
    QCOMPARE(ranges.size(), 2000ULL);
    QVERIFY(!ranges.contains(999) && ranges.contains(1000) && ranges.contains(2999) && !ranges.contains(3000));
    // first_from gives the first recorded sector at or after its argument: 1000 from 0, and 2000
    // itself from inside the range.
    QCOMPARE(ranges.first_from(0), 1000ULL);
    QCOMPARE(ranges.first_from(2000), 2000ULL);
    // Of 900 to 1100, only 1000 to 1099 are recorded: 100.
    QCOMPARE(ranges.count_in(900, 1100), 100ULL);

    // 500000 isolated sectors, far more than 100 ranges if kept apart.
    for (std::uint64_t sector = 10000; sector < 1010000; sector += 2)
        ranges.insert(sector);
    QVERIFY(ranges.range_count() <= 100);
    // Joined ranges may also cover the gaps between them; what must hold is that every inserted
    // sector stays covered and the gap down to 3000 stays empty.
    for (std::uint64_t sector = 10000; sector < 1010000; sector += 2)
        QVERIFY(ranges.contains(sector));
    QVERIFY(!ranges.contains(5000));
    QVERIFY(ranges.first_from(3000) >= 10000);
    ranges.clear();
    QVERIFY(ranges.empty());
    QCOMPARE(ranges.range_count(), size_t(0));
}

void DeviceIoTest::skipped_sectors_read_as_zeros_after_a_failed_whole_read()
{
    // 16 sectors with sector 3 bad; the 4096-byte read covers sectors 0 to 7.
    const int fd = open_image(16 * 512);
    raw->fail_sector(3);
    QByteArray buffer(4096, '\x5A');
    // The first round records sector 3 and counts 7 * 512 = 3584 bytes.
    QCOMPARE(_wio_read(fd, 0, buffer.data(), 4096), 3584LL);
    // Second round: the whole read stops short at sector 3 and the sector is
    // skipped; it must not show the whole read's leftovers.
    QCOMPARE(_wio_read(fd, 0, buffer.data(), 4096), 3584LL);
    // The bad sector's bytes are zeros even in the reused buffer.
    QCOMPARE(buffer.mid(3 * 512, 512), QByteArray(512, '\0'));
    QCOMPARE(buffer.left(3 * 512), pattern_bytes(0, 3 * 512));
}

void DeviceIoTest::stop_flag_ends_the_sector_loop()
{
    // Sector by sector, with sector 1 bad and a sink that asks to stop at its first report.
    const int fd = open_image(16 * 512);
    raw->fail_sector(1);
    sink->cancel = true;
    fast_read = false;
    QByteArray buffer(4096, '\x5A');
    // Only sector 0 counts: the loop ends at the report for sector 1.
    QCOMPARE(_wio_read(fd, 0, buffer.data(), 4096), 512LL);
    QCOMPARE(sink->errors().size(), 1);
    // Sectors never reached still come back as zeros, not as the 0x5A fill.
    QCOMPARE(buffer.mid(1024), QByteArray(4096 - 1024, '\0'));
}

void DeviceIoTest::window_reads_data()
{
    QTest::addColumn<bool>("fast");
    QTest::addColumn<SectorList>("bad");
    QTest::addColumn<qlonglong>("offset");
    QTest::addColumn<int>("length");
    QTest::addColumn<qlonglong>("result");
    QTest::addColumn<SectorList>("reported");

    QTest::newRow("aligned") << true << SectorList{} << 4096LL << 512 << 512LL << SectorList{};
    QTest::newRow("unaligned inside a sector") << true << SectorList{} << 700LL << 300 << 300LL << SectorList{};
    // Starts 100 bytes before byte 65536 and runs 900 bytes past it.
    QTest::newRow("unaligned across the window end") << true << SectorList{} << 65536LL - 100 << 1000 << 1000LL << SectorList{};
    // The window starts at the sector, so the bad neighbour is blamed alone.
    QTest::newRow("unaligned beside a bad sector") << true << SectorList{2} << 700LL << 300 << 300LL << SectorList{2};
    QTest::newRow("unaligned beside a bad sector, slow") << false << SectorList{2} << 700LL << 300 << 300LL << SectorList{2};
    // Sector 9 lies inside 4096 to 6143; its bytes count in the result as zeros.
    QTest::newRow("bad sector inside the request") << true << SectorList{9} << 4096LL << 2048 << 2048LL << SectorList{9};
    // The input holds 256 sectors, so a read at its end returns 0 with a zeroed buffer.
    QTest::newRow("at the input end") << true << SectorList{} << 256LL * 512 << 512 << 0LL << SectorList{};
    // A read crossing the end returns the full length, the bytes past the end as zeros.
    QTest::newRow("crossing the input end") << true << SectorList{} << 256LL * 512 - 100 << 512 << 512LL << SectorList{};
}

void DeviceIoTest::window_reads()
{
    QFETCH(bool, fast);
    QFETCH(SectorList, bad);
    QFETCH(qlonglong, offset);
    QFETCH(int, length);
    QFETCH(qlonglong, result);
    QFETCH(SectorList, reported);

    const std::int64_t size = 256 * 512;
    const int fd = open_image(size);
    for (qlonglong sector : bad)
        raw->fail_sector(sector);
    fast_read = fast;
    // The window read limits itself to input_size.
    input_size = size;
    const QSet<qlonglong> zero(bad.begin(), bad.end());
    for (int round = 0; round < 2; ++round) {
        QByteArray buffer(length, '\x5A');
        // Unlike _wio_read, the window read counts unreadable bytes in its result and gives them
        // as zeros.
        QCOMPARE(wio_read(fd, offset, buffer.data(), static_cast<std::uint32_t>(length)), result);
        // Even a 0 result leaves the buffer zeroed rather than untouched.
        if (result > 0)
            QCOMPARE(buffer, expected(offset, length, zero, size));
        else
            QCOMPARE(buffer, QByteArray(length, '\0'));
        QCOMPARE(sink->error_sectors(), reported);
    }
    // The neighbours of sector 2 stay unrecorded in every row.
    QVERIFY(!wio_was_read_error(1 * 512));
    QVERIFY(!wio_was_read_error(3 * 512));
}

void DeviceIoTest::failed_refill_is_not_served_on_repeat()
{
    // The card image says 100 sectors, the device answers only 10 (a card
    // pulled out mid-read): the refill past the data yields nothing, and
    // asking again must not turn that into a success.
    const int fd = open_image(100 * 512);
    // The fake raw layer gives no data from byte 5120 on.
    raw->end_of_data = 10 * 512;
    // input_size still says 100 sectors, so the window layer does not stop the read on its own.
    input_size = 100 * 512;
    QByteArray buffer(512, '\x5A');
    QCOMPARE(wio_read(fd, 20 * 512, buffer.data(), 512), 0LL);
    QCOMPARE(wio_read(fd, 20 * 512, buffer.data(), 512), 0LL);
    QCOMPARE(buffer, QByteArray(512, '\0'));
    // A read that needs bytes beyond the data fails too, also when repeated.
    QCOMPARE(wio_read(fd, 9 * 512, buffer.data(), 512), 512LL);
    QByteArray two(1024, '\x5A');
    // 256 bytes into sector 9 for 1024 bytes reaches sector 11, past the cut: 0 both times.
    QCOMPARE(wio_read(fd, 9 * 512 + 256, two.data(), 1024), 0LL);
    QCOMPARE(wio_read(fd, 9 * 512 + 256, two.data(), 1024), 0LL);

    // Past a known device end the refill gives -2, every time.
    original_device_size = 10 * 512;
    // Starts the reads afresh, so nothing from the reads above is reused under the new end.
    reset_read_state();
    QCOMPARE(wio_read(fd, 20 * 512, buffer.data(), 512), -2LL);
    QCOMPARE(wio_read(fd, 20 * 512, buffer.data(), 512), -2LL);
    // Running out of data is not reported as a read error.
    QVERIFY(sink->errors().isEmpty());
}

void DeviceIoTest::reports_wait_outside_the_read_section()
{
    // A report may wait for the user's answer; the other readers must not
    // wait with it.
    const int fd = open_image(64 * 512);
    raw->fail_sector(4);
    input_size = 64 * 512;
    int free_during_report = 0;
    // Runs while the sink reports; tryLock succeeds only if the read has let go of cache_section
    // by then.
    sink->on_error = [&] {
        if (cache_section->tryLock()) {
            ++free_during_report;
            cache_section->unlock();
        }
    };
    QByteArray buffer(4096, '\x5A');
    // The window read counts the bad sector's bytes, so all 4096 come back.
    QCOMPARE(wio_read(fd, 0, buffer.data(), 4096), 4096LL);
    QCOMPARE(sink->error_sectors(), SectorList{4});
    // The single report was made while the section was free.
    QCOMPARE(free_during_report, 1);
    QCOMPARE(nerrors, 1);
}

void DeviceIoTest::random_reads_equal_the_file()
{
    // Three 64 KiB blocks and five sectors, so the end falls inside a block.
    const std::int64_t size = 3 * 65536 + 5 * 512;
    const int fd = open_image(size);
    // Fake reads come back short, so each window is filled over several raw calls.
    raw->short_reads = 1000;
    input_size = size;
    const QByteArray file = pattern_bytes(0, size);
    // A fixed seed, so a failure repeats.
    QRandomGenerator random(42);
    for (int i = 0; i < 300; ++i) {
        // Lengths up to 8999 let reads near the end pass it; those bytes are expected as zeros.
        const std::int64_t offset = random.bounded(static_cast<int>(size - 1));
        const int length = static_cast<int>(random.bounded(1, 9000));
        QByteArray buffer(length, '\x5A');
        QCOMPARE(wio_read(fd, offset, buffer.data(), static_cast<std::uint32_t>(length)), static_cast<qint64>(length));
        QByteArray want = file.mid(offset, length);
        // The read returns the full length, so the expectation is padded with zeros past the file.
        want.append(QByteArray(length - want.size(), '\0'));
        QCOMPARE(buffer, want);
    }
}

void DeviceIoTest::another_input_never_sees_the_first()
{
    const std::int64_t size = 64 * 512;
    input_size = size;
    // Each image gets its own seed, so bytes from one can't pass for another.
    int a = open_image(size, 1, QStringLiteral("a.img"));
    raw->fail_sector(5);
    QByteArray buffer(1024, '\x5A');
    // The request covers sectors 2 and 3 only, yet sector 5 ends up recorded: the read reaches
    // ahead of the request.
    QCOMPARE(wio_read(a, 1024, buffer.data(), 1024), 1024LL);
    QCOMPARE(buffer, pattern_bytes(1024, 1024, 1));
    QVERIFY(wio_was_read_error(5 * 512));

    // Closed and another card opened (most likely under the same number).
    wio_close(a);
    fds.removeAll(-1);
    // Closing the input leaves no counted errors behind.
    QCOMPARE(nerrors, 0);
    // The fake forgets sector 5, so b reads clean.
    raw->clear_faults();
    const int b = open_image(size, 2, QStringLiteral("b.img"));
    QCOMPARE(wio_read(b, 1024, buffer.data(), 1024), 1024LL);
    QCOMPARE(buffer, pattern_bytes(1024, 1024, 2));
    // b must not inherit a's record of sector 5, even under the same descriptor number.
    QVERIFY(!wio_was_read_error(5 * 512));

    // Two open inputs read in turn: each gets its own bytes.
    const int c = open_image(size, 3, QStringLiteral("c.img"));
    QCOMPARE(wio_read(c, 1024, buffer.data(), 1024), 1024LL);
    QCOMPARE(buffer, pattern_bytes(1024, 1024, 3));
    // Back to b after c: the bytes held for c must not serve b.
    QCOMPARE(wio_read(b, 1100, buffer.data(), 1024), 1024LL);
    QCOMPARE(buffer, pattern_bytes(1100, 1024, 2));
}

void DeviceIoTest::read_display_and_range()
{
    // wio_read_display reads the current input, so the descriptor goes into input and is closed
    // here rather than by cleanup.
    input = open_image(64 * 512);
    fds.removeAll(input);
    input_size = 64 * 512;
    QByteArray buffer(512, '\x5A');
    // With a null buffer the call still returns the length for readable bytes.
    QCOMPARE(wio_read_display(512, nullptr, 512, true), 512LL);
    QCOMPARE(wio_read_display(512, buffer.data(), 512, true), 512LL);
    QCOMPARE(buffer, pattern_bytes(512, 512));

    // Limits display reads to the range starting at byte 4096.
    wio_read_range.set_range(4096, 8192, 0, 2048);
    QCOMPARE(wio_read_range.first_cluster, 4);
    // Outside the range a null buffer gets -2, and a real buffer gets 0 and zeros.
    QCOMPARE(wio_read_display(512, nullptr, 512, true), -2LL);
    QCOMPARE(wio_read_display(512, buffer.data(), 512, true), 0LL);
    QCOMPARE(buffer, QByteArray(512, '\0'));
    // Inside the range the read goes through.
    QCOMPARE(wio_read_display(4096, buffer.data(), 512, true), 512LL);
    // With the last argument false the same out-of-range offset reads in full.
    QCOMPARE(wio_read_display(512, buffer.data(), 512, false), 512LL);
    // Resets the shared range so later tests read without one.
    wio_read_range = wio_read_range_t();
    wio_close(input);
}

void DeviceIoTest::range_progress_data()
{
    QTest::addColumn<qlonglong>("start");
    QTest::addColumn<qlonglong>("end");
    QTest::addColumn<int>("cluster");
    QTest::addColumn<QList<int>>("reported");

    // Data area at byte 1000, clusters of 512 bytes, 102 clusters.
    QTest::newRow("half way") << 1000LL + 512 * 8 << 1000LL + 512 * 58 << 35 << QList<int>{50};
    QTest::newRow("before the range") << 1000LL + 512 * 8 << 1000LL + 512 * 58 << 5 << QList<int>{};
    QTest::newRow("after the range") << 1000LL + 512 * 8 << 1000LL + 512 * 58 << 70 << QList<int>{};
    QTest::newRow("one cluster") << 1000LL + 512 * 8 << 1000LL + 512 * 8 << 10 << QList<int>{};
    // Without a range progress spans clusters 2 to 102; cluster 52 is again half way.
    QTest::newRow("no range: up to the last cluster") << -1LL << -1LL << 52 << QList<int>{50};
}

void DeviceIoTest::range_progress()
{
    QFETCH(qlonglong, start);
    QFETCH(qlonglong, end);
    QFETCH(int, cluster);
    QFETCH(QList<int>, reported);
    // The data-area globals are saved here and put back after the check.
    const std::int64_t saved_cluster2 = cluster2;
    const std::uint32_t saved_cluster_size = cluster_size;
    const std::int32_t saved_max = max_cluster;
    cluster2 = 1000;
    cluster_size = 512;
    max_cluster = 102;
    // Forgets progress already reported, so the single call below reports afresh.
    reset_progress_for_tests();
    wio_read_range_t range;
    // The no-range row passes -1 for both ends.
    range.set_range(start, end);
    range.progress(cluster);
    QCOMPARE(sink->progress(), reported);
    cluster2 = saved_cluster2;
    cluster_size = saved_cluster_size;
    max_cluster = saved_max;
}

void DeviceIoTest::plain_image_tail_is_readable()
{
    // Ten whole sectors and 100 bytes: the last sector is partial.
    const std::int64_t size = 10 * 512 + 100;
    const int fd = open_image(size);
    // The measured size keeps the partial tail rather than rounding down to whole sectors.
    original_device_size = wio_getsize(fd, true, 0);
    QCOMPARE(original_device_size, size);
    input_size = size;
    QByteArray buffer(100, '\x5A');
    QCOMPARE(wio_read(fd, 10 * 512, buffer.data(), 100), 100LL);
    QCOMPARE(buffer, pattern_bytes(10 * 512, 100));
    QByteArray sector(512, '\x5A');
    // The sector read returns the 100 bytes there are, with the rest of the sector zeroed.
    QCOMPARE(_wio_read(fd, 10 * 512, sector.data(), 512), 100LL);
    QCOMPARE(sector, pattern_bytes(10 * 512, 100) + QByteArray(412, '\0'));
    QVERIFY(sink->errors().isEmpty());
}

void DeviceIoTest::sector_length_must_be_whole_sectors()
{
    const int fd = open_image(4096);
    QByteArray buffer(100, '\x5A');
    // Rejected before any read, so the 0x5A fill survives.
    QCOMPARE(_wio_read(fd, 0, buffer.data(), 100), -1LL);
    QCOMPARE(sink->fatals(), QStringList{QStringLiteral("internal error in _wio_read")});
    QCOMPARE(buffer, QByteArray(100, '\x5A'));
}

void DeviceIoTest::writes_loop_over_short_writes_and_eintr()
{
    const QString path = dir.filePath(QStringLiteral("written.img"));
    QVERIFY(make_image(path, 65536));
    // Opened for writing; the fake layer also shortens and interrupts the writes.
    int fd = wio_open_file(QFile::encodeName(path).constData(), true);
    QVERIFY(fd >= 0);
    fds.append(fd);
    raw->mark_faulty(fd);
    raw->short_reads = 333;
    raw->interrupt = true;
    const QByteArray data = pattern_bytes(0, 10000, 8);
    // An offset above 4 GiB checks that write offsets keep all 64 bits.
    QCOMPARE(wio_write(fd, (1LL << 32) + 5, data.constData(), 10000), 10000LL);
    QByteArray back(10000, '\0');
    // Read back at the same offset, again through short reads and EINTR.
    QCOMPARE(__wio_read(fd, (1LL << 32) + 5, back.data(), 10000), 10000LL);
    QCOMPARE(back, data);
    // Writes that only needed retrying leave GetLastError at 0.
    QCOMPARE(GetLastError(), 0);

    raw->fail_writes(fd);
    // With writes failing, the call gives -1 and GetLastError ENOSPC.
    QCOMPARE(wio_write(fd, 0, data.constData(), 512), -1LL);
    QCOMPARE(GetLastError(), ENOSPC);
}

void DeviceIoTest::written_bytes_are_read_back_not_the_window()
{
    const QString path = dir.filePath(QStringLiteral("erased.img"));
    QVERIFY(make_image(path, 64 * 1024));
    int fd = wio_open_file(QFile::encodeName(path).constData(), true);
    QVERIFY(fd >= 0);
    fds.append(fd);
    input_size = 64 * 1024;
    QByteArray buffer(512, '\0');
    // This first read leaves the window holding the old bytes at 8192.
    QCOMPARE(wio_read(fd, 8192, buffer.data(), 512), 512LL);
    const QByteArray zeros(1024, '\0');
    // The write covers bytes 8448 to 9471, the second half of the sector just read and beyond.
    QCOMPARE(wio_write(fd, 8192 + 256, zeros.constData(), 1024), 1024LL);
    QCOMPARE(wio_read(fd, 8192, buffer.data(), 512), 512LL);
    // The first 256 bytes keep the pattern and the rest show the write.
    QCOMPARE(buffer, pattern_bytes(8192, 256) + QByteArray(256, '\0'));
}

void DeviceIoTest::sparse_image_above_4_gib()
{
    const QString path = dir.filePath(QStringLiteral("big.img"));
    // A 5 GiB file with 3000 pattern bytes a little above 4 GiB; the rest is never written.
    const std::int64_t size = 5LL << 30;
    const std::int64_t where = (4LL << 30) + 12345 * 512 + 77;
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // resize sets the length without writing, so the rest reads as zeros.
        QVERIFY(file.resize(size));
        QVERIFY(file.seek(where));
        QCOMPARE(file.write(pattern_bytes(where, 3000)), 3000);
    }
    const int fd = wio_open_file(QFile::encodeName(path).constData(), false);
    fds.append(fd);
    QCOMPARE(wio_getsize(fd, true, 0), size);
    input_size = size;
    original_device_size = size;
    QByteArray buffer(3000, '\x5A');
    QCOMPARE(wio_read(fd, where, buffer.data(), 3000), 3000LL);
    QCOMPARE(buffer, pattern_bytes(where, 3000));
    // The same bytes 4 GiB lower are not there.
    QCOMPARE(wio_read(fd, where - (4LL << 30), buffer.data(), 3000), 3000LL);
    QCOMPARE(buffer, QByteArray(3000, '\0'));
    QByteArray sector(512, '\0');
    // The last whole sector reads fully; a read at the size itself gives -2.
    QCOMPARE(_wio_read(fd, size - 512, sector.data(), 512), 512LL);
    QCOMPARE(_wio_read(fd, size, sector.data(), 512), -2LL);
}

void DeviceIoTest::size_of_files_and_devices()
{
    const int fd = open_image(12345);
    // A regular file reports its byte size, 12345, not rounded to sectors.
    QCOMPARE(wio_getsize(fd, true, 0), 12345LL);
    // A node that reports no end measures 0 without a hint.
    int zero = wio_open_file("/dev/zero", false);
    QVERIFY(zero >= 0);
    QCOMPARE(wio_getsize(zero, true, 0), 0LL);
    // With hint -1 the size is searched for by reading, and on a node that never ends it comes out
    // one sector below 2^37.
    QCOMPARE(wio_getsize(zero, true, -1), (1LL << 37) - 512);
    wio_close(zero);
}

void DeviceIoTest::size_search_data()
{
    QTest::addColumn<qlonglong>("hint");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<qlonglong>("end");
    QTest::addColumn<qlonglong>("result");

    QTest::newRow("whole range") << -1LL << true << 64000000LL << 64000000LL;
    // An end 100 bytes into a sector rounds down to the last whole sector: 64000000.
    QTest::newRow("ends mid-sector") << -1LL << true << 64000100LL << 64000000LL;
    QTest::newRow("above 32 bits") << -1LL << true << 68719476736LL << 68719476736LL;
    // A hint of 2000000000 with the end 100000256 bytes above it.
    QTest::newRow("near a large hint") << 2000000000LL << true << 2100000256LL << 2100000256LL;
    // For the coarse search only a size within 1024000 bytes below the end is checked; the result
    // column is not used.
    QTest::newRow("coarse") << -1LL << false << 64000000LL << 63999488LL;
}

void DeviceIoTest::size_search()
{
    QFETCH(qlonglong, hint);
    QFETCH(bool, exact);
    QFETCH(qlonglong, end);
    QFETCH(qlonglong, result);

    int fd = wio_open_file("/dev/zero", false);
    QVERIFY(fd >= 0);
    raw->mark_faulty(fd);
    // The fake device gives data only up to this end, so the search has an end to find.
    raw->end_of_data = end;
    // exact false allows a coarser answer.
    const std::int64_t size = _wio_getsize_binsearch(fd, exact, hint);
    if (exact)
        QCOMPARE(size, result);
    else
        QVERIFY(size <= end && size > end - 1024000);
    wio_close(fd);
}

void DeviceIoTest::cancelled_size_search_is_not_a_size()
{
    int fd = wio_open_file("/dev/zero", false);
    QVERIFY(fd >= 0);
    // The sink cancels at its first check, so the search yields -1 with ECANCELED instead of a
    // size.
    sink->cancel = true;
    QCOMPARE(wio_getsize(fd, true, -1), -1LL);
    QCOMPARE(GetLastError(), ECANCELED);
    wio_close(fd);
}

void DeviceIoTest::open_missing_path_asks_nothing()
{
    bool asked = false;
    // Records any call; a missing path must fail before the opener is reached.
    set_admin_opener([&](const QString&, bool, const QString&) {
        asked = true;
        return AdminOpenResult{};
    });
    // Prefilled, so the test sees the name cleared on failure.
    std::string name = "stale";
    QCOMPARE(wio_open_file(QFile::encodeName(dir.filePath(QStringLiteral("none.img"))).constData(), false, &name), -1);
    QCOMPARE(GetLastError(), ENOENT);
    QVERIFY(name.empty());
    QVERIFY(!asked);
    QVERIFY(sink->boxes().isEmpty());
}

void DeviceIoTest::open_refuses_overlong_path()
{
    // A 5001-character path, refused with ENAMETOOLONG.
    const std::string path = "/" + std::string(5000, 'a');
    QCOMPARE(wio_open_file(path.c_str(), false), -1);
    QCOMPARE(GetLastError(), ENAMETOOLONG);
}

void DeviceIoTest::open_keeps_long_paths_whole()
{
    // Over 1,023 characters, made of short folder names.
    QString folder = dir.path();
    while (folder.size() < 1100)
        folder += QStringLiteral("/folder_of_a_long_path");
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/card.img");
    QVERIFY(make_image(path, 4096));
    std::string name;
    const int fd = wio_open_file(QFile::encodeName(path).constData(), false, &name);
    fds.append(fd);
    QVERIFY(fd >= 0);
    // The name comes back as the full path, not cut at 1023 characters.
    QCOMPARE(QString::fromStdString(name), path);
}

void DeviceIoTest::open_asks_rights_only_for_device_nodes()
{
    int asked = 0;
    const QString stand_in = dir.filePath(QStringLiteral("stand_in.img"));
    QVERIFY(make_image(stand_in, 4096, 9));
    AdminOpenResult answer;
    // An empty user refuses; otherwise the opener answers with answer, opening stand_in when
    // answer.fd is 0.
    set_admin_opener([&](const QString&, bool, const QString& user) {
        ++asked;
        if (user.isEmpty())
            return AdminOpenResult{};
        AdminOpenResult result = answer;
        if (result.fd == 0)
            result.fd = ::open(QFile::encodeName(stand_in).constData(), O_RDONLY | O_CLOEXEC);
        return result;
    });

    // A refused regular file is never handed to the rights step.
    const QString file = dir.filePath(QStringLiteral("refused.img"));
    QVERIFY(make_image(file, 4096));
    // The fake refuses this open, which surfaces as EACCES.
    raw->refuse_open(file);
    QCOMPARE(wio_open_file(QFile::encodeName(file).constData(), false), -1);
    QCOMPARE(GetLastError(), EACCES);
    QCOMPARE(asked, 0);

    // A block device node gets the rights step: a stand-in node in a folder
    // standing in for /dev, refused by the raw layer; the rights step hands
    // back another file.
    const QString device = stand_in_device_node(QStringLiteral("sdz"));
    QVERIFY(!device.isEmpty());
    raw->refuse_open(device);
    // fd 0, so the opener returns stand_in, whose seed 9 the read below checks.
    answer = AdminOpenResult{0, 0, true};
    const int fd = wio_open_file(QFile::encodeName(device).constData(), false);
    fds.append(fd);
    QVERIFY(fd >= 0);
    QCOMPARE(asked, 1);
    QByteArray buffer(512, '\0');
    // The bytes are stand_in's, so the descriptor came from the opener.
    QCOMPARE(__wio_read(fd, 0, buffer.data(), 512), 512LL);
    QCOMPARE(buffer, pattern_bytes(0, 512, 9));

    // Refused rights: no descriptor and no box; granted but failing: the box.
    answer = AdminOpenResult{-1, EACCES, false};
    QCOMPARE(wio_open_file(QFile::encodeName(device).constData(), false), -1);
    QVERIFY(sink->boxes().isEmpty());
    // Granted but failing with EBUSY gives -1, GetLastError EBUSY and one box.
    answer = AdminOpenResult{-1, EBUSY, true};
    QCOMPARE(wio_open_file(QFile::encodeName(device).constData(), false), -1);
    QCOMPARE(GetLastError(), EBUSY);
    QCOMPARE(sink->boxes().size(), 1);
    QVERIFY(sink->boxes().first().startsWith(QStringLiteral("Can't open the input drive: ")));
}

void DeviceIoTest::only_block_devices_under_dev_earn_rights()
{
    const QString file = dir.filePath(QStringLiteral("plain.img"));
    QVERIFY(make_image(file, 512));
    // A regular file yields an empty string, as do a character device and a missing path below.
    QCOMPARE(canonical_device_node(file), QString());
    QCOMPARE(canonical_device_node(QStringLiteral("/dev/null")), QString()); // a character device
    QCOMPARE(canonical_device_node(dir.filePath(QStringLiteral("missing"))), QString());
    // A link named like a device that points at a regular file.
    QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("sdz"))));
    QCOMPARE(canonical_device_node(dir.filePath(QStringLiteral("sdz"))), QString());

    const QString device = stand_in_device_node(QStringLiteral("mmcblk0"));
    QVERIFY(!device.isEmpty());
    QCOMPARE(canonical_device_node(device), device);
    // A link from elsewhere to a node is judged by the node.
    QVERIFY(QFile::link(device, dir.filePath(QStringLiteral("card"))));
    QCOMPARE(canonical_device_node(dir.filePath(QStringLiteral("card"))), device);
    // With a stand-in folder, nothing of the real /dev counts; outside it the
    // real /dev again holds the only nodes.
    QCOMPARE(canonical_device_node(QStringLiteral("/dev/null")), QString());
    set_device_folder_for_tests({});
    QCOMPARE(canonical_device_node(device), QString());
}

void DeviceIoTest::two_threads_reading_at_once()
{
    // The recovery and the thumbnailing read the input at the same time.
    const std::int64_t size = 40 * 65536;
    const int fd = open_image(size, 5);
    input_size = size;
    // Short reads make each read take several raw calls, so the threads' reads interleave.
    raw->short_reads = 3000;
    const QByteArray file = pattern_bytes(0, size, 5);
    std::atomic<int> mismatches{0};
    // Each thread draws its own offsets from its seed and counts wrong lengths or bytes in an
    // atomic, since QtTest checks belong on the test thread.
    auto reader = [&](quint32 seed) {
        QRandomGenerator random(seed);
        QByteArray buffer;
        for (int i = 0; i < 400; ++i) {
            // Offsets stay 8192 below the end and lengths under 8192, so each read lies inside the
            // file and must return its full length.
            const std::int64_t offset = random.bounded(static_cast<int>(size - 8192));
            const int length = static_cast<int>(random.bounded(1, 8192));
            buffer.resize(length);
            if (wio_read(fd, offset, buffer.data(), static_cast<std::uint32_t>(length)) != length
                || buffer != file.mid(offset, length))
                ++mismatches;
        }
    };
    QThread* first = QThread::create(reader, 1u);
    QThread* second = QThread::create(reader, 2u);
    first->start();
    second->start();
    // Up to a minute each; a hang fails the test instead of blocking it.
    QVERIFY(first->wait(60000));
    QVERIFY(second->wait(60000));
    delete first;
    delete second;
    QCOMPARE(mismatches.load(), 0);
}

void DeviceIoTest::side_by_side_reads_data()
{
    QTest::addColumn<qlonglong>("offset");
    QTest::addColumn<int>("length");
    QTest::addColumn<SectorList>("bad");
    QTest::addColumn<bool>("fast");
    QTest::newRow("whole sectors") << qlonglong(4096) << 65536 << SectorList{} << true;
    QTest::newRow("a bad sector inside") << qlonglong(4096) << 65536 << SectorList{20} << true;
    // 60 * 4096 + 32768 reaches 16 KiB past the 256 KiB input; those bytes are expected as zeros.
    QTest::newRow("across the end of the input") << qlonglong(60 * 4096) << 32768 << SectorList{} << true;
    QTest::newRow("not on a sector") << qlonglong(4096 + 100) << 8192 << SectorList{} << true;
    // fast off: the side path must agree with sector-by-sector reading.
    QTest::newRow("slow reads asked for") << qlonglong(4096) << 65536 << SectorList{21} << false;
}

// The scan's helper threads read outside the device section; whatever they
// read must be what the ordinary read gives, and a bad sector is reported
// once, not once per path.
void DeviceIoTest::side_by_side_reads()
{
    QFETCH(qlonglong, offset);
    QFETCH(int, length);
    QFETCH(SectorList, bad);
    QFETCH(bool, fast);
    const std::int64_t size = 64 * 4096;
    // wio_read_concurrent takes no descriptor and reads input, so the image goes there and is
    // closed at the end rather than by cleanup.
    input = open_image(size);
    fds.removeAll(input);
    input_size = size;
    fast_read = fast;
    for (const qlonglong sector : bad)
        raw->fail_sector(sector);
    const QSet<qlonglong> zeros(bad.begin(), bad.end());
    const QByteArray want = expected(offset, length, zeros, size);
    for (int round = 0; round < 2; ++round) {
        QByteArray buffer(length, '\x5A');
        // Both rounds return the full length, with bad-sector bytes as zeros.
        const std::int64_t got = wio_read_concurrent(offset, buffer.data(), static_cast<std::uint32_t>(length), true);
        QCOMPARE(got, std::int64_t(length));
        QCOMPARE(buffer, want);
    }
    // Each bad sector is reported once across both rounds.
    QCOMPARE(sink->errors().size(), int(bad.size()));
    wio_close(input);
}

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(DeviceIoTest)
#include "test_device_io.moc"
