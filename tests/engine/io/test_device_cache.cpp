// The device cache: its file, its sector flags, reads through it, filling it,
// and falling back to the device when the cache file fails.

#include "engine/io/device_cache.h"
#include "engine/io/card_image.h"
#include "engine/io/device_io.h"
#include "fake_device.h"
#include "recovery_fixture.h"
#include "platform/private_temp.h"

#include <QDir>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace fake_device;

class DeviceCacheTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void cache_file_is_private();
    void planted_link_is_not_followed();
    void size_is_rounded_to_sectors();
    void free_space_refusal_data();
    void free_space_refusal();
    void smaller_request_keeps_the_cache();
    void option_off_makes_no_cache();
    void endless_input_gets_no_cache();

    void random_reads_equal_the_file_data();
    void random_reads_equal_the_file();
    void uncached_run_reads_ahead();
    void request_past_the_flags_goes_to_the_device();
    void unreadable_sectors_are_cached_as_zeros_data();
    void unreadable_sectors_are_cached_as_zeros();
    void filled_cache_serves_reads_when_the_card_fails();
    void recovery_reads_through_the_cache();
    void stopped_fill_flags_only_what_it_copied();
    void failed_cache_write_falls_back_to_the_device();
    void failed_fill_closes_the_cache();
    void closing_the_input_deletes_the_cache();
    void exit_deletes_the_cache();
    void ending_signal_deletes_the_cache_data();
    void ending_signal_deletes_the_cache();
    void stale_cache_is_removed_at_start();
    void cache_folder_on_the_card_data();
    void cache_folder_on_the_card();
    void another_input_read_while_the_first_is_open();
    void written_bytes_are_not_served_from_the_cache();

    void scan_reads_go_to_the_cache_once();
    void reads_do_not_wait_for_the_cache_file();
    void stop_while_the_writer_is_behind();
    void full_disk_while_the_scan_reads();

private:
    std::int64_t open_input(std::int64_t size, int seed = 0);
    int count_cached() const;

    // Holds the card images made by open_input and make_image.
    QTemporaryDir dir;
    // Wraps reads of marked descriptors and writes to the cache file. Tests use it to fail chosen
    // sectors, shorten reads, fail or hold writes, and count read attempts and requests.
    FaultyRawIo* raw = nullptr;
    RecordingSink* sink = nullptr;
};

void DeviceCacheTest::init()
{
    QVERIFY(dir.isValid());
    raw = new FaultyRawIo;
    sink = new RecordingSink;
    // Caching is on for every test; option_off_makes_no_cache turns it off itself.
    cache_input = true;
    fast_read = true;
    original_device_size = 0;
    // The probe reports 2^40 bytes free, so no test runs short of space unless it sets its own
    // probe.
    set_cache_space_probe([](const char*) { return std::int64_t(1) << 40; });
}

// The input is closed before close_cache(true), which still covers a cache a test left open. The
// probe then goes back to its default.
void DeviceCacheTest::cleanup()
{
    wio_close(input);
    close_cache(true);
    set_cache_space_probe({});
    delete sink;
    delete raw;
}

// Writes a patterned image for `seed`, opens it as the global input and marks it for the raw
// layer's hooks. Returns -1 when the image cannot be written.
std::int64_t DeviceCacheTest::open_input(std::int64_t size, int seed)
{
    const QString path = dir.filePath(QStringLiteral("card%1.img").arg(seed));
    if (!make_image(path, size, seed))
        return -1;
    input = wio_open_file(QFile::encodeName(path).constData(), false);
    // Whether it is a card image is read on first use: here, before the
    // reads a test counts.
    cib_shift(input);
    raw->mark_faulty(input);
    input_size = size;
    return size;
}

int DeviceCacheTest::count_cached() const
{
    return static_cast<int>(std::count(cached_sectors.begin(), cached_sectors.end(), true));
}

// The cache is as large as the card: it goes to the cache folder on disk,
// never to the runtime folder, which desktops hold in memory.
void DeviceCacheTest::cache_file_is_private()
{
    // Both XDG variables point into the test folder, and the guard restores them whatever the
    // outcome. The cache must land in XDG_CACHE_HOME/tidewhistle as a regular file of mode 0600
    // (lstat, so not a link) in a folder of mode 0700. The runtime folder must stay without it.
    const QByteArray runtime_before = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray cache_before = qgetenv("XDG_CACHE_HOME");
    const QString runtime = dir.filePath(QStringLiteral("runtime"));
    const QString cache = dir.filePath(QStringLiteral("disk/cache")); // its parent is made too
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", runtime_before);
        qputenv("XDG_CACHE_HOME", cache_before);
    });
    open_input(64 * 1024);
    create_cache(input_size, true);
    QVERIFY(cache_fd != -1);
    const QString path = QString::fromStdString(cache_fname);
    QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("photocache.tmp"));
    QCOMPARE(QFileInfo(path).absolutePath(), cache + QStringLiteral("/tidewhistle"));
    QCOMPARE(private_cache_folder(), cache + QStringLiteral("/tidewhistle"));
    QVERIFY(!QFile::exists(runtime + QStringLiteral("/tidewhistle/photocache.tmp")));
    struct stat info;
    QCOMPARE(::lstat(cache_fname.c_str(), &info), 0);
    QVERIFY(S_ISREG(info.st_mode));
    QCOMPARE(info.st_mode & 0777, 0600u);
    QCOMPARE(::stat(QFile::encodeName(private_cache_folder()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, 0700u);
    QVERIFY(sink->messages().contains(QStringLiteral("Cache file %1 created").arg(path)));
}

// A link to another file is planted at the cache path. Creating, reserving and reading through the
// cache must leave that file's text as it was. Whatever is at the path afterwards must not be a
// link.
void DeviceCacheTest::planted_link_is_not_followed()
{
    open_input(64 * 1024);
    const QString target = dir.filePath(QStringLiteral("victim.txt"));
    {
        QFile victim(target);
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.write("keep me");
    }
    const QString path = private_cache_folder() + QStringLiteral("/photocache.tmp");
    // Anything already at the path is removed so the link can be made.
    QFile::remove(path);
    QVERIFY(QFile::link(target, path));

    create_cache(input_size, true);
    reserve_cache();
    QByteArray buffer(4096, '\0');
    QCOMPARE(wio_read(input, 0, buffer.data(), 4096), 4096LL);

    QFile victim(target);
    QVERIFY(victim.open(QIODevice::ReadOnly));
    QCOMPARE(victim.readAll(), QByteArray("keep me"));
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        QVERIFY(!S_ISLNK(info.st_mode));
}

// 1,000,001 bytes need 1,954 sectors of 512 (1,953 whole and one part), so the cache size is 1,954
// × 512 = 1,000,448. The request sets the size, not the 4096-byte input.
void DeviceCacheTest::size_is_rounded_to_sectors()
{
    open_input(4096);
    create_cache(1000001, true);
    QCOMPARE(cache_size, 1000448LL);
    QCOMPARE(cached_sectors.size(), size_t(1954));
    QCOMPARE(count_cached(), 0);
    // The file is not kept at its full size: it grows as it is filled.
    QCOMPARE(QFileInfo(QString::fromStdString(cache_fname)).size(), 0LL);
}

// The cache needs the request's size plus 102,400,000 bytes free. For this 64,000,000-byte request
// 166,400,000 is enough and 100,000,000 is not. An unknown free space (-1) counts as too little.
// Without force the refusal gives no warning.
void DeviceCacheTest::free_space_refusal_data()
{
    QTest::addColumn<qlonglong>("free_space");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("made");
    QTest::addColumn<bool>("warned");

    QTest::newRow("100 MB free, forced") << 100000000LL << true << false << true;
    QTest::newRow("100 MB free, not forced") << 100000000LL << false << false << false;
    QTest::newRow("unknown free space") << -1LL << true << false << true;
    QTest::newRow("just enough") << 64000000LL + 102400000LL << true << true << false;
}

void DeviceCacheTest::free_space_refusal()
{
    QFETCH(qlonglong, free_space);
    QFETCH(bool, force);
    QFETCH(bool, made);
    QFETCH(bool, warned);

    open_input(4096);
    // Replaced for this test only; cleanup puts the default back.
    set_cache_space_probe([=](const char*) { return std::int64_t(free_space); });
    create_cache(64000000, force);
    QCOMPARE(cache_fd != -1, made);
    QCOMPARE(sink->warnings().contains(
                 QStringLiteral("Not enough free disk space to create the cache file, disabling caching...")),
             warned);
}

// An input measured as endless (a folder reads as 2^63 - 1 bytes) gets no
// cache, whatever the free space: the check does not wrap.
void DeviceCacheTest::endless_input_gets_no_cache()
{
    open_input(4096);
    create_cache(std::numeric_limits<std::int64_t>::max() - 100, true);
    QCOMPARE(cache_fd, -1);
    QVERIFY(sink->warnings().contains(
        QStringLiteral("Not enough free disk space to create the cache file, disabling caching...")));
}

// 256 KiB is 512 sectors, all flagged after the fill. An unforced smaller request keeps the same
// file and flags. A forced request for the full size leaves no sector flagged.
void DeviceCacheTest::smaller_request_keeps_the_cache()
{
    open_input(256 * 1024);
    create_cache(input_size, true);
    reserve_cache();
    const int fd = cache_fd;
    QCOMPARE(count_cached(), 512);
    create_cache(100 * 1024, false);
    QCOMPARE(cache_fd, fd);
    QCOMPARE(count_cached(), 512);
    create_cache(input_size, true);
    QCOMPARE(count_cached(), 0);
}

// With caching off nothing is made and no warning is given, unlike a refusal for space.
void DeviceCacheTest::option_off_makes_no_cache()
{
    open_input(4096);
    cache_input = false;
    create_cache(input_size, true);
    QCOMPARE(cache_fd, -1);
    QVERIFY(sink->warnings().isEmpty());
}

// Rows cover a cache filled as it is read, one filled in advance, and a device that gives at most
// 700 bytes per call, which every read must still complete.
void DeviceCacheTest::random_reads_equal_the_file_data()
{
    QTest::addColumn<bool>("fill");
    QTest::addColumn<int>("short_reads");
    QTest::newRow("filled as it is read") << false << 0;
    QTest::newRow("filled first") << true << 0;
    QTest::newRow("short device reads") << false << 700;
}

void DeviceCacheTest::random_reads_equal_the_file()
{
    QFETCH(bool, fill);
    QFETCH(int, short_reads);

    // 329,416 bytes: 643 whole sectors and a last one of 200 bytes, so reads can run past the
    // card's end.
    const std::int64_t size = 5 * 65536 + 3 * 512 + 200;
    open_input(size, 1);
    raw->short_reads = static_cast<size_t>(short_reads);
    create_cache(size, true);
    QVERIFY(cache_fd != -1);
    if (fill)
        reserve_cache();
    const QByteArray file = pattern_bytes(0, size, 1);
    QRandomGenerator random(7);
    for (int i = 0; i < 400; ++i) {
        // Offsets fall inside the card, but a read of up to 4,999 bytes may run past its end.
        // Those bytes come back as zeros and the full length is still returned.
        const std::int64_t offset = random.bounded(static_cast<int>(size));
        const int length = static_cast<int>(random.bounded(1, 5000));
        QByteArray buffer(length, '\x5A');
        QCOMPARE(wio_read(input, offset, buffer.data(), static_cast<std::uint32_t>(length)), qint64(length));
        QByteArray want = file.mid(offset, length);
        want.append(QByteArray(length - want.size(), '\0'));
        QCOMPARE(buffer, want);
    }
    QVERIFY(cache_fd != -1);
    // Every flagged sector holds the device's bytes, once the writer is done.
    flush_cache();
    QFile cache(QString::fromStdString(cache_fname));
    QVERIFY(cache.open(QIODevice::ReadOnly));
    const QByteArray stored = cache.readAll();
    // Only flagged sectors are checked. The last one holds the 200 card bytes followed by 312
    // zeros.
    for (size_t sector = 0; sector < cached_sectors.size(); ++sector) {
        if (!cached_sectors[sector])
            continue;
        QByteArray want = file.mid(static_cast<qsizetype>(sector * 512), 512);
        want.append(QByteArray(512 - want.size(), '\0'));
        QCOMPARE(stored.mid(static_cast<qsizetype>(sector * 512), 512), want);
    }
}

// With nothing cached, a 3-sector read at sector 10 fills 128 sectors, 10 through 137, from the
// device, not only the 3 asked for. Neither sector 9 nor sector 138 is flagged.
void DeviceCacheTest::uncached_run_reads_ahead()
{
    open_input(1024 * 1024);
    create_cache(input_size, true);
    QByteArray buffer(3 * 512, '\0');
    QCOMPARE(wio_read(input, 10 * 512, buffer.data(), 3 * 512), 3LL * 512);
    QCOMPARE(buffer, pattern_bytes(10 * 512, 3 * 512));
    QCOMPARE(count_cached(), 128);
    QVERIFY(cached_sectors[10] && cached_sectors[137] && !cached_sectors[138] && !cached_sectors[9]);
}

// The cache covers 64 KiB, 128 sectors. A read of sectors 127 and 128 crosses its end, so the
// whole read goes to the device and no sector is flagged.
void DeviceCacheTest::request_past_the_flags_goes_to_the_device()
{
    open_input(256 * 1024);
    create_cache(64 * 1024, true);
    QByteArray buffer(1024, '\0');
    QCOMPARE(wio_read(input, 64 * 1024 - 512, buffer.data(), 1024), 1024LL);
    QCOMPARE(buffer, pattern_bytes(64 * 1024 - 512, 1024));
    QCOMPARE(count_cached(), 0);
}

void DeviceCacheTest::unreadable_sectors_are_cached_as_zeros_data()
{
    QTest::addColumn<bool>("by_the_scan");
    QTest::newRow("filled") << false;
    QTest::newRow("read by the scan") << true;
}

// Sector 20 fails every read. It is reported once, stored as zeros and flagged, whether a
// side-by-side stretch reads it first or only the fill does. All 256 sectors of the 128 KiB card
// then count as cached.
void DeviceCacheTest::unreadable_sectors_are_cached_as_zeros()
{
    QFETCH(bool, by_the_scan);
    open_input(128 * 1024);
    raw->fail_sector(20);
    create_cache(input_size, true);
    if (by_the_scan) {
        // As the scan reads: a whole stretch at once, beside other readers.
        QByteArray stretch(64 * 1024, '\x5A');
        QCOMPARE(wio_read_side_by_side(0, stretch.data(), 64 * 1024), 64LL * 1024);
        QCOMPARE(stretch.mid(20 * 512, 512), QByteArray(512, '\0'));
        QCOMPARE(stretch.left(20 * 512), pattern_bytes(0, 20 * 512));
    }
    reserve_cache();
    QCOMPARE(sink->error_sectors(), QList<qlonglong>{20});
    QCOMPARE(count_cached(), 256);
    const int attempts = raw->bad_sector_attempts();
    QByteArray buffer(2048, '\x5A');
    // Sectors 19 to 22; the failed one comes back as zeros from the cache.
    QCOMPARE(wio_read(input, 19 * 512, buffer.data(), 2048), 2048LL);
    QCOMPARE(buffer.mid(512, 512), QByteArray(512, '\0'));
    QCOMPARE(buffer.left(512), pattern_bytes(19 * 512, 512));
    QCOMPARE(sink->errors().size(), 1);
    QCOMPARE(nerrors, 1);
    // Served from the cache: the card is not tried again.
    QCOMPARE(raw->bad_sector_attempts(), attempts);
    QFile cache(QString::fromStdString(cache_fname));
    QVERIFY(cache.open(QIODevice::ReadOnly));
    QCOMPARE(cache.readAll().mid(20 * 512, 512), QByteArray(512, '\0'));
}

// Once filled, the cache answers every read: a card that fails every read
// afterwards still gives its bytes, and nothing is reported.
void DeviceCacheTest::filled_cache_serves_reads_when_the_card_fails()
{
    open_input(256 * 1024, 5);
    create_cache(input_size, true);
    reserve_cache();
    QCOMPARE(count_cached(), 512);
    // Every sector fails from here on, so each byte returned below came from the cache.
    for (int sector = 0; sector < 512; ++sector)
        raw->fail_sector(sector);
    QRandomGenerator random(3);
    for (int i = 0; i < 200; ++i) {
        // Offsets stay 8 KiB short of the end, so each read of 1 to 8,192 bytes lies inside the
        // card.
        const int offset = static_cast<int>(random.bounded(256 * 1024 - 8192));
        const int length = 1 + static_cast<int>(random.bounded(8192));
        QByteArray buffer(length, '\x5A');
        QCOMPARE(wio_read(input, offset, buffer.data(), static_cast<std::uint32_t>(length)), qlonglong(length));
        QCOMPARE(buffer, pattern_bytes(offset, length, 5));
    }
    QCOMPARE(raw->bad_sector_attempts(), 0);
    QVERIFY(sink->errors().isEmpty());
}

// A whole recovery with the cache on copies the card once; the files it
// found read from the cache after the card has failed.
void DeviceCacheTest::recovery_reads_through_the_cache()
{
    // This test reports through the recovery fixture's sink. The recording sink is deleted here,
    // and a new one is made at the end for cleanup to delete.
    delete sink;
    sink = nullptr;
    recovery_fixture::EndCountingSink recovery_sink;
    recovery_fixture::set_quick_options();
    cache_input = true;
    test_support::CardImageBuilder card;
    card.set_size(24 << 20).set_fat(16);
    const QByteArray picture = recovery_fixture::picture(9, QSize(320, 240));
    card.add_file(QStringLiteral("DCIM/100TEST/IMG_0001.JPG"), picture);
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    {
        fat_fixture::InputImage opened(built.path);
        QVERIFY(opened.ok());
        raw->mark_faulty(input);
        recovery_fixture::run_recovery(built.path);
        QCOMPARE(recovery_sink.ends, 1);
        // After the run every sector is flagged. All 49,152 sectors then fail, yet the file found
        // must read back equal to the stored picture with no errors counted.
        QVERIFY(cache_fd != -1);
        QCOMPARE(count_cached(), static_cast<int>(cached_sectors.size()));
        for (int sector = 0; sector < (24 << 20) / 512; ++sector)
            raw->fail_sector(sector);
        const auto files = recovery_fixture::all_files(root);
        const auto it = std::find_if(files.begin(), files.end(), [](const recovery_fixture::FoundFile& f) {
            return f.path == QLatin1String("DCIM/100TEST/IMG_0001.JPG");
        });
        QVERIFY(it != files.end());
        reset_read_ahead();
        QVERIFY(recovery_fixture::node_bytes(it->node) == picture);
        QCOMPARE(nerrors, 0);
    }
    // Volume state and the cache option are put back for later tests.
    reset_volume();
    cache_input = true;
    sink = new RecordingSink;
}

// With cancel set, reserve_cache copies nothing and flags no sector. A read 3 MiB in then comes
// from the device.
void DeviceCacheTest::stopped_fill_flags_only_what_it_copied()
{
    open_input(4 * 1024 * 1024);
    create_cache(input_size, true);
    sink->cancel = true;
    reserve_cache();
    QCOMPARE(count_cached(), 0);
    sink->cancel = false;
    QByteArray buffer(512, '\0');
    QCOMPARE(wio_read(input, 3 * 1024 * 1024, buffer.data(), 512), 512LL);
    QCOMPARE(buffer, pattern_bytes(3 * 1024 * 1024, 512));
}

void DeviceCacheTest::failed_cache_write_falls_back_to_the_device()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Device cache write failed")));
    open_input(256 * 1024);
    create_cache(input_size, true);
    raw->fail_writes(cache_fd);
    QByteArray buffer(4096, '\0');
    QCOMPARE(wio_read(input, 8192, buffer.data(), 4096), 4096LL);
    QCOMPARE(buffer, pattern_bytes(8192, 4096));
    // The writer fails beside the read; once it has, the cache is given up.
    flush_cache();
    // Once the writer has failed, the descriptor is -1 and the flags are cleared, so the read at
    // 100,000 goes to the device.
    QCOMPARE(cache_fd, -1);
    QVERIFY(cached_sectors.empty());
    QCOMPARE(wio_read(input, 100000, buffer.data(), 4096), 4096LL);
    QCOMPARE(buffer, pattern_bytes(100000, 4096));
}

// A fill whose writes fail must warn, never report the file as reserved, delete the file and leave
// reads to the device. The path is copied first so the file can be checked after the cache closes.
void DeviceCacheTest::failed_fill_closes_the_cache()
{
    open_input(1024 * 1024);
    create_cache(input_size, true);
    const std::string path = cache_fname;
    raw->fail_writes(cache_fd);
    reserve_cache();
    QCOMPARE(cache_fd, -1);
    QVERIFY(sink->warnings().contains(QStringLiteral("Could not reserve the cache file, disabling caching...")));
    QVERIFY(!sink->messages().contains(QStringLiteral("Cache file reserved")));
    QVERIFY(!QFile::exists(QString::fromStdString(path)));
    QByteArray buffer(512, '\0');
    QCOMPARE(wio_read(input, 512 * 1000, buffer.data(), 512), 512LL);
    QCOMPARE(buffer, pattern_bytes(512 * 1000, 512));
}

// Closing the input closes its cache and deletes the file.
void DeviceCacheTest::closing_the_input_deletes_the_cache()
{
    open_input(64 * 1024, 3);
    create_cache(input_size, true);
    reserve_cache();
    const QString path = QString::fromStdString(cache_fname);
    QVERIFY(QFile::exists(path));
    wio_close(input);
    QCOMPARE(cache_fd, -1);
    QVERIFY(!QFile::exists(path));

    // The next card read at the same offsets shows only its own bytes.
    open_input(64 * 1024, 4);
    QByteArray buffer(4096, '\0');
    QCOMPARE(wio_read(input, 4096, buffer.data(), 4096), 4096LL);
    QCOMPARE(buffer, pattern_bytes(4096, 4096, 4));
}

// The marker shows that the child did make the cache, so a missing file afterwards means its exit
// removed it.
void DeviceCacheTest::exit_deletes_the_cache()
{
    open_input(64 * 1024, 5);
    const QString path = private_cache_folder() + QStringLiteral("/photocache.tmp");
    const QString marker = dir.filePath(QStringLiteral("child_saw_the_cache"));
    // A cache file left by an earlier test is removed first, so its absence later means something.
    QFile::remove(path);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The child makes a cache and exits with it still open. Its exit
        // status is not used: a leak checker may change it.
        create_cache(input_size, true);
        reserve_cache();
        if (cache_fd != -1 && QFile::exists(path)) {
            QFile seen(marker);
            if (seen.open(QIODevice::WriteOnly))
                seen.write("yes");
        }
        std::exit(0);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QVERIFY(QFile::exists(marker));
    QVERIFY(!QFile::exists(path));
}

void DeviceCacheTest::ending_signal_deletes_the_cache_data()
{
    QTest::addColumn<int>("signal_number");
    QTest::newRow("SIGTERM (logout, shutdown, kill)") << int(SIGTERM);
    QTest::newRow("SIGINT (Ctrl+C)") << int(SIGINT);
    QTest::newRow("SIGHUP (the terminal closed)") << int(SIGHUP);
}

// A whole copy of the card must not outlive a program killed during a
// recovery: the signal ends it with the cache open, no destructor runs.
void DeviceCacheTest::ending_signal_deletes_the_cache()
{
    // Each listed signal ends a child whose cache is open. The file must be gone once the child
    // has died of that signal.
    QFETCH(int, signal_number);
    open_input(256 * 1024, 9);
    const QString path = private_cache_folder() + QStringLiteral("/photocache.tmp");
    const QString marker = dir.filePath(QStringLiteral("child_made_the_cache"));
    QFile::remove(path);
    QFile::remove(marker);
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // As in the program, where nothing else handles these signals (the
        // test's own handler reports them).
        for (const int each : {SIGTERM, SIGINT, SIGHUP})
            ::signal(each, SIG_DFL);
        create_cache(input_size, true);
        reserve_cache();
        if (cache_fd != -1 && QFile::exists(path)) {
            QFile seen(marker);
            if (seen.open(QIODevice::WriteOnly))
                seen.write("yes");
        }
        // Still reading the card, as far as the signal can tell.
        for (;;)
            ::pause();
    }
    // If a check fails before the child is reaped, the guard kills it with SIGKILL and waits, so
    // no child outlives the test. It is dismissed once waitpid has reaped the child.
    auto reap = qScopeGuard([child] {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    });
    // The marker tells the parent the cache exists; up to 60 s is allowed for it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 60000);
    QVERIFY(QFile::exists(path));
    QCOMPARE(::kill(child, signal_number), 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    reap.dismiss();
    // Ended by the signal itself, as before: its parent sees a killed process.
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), signal_number);
    QVERIFY(!QFile::exists(path));
}

// A run ended by SIGKILL or a power cut leaves its cache; the next start
// removes it, but never the cache of a program still running.
void DeviceCacheTest::stale_cache_is_removed_at_start()
{
    const QString path = private_cache_folder() + QStringLiteral("/photocache.tmp");
    const QByteArray native = QFile::encodeName(path);
    {
        // A 4 KiB file at the cache path, as a killed run would leave it.
        QFile stale(path);
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write(QByteArray(4096, 'c'));
    }
    // A running program holds its cache locked.
    const int held = ::open(native.constData(), O_RDWR | O_CLOEXEC);
    QVERIFY(held >= 0);
    // LOCK_NB makes the lock attempt return at once instead of waiting; it must succeed here.
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    remove_stale_cache();
    QVERIFY(QFile::exists(path));
    ::close(held);
    // Closing the descriptor released the lock, so the file is now removed.
    remove_stale_cache();
    QVERIFY(!QFile::exists(path));

    // The cache of this run is held as well.
    open_input(64 * 1024, 10);
    create_cache(input_size, true);
    QVERIFY(cache_fd != -1);
    // The cache this run holds survives the same call.
    remove_stale_cache();
    QVERIFY(QFile::exists(QString::fromStdString(cache_fname)));
}

void DeviceCacheTest::cache_folder_on_the_card_data()
{
    QTest::addColumn<bool>("temporary_on_the_card");
    QTest::newRow("the cache folder is on the card") << false;
    QTest::newRow("the cache and temporary folders are on the card") << true;
}

// XDG_CACHE_HOME on the card's own mount: nothing is made there; the cache
// goes to our temporary folder, or the card is read without one, and the
// log says so.
void DeviceCacheTest::cache_folder_on_the_card()
{
    QFETCH(bool, temporary_on_the_card);
    const QByteArray runtime_before = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray cache_before = qgetenv("XDG_CACHE_HOME");
    const QString card = dir.filePath(QStringLiteral("card_mount"));
    const QString runtime = dir.filePath(temporary_on_the_card ? QStringLiteral("card_mount/run")
                                                               : QStringLiteral("run"));
    QVERIFY(QDir().mkpath(card));
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(card + QStringLiteral("/.cache")));
    QStringList judged;
    // The hook decides which folders count as on the card: the mount folder and anything under it.
    // Every folder asked about is recorded, and the cache folder under XDG_CACHE_HOME must be
    // among them.
    set_cache_folder_refusal([&](const std::string& folder) {
        const QString path = QFile::decodeName(folder.c_str());
        judged << path;
        return path == card || path.startsWith(card + QLatin1Char('/'));
    });
    const auto restore = qScopeGuard([&] {
        set_cache_folder_refusal({});
        qputenv("XDG_RUNTIME_DIR", runtime_before);
        qputenv("XDG_CACHE_HOME", cache_before);
    });
    // The mount's entries, hidden ones included, are listed before and after, so nothing may be
    // made there.
    const QStringList card_before = QDir(card).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    open_input(64 * 1024, 11);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^The cache folder .*/card_mount/.cache/tidewhistle ")));
    create_cache(input_size, true);
    QVERIFY(judged.contains(card + QStringLiteral("/.cache/tidewhistle")));
    QCOMPARE(QDir(card).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), card_before);
    // With the runtime folder on the card too, no cache is made and no tidewhistle folder appears.
    // Otherwise the cache goes into the runtime folder, and reads through it give the card's
    // bytes.
    if (temporary_on_the_card) {
        QCOMPARE(cache_fd, -1);
        QVERIFY(!QFileInfo::exists(runtime + QStringLiteral("/tidewhistle")));
        QVERIFY(sink->warnings().contains(QStringLiteral("Could not create the cache file, disabling caching...")));
    } else {
        QVERIFY(cache_fd != -1);
        QCOMPARE(QString::fromStdString(cache_fname), runtime + QStringLiteral("/tidewhistle/photocache.tmp"));
        reserve_cache();
        QByteArray buffer(4096, '\0');
        QCOMPARE(wio_read(input, 8192, buffer.data(), 4096), 4096LL);
        QCOMPARE(buffer, pattern_bytes(8192, 4096, 11));
    }
    // Closed here, while the refusal hook and the environment are still in place.
    close_cache(true);
}

// Reading another input closes the first input's cache. The first input then still reads its own
// seed-6 bytes from the device, and the second shows seed 7.
void DeviceCacheTest::another_input_read_while_the_first_is_open()
{
    // A backup of card B while card A's recovery cache is still there.
    open_input(128 * 1024, 6);
    const int first = input;
    create_cache(input_size, true);
    reserve_cache();
    QCOMPARE(count_cached(), 256);
    const QString path = dir.filePath(QStringLiteral("other.img"));
    QVERIFY(make_image(path, 128 * 1024, 7));
    int second = wio_open_file(QFile::encodeName(path).constData(), false);
    QVERIFY(second >= 0);
    QByteArray buffer(8192, '\0');
    QCOMPARE(wio_read(second, 4096, buffer.data(), 8192), 8192LL);
    QCOMPARE(buffer, pattern_bytes(4096, 8192, 7));
    QCOMPARE(cache_fd, -1);
    QCOMPARE(wio_read(first, 4096, buffer.data(), 8192), 8192LL);
    QCOMPARE(buffer, pattern_bytes(4096, 8192, 6));
    wio_close(second);
}

void DeviceCacheTest::written_bytes_are_not_served_from_the_cache()
{
    const QString path = dir.filePath(QStringLiteral("tested.img"));
    QVERIFY(make_image(path, 128 * 1024, 8));
    // Opened with the flag that allows wio_write on it.
    input = wio_open_file(QFile::encodeName(path).constData(), true);
    QVERIFY(input >= 0);
    input_size = 128 * 1024;
    create_cache(input_size, true);
    reserve_cache();
    QCOMPARE(count_cached(), 256);
    const QByteArray ones(2048, '\xFF');
    // The write covers bytes 5,220 to 7,267, which touch sectors 10 through 14, so those 5 flags
    // are cleared and 251 remain.
    QCOMPARE(wio_write(input, 10 * 512 + 100, ones.constData(), 2048), 2048LL);
    QCOMPARE(count_cached(), 256 - 5);
    QByteArray buffer(4096, '\0');
    QCOMPARE(wio_read(input, 10 * 512, buffer.data(), 4096), 4096LL);
    // 100 old bytes, the 2,048 written, then the card from 5,120 + 2,148 = 7,268. After this read
    // of sectors 10 to 17 all 256 are flagged again.
    QCOMPARE(buffer, pattern_bytes(10 * 512, 100, 8) + ones + pattern_bytes(10 * 512 + 2148, 4096 - 2148, 8));
    QCOMPARE(count_cached(), 256);
}

// The card is read once: the fill takes what the scan leaves, in order and
// in large requests, the scan's reads hand their bytes to the cache, and the
// fill after the scan finds nothing more to read. The cache then holds the
// card.
void DeviceCacheTest::scan_reads_go_to_the_cache_once()
{
    // 6 MiB plus 3 sectors, 12,291 sectors in all. `reads` counts device reads per sector and
    // `requests` keeps each device request in order.
    const std::int64_t size = 6 * 1024 * 1024 + 3 * 512;
    open_input(size, 2);
    std::vector<int> reads(static_cast<size_t>(size / 512), 0);
    QList<QPair<std::int64_t, qint64>> requests;
    raw->on_read = [&](int fd, std::int64_t offset, size_t len) {
        if (fd != input)
            return;
        requests.append({offset, qint64(len)});
        for (std::int64_t sector = offset / 512; sector * 512 < offset + qint64(len) && sector < qint64(reads.size());
             ++sector)
            ++reads[static_cast<size_t>(sector)];
    };
    create_cache(size, true);
    // The scan's clusters.
    const std::int64_t scan_start = 1024 * 1024 + 4096;
    const std::int64_t scan_end = 4 * 1024 * 1024 + 512;
    // For each offset the callback says where the current stretch ends and whether the scan reads
    // it later. Before scan_start the fill copies up to scan_start. Inside the scan's range it
    // skips to scan_end. After that it copies to the card's end.
    reserve_cache([&](std::int64_t offset, bool* later) -> std::int64_t {
        *later = offset >= scan_start && offset < scan_end;
        return offset < scan_start ? scan_start : offset < scan_end ? scan_end : size;
    });
    // Everything but the scan's range is flagged: (6,292,992 − 3,142,144) / 512 = 6,154 sectors.
    QCOMPARE(count_cached(), static_cast<int>((size - (scan_end - scan_start)) / 512));
    // In order, in whole requests but at the ends of what it reads.
    for (int i = 0; i < requests.size(); ++i) {
        const std::int64_t end = requests[i].first + requests[i].second;
        QVERIFY(i + 1 == requests.size() || end <= requests[i + 1].first);
        // Every request is CACHE_FILL_CHUNK long except one that ends at scan_start or at the
        // card's end.
        QVERIFY(requests[i].second == CACHE_FILL_CHUNK || end == scan_start || end == size);
    }

    constexpr std::uint32_t piece = 256 * 1024;
    // The scan reads its range side by side in 256 KiB pieces, the last one 258,560 bytes. Those
    // reads fill the cache too.
    for (std::int64_t at = scan_start; at < scan_end; at += piece) {
        const auto n = static_cast<std::uint32_t>(std::min<std::int64_t>(piece, scan_end - at));
        QByteArray buffer(static_cast<qsizetype>(n), '\x5A');
        QCOMPARE(wio_read_side_by_side(at, buffer.data(), n), qint64(n));
        QCOMPARE(buffer, pattern_bytes(at, n, 2));
    }
    requests.clear();
    // A second fill finds nothing left: it makes no request, and every sector was read from the
    // device exactly once.
    reserve_cache();
    QVERIFY(requests.isEmpty());
    QVERIFY(std::all_of(reads.begin(), reads.end(), [](int n) { return n == 1; }));
    QCOMPARE(count_cached(), static_cast<int>(cached_sectors.size()));
    QFile cache(QString::fromStdString(cache_fname));
    QVERIFY(cache.open(QIODevice::ReadOnly));
    QVERIFY(cache.readAll() == pattern_bytes(0, size, 2));
    // The hook captures locals of this test, so it is cleared before they go.
    raw->on_read = nullptr;
}

// The card's readers never wait for the cache file: with its writes held,
// a whole stretch of the card is read, and served again, all the same.
void DeviceCacheTest::reads_do_not_wait_for_the_cache_file()
{
    const std::int64_t size = 8 * 1024 * 1024;
    open_input(size, 3);
    create_cache(size, true);
    // Writes to the cache file block until released. The guard releases them even when a check
    // fails, so the writer can end.
    raw->hold_writes(cache_fd);
    const auto release = qScopeGuard([&] { raw->release_writes(); });
    std::atomic<bool> done{false};
    std::atomic<bool> same{true};
    // Reads 8 MiB in 256 KiB pieces, then 10,000 bytes at each MiB plus 4,096. Any short or wrong
    // read clears `same`.
    std::thread reader([&] {
        constexpr std::uint32_t piece = 256 * 1024;
        QByteArray buffer(piece, '\0');
        for (std::int64_t at = 0; at < size; at += piece) {
            if (wio_read_side_by_side(at, buffer.data(), piece) != piece || buffer != pattern_bytes(at, piece, 3))
                same = false;
        }
        // Again, while the writer still holds them.
        for (std::int64_t at = 4096; at < size; at += 1024 * 1024) {
            QByteArray again(10000, '\0');
            if (wio_read(input, at, again.data(), 10000) != 10000 || again != pattern_bytes(at, 10000, 3))
                same = false;
        }
        done = true;
    });
    // The reads must end within 5 s while exactly one write is still held, so they waited on no
    // cache write.
    QTRY_VERIFY_WITH_TIMEOUT(done.load(), 5000);
    QCOMPARE(raw->held_writes(), 1);
    reader.join();
    QVERIFY(same.load());
    raw->release_writes();
    flush_cache();
    // Once released and flushed, all 16,384 sectors are flagged and the file equals the card.
    QCOMPARE(count_cached(), static_cast<int>(size / 512));
    QFile cache(QString::fromStdString(cache_fname));
    QVERIFY(cache.open(QIODevice::ReadOnly));
    QVERIFY(cache.readAll() == pattern_bytes(0, size, 3));
}

// A writer far behind holds up the card's reads (the memory between them is
// bounded), and a stop still ends the fill at once; what the writer holds is
// served until the cache closes, which deletes it.
void DeviceCacheTest::stop_while_the_writer_is_behind()
{
    // The card is 8 MiB larger than CACHE_WRITER_BOUND. With writes held, the fill must stop
    // reading past that bound but short of the end.
    const std::int64_t size = CACHE_WRITER_BOUND + 8 * 1024 * 1024;
    open_input(size, 4);
    std::atomic<std::int64_t> read{0};
    raw->on_read = [&](int fd, std::int64_t, size_t len) {
        if (fd == input)
            read += static_cast<std::int64_t>(len);
    };
    create_cache(size, true);
    const std::string path = cache_fname;
    raw->hold_writes(cache_fd);
    const auto release = qScopeGuard([&] { raw->release_writes(); });
    std::atomic<bool> filled{false};
    std::thread fill([&] {
        reserve_cache();
        filled = true;
    });
    // Once the bound is passed, and 100 ms later, the fill is still blocked, has not read the
    // whole card and has one write held.
    QTRY_VERIFY_WITH_TIMEOUT(read.load() > CACHE_WRITER_BOUND, 5000);
    QThread::msleep(100);
    QVERIFY(!filled.load());
    QVERIFY(read.load() < size);
    QCOMPARE(raw->held_writes(), 1);

    // Cancelling ends the fill within 1 s even though the write is still held.
    sink->cancel = true;
    QTRY_VERIFY_WITH_TIMEOUT(filled.load(), 1000);
    fill.join();
    QCOMPARE(raw->held_writes(), 1);
    // A read at 1,000,000 now makes no device read; it is served from what the blocked writer
    // holds.
    const std::int64_t before = read.load();
    QByteArray buffer(100000, '\0');
    QCOMPARE(wio_read(input, 1000000, buffer.data(), 100000), 100000LL);
    QCOMPARE(buffer, pattern_bytes(1000000, 100000, 4));
    QCOMPARE(read.load(), before);
    sink->cancel = false;
    raw->on_read = nullptr;

    raw->release_writes();
    // Closing, with the writes released, deletes the cache file.
    close_cache(true);
    QVERIFY(!QFile::exists(QString::fromStdString(path)));
}

// The cache's folder fills up while the scan reads: the reads go on with
// the card's bytes, and the fill after the scan tells the user once.
void DeviceCacheTest::full_disk_while_the_scan_reads()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Device cache write failed")));
    const std::int64_t size = 4 * 1024 * 1024;
    open_input(size, 5);
    create_cache(size, true);
    const std::string path = cache_fname;
    // The first 3 writes to the cache file succeed and every later one fails.
    raw->fail_writes_after(cache_fd, 3);
    constexpr std::uint32_t piece = 256 * 1024;
    // Every 256 KiB read side by side still returns the card's bytes while the cache writes fail.
    for (std::int64_t at = 0; at < size; at += piece) {
        QByteArray buffer(piece, '\0');
        QCOMPARE(wio_read_side_by_side(at, buffer.data(), piece), qint64(piece));
        QCOMPARE(buffer, pattern_bytes(at, piece, 5));
    }
    reserve_cache();
    QCOMPARE(cache_fd, -1);
    // Exactly one warning, from the fill, not one per failed write.
    QCOMPARE(sink->warnings(), QStringList{QStringLiteral("Could not reserve the cache file, disabling caching...")});
    QVERIFY(!sink->messages().contains(QStringLiteral("Cache file reserved")));
    QVERIFY(!QFile::exists(QString::fromStdString(path)));
    QByteArray buffer(5000, '\0');
    QCOMPARE(wio_read(input, 2 * 1024 * 1024 - 100, buffer.data(), 5000), 5000LL);
    QCOMPARE(buffer, pattern_bytes(2 * 1024 * 1024 - 100, 5000, 5));
}

QTEST_GUILESS_MAIN(DeviceCacheTest)
#include "test_device_cache.moc"
