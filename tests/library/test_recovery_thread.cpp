// The recovery thread started, answered and stopped through the library
// object, and the thumbnailing task's queue.

#include "../engine/recovery_fixture.h"

#include "engine/fat/fat_tables.h"
#include "engine/io/device_io.h"
#include "library/lib_tidewhistle.h"
#include "library/mutexed_queue.h"
#include "library/recovery_thread.h"
#include "library/thumbnailing_task.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <thread>

using namespace recovery_fixture;

namespace {

// A card with two pictures one sector into their clusters: the shifting
// question is asked.
QString shifted_card(test_support::CardImageBuilder& card, QString* error)
{
    // 16 << 20 is a 16 MiB FAT16 card with clusters of 4 sectors, so each cluster step below is
    // 2048 bytes.
    card.set_size(16 << 20).set_fat(16).set_sectors_per_cluster(4);
    const auto built = card.build();
    if (!built.ok()) {
        *error = built.error;
        return {};
    }
    // The geometry is read back from the built image, so the offsets follow whatever layout the
    // builder chose.
    const fat_fixture::Geometry g = fat_fixture::minfo(built.path, 0);
    // The data area starts after the reserved sectors, every FAT copy and the fixed root directory
    // of 32-byte slots, with 512-byte sectors. For example, 1 reserved sector, 2 FATs of 64
    // sectors and 512 root slots give (1 + 128) * 512 + 16384 = 82432.
    const qint64 data_start = (g.reserved + g.fats * g.sectors_per_fat) * 512 + g.root_slots * 32;
    const qint64 cluster_bytes = g.cluster_sectors * 512;
    // Each picture is written 40 and 90 clusters into the data area plus 512 bytes, so it starts
    // one sector past a cluster boundary; this is the layout for which the analysis asks the
    // shifting question.
    fat_fixture::patch(built.path, data_start + 40 * cluster_bytes + 512, picture(1, QSize(300, 200)));
    fat_fixture::patch(built.path, data_start + 90 * cluster_bytes + 512, picture(2, QSize(300, 200)));
    return built.path;
}

} // namespace

class RecoveryThreadTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void cancel_during_the_scan();
    void stop_on_a_huge_disk_neither_waits_nor_fills_memory_data();
    void stop_on_a_huge_disk_neither_waits_nor_fills_memory();
    void cancel_during_the_size_question();
    void cancel_during_the_shifting_question();
    void a_recovery_after_a_cancel_works();
    void sizes_answer_with_cluster_size_zero_is_refused();
    void thumbnailing_stop_drops_the_queue();
    void queue_blocks_until_an_item_comes();

private:
    void open(const QString& image, bool auto_size);
    bool wait_for_end(QSignalSpy& ends);

    // Recreated by init() for every test and destroyed in cleanup(), so the lambdas a test
    // connects to it do not outlive that test.
    std::unique_ptr<LibTidewhistle> lib;
};

void RecoveryThreadTest::initTestCase()
{
    // Shortens the thread handshake delay for the whole run so the cancel tests do not wait on it;
    // cleanupTestCase sets it to 250 at the end.
    thread_timing::set_handshake_delay_for_tests(5);
}

void RecoveryThreadTest::cleanupTestCase()
{
    thread_timing::set_handshake_delay_for_tests(250);
}

void RecoveryThreadTest::init()
{
    lib = std::make_unique<LibTidewhistle>();
    set_quick_options();
}

void RecoveryThreadTest::cleanup()
{
    // The library object goes before the input is closed; then the fixture's shared globals return
    // to a closed input and zero sizes, so the next test starts from nothing left open.
    lib.reset();
    wio_close(input);
    input_size = 0;
    original_device_size = 0;
    reset_volume();
}

void RecoveryThreadTest::open(const QString& image, bool auto_size)
{
    // An input left open by an earlier call is closed before the new image is opened.
    wio_close(input);
    input = wio_open_file(QFile::encodeName(image).constData(), false);
    QVERIFY(input != -1);
    input_name = QFile::encodeName(image).toStdString();
    original_device_size = QFileInfo(image).size();
    // With auto_size false the input size stays 0, which is the case where the library asks the
    // interface for the sizes through validate_sizes.
    input_size = auto_size ? original_device_size : 0;
}

bool RecoveryThreadTest::wait_for_end(QSignalSpy& ends)
{
    // QSignalSpy::wait() only counts emissions made after it is called, so an end already recorded
    // is accepted first; otherwise it waits up to 60 s.
    return ends.count() > 0 || ends.wait(60000);
}

void RecoveryThreadTest::cancel_during_the_scan()
{
    test_support::CardImageBuilder card;
    card.set_size(16 << 20).set_fat(16).add_file("A.JPG", picture(3, QSize(300, 200)));
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    open(built.path, true);

    // The worker holds at the start of the scan until the stop is set.
    QSemaphore reached;
    // Direct connection: the lambda runs on the thread that emits information. Only a message
    // starting with "5." triggers the hold; reached tells the test the point was hit, and the loop
    // keeps the emitter inside the emit until recovery_stop is true or 1000 polls of 10 ms (10 s)
    // pass.
    connect(lib.get(), &LibTidewhistle::information, lib.get(), [&](const QString& text) {
        if (!text.startsWith(QLatin1String("5.")))
            return;
        reached.release();
        for (int i = 0; i < 1000 && !lib->recovery_stop.load(); ++i)
            QThread::msleep(10);
    }, Qt::DirectConnection);
    QSignalSpy ends(lib.get(), &LibTidewhistle::recovery_end);
    QSignalSpy cancelled_(lib.get(), &LibTidewhistle::recovery_cancelled);
    // The test thread then blocks on the semaphore, not on an event loop.
    recovery_thread->start_recovery();
    QVERIFY(reached.tryAcquire(1, 60000));
    // The cancel is made while the worker is held at the scan; the polling loop above lets it go
    // as soon as recovery_stop reads true.
    recovery_thread->terminate();
    QVERIFY(wait_for_end(ends));
    // A short pause lets a second recovery_end or recovery_cancelled arrive if one were emitted,
    // so the counts of exactly 1 mean one of each.
    QTest::qWait(20);
    QCOMPARE(ends.count(), 1);
    QCOMPARE(cancelled_.count(), 1);
    // The first argument of the single recovery_end is true after this cancel, and aborted() stays
    // false.
    QCOMPARE(ends.first().first().toBool(), true);
    QVERIFY(!recovery_thread->aborted());
}

namespace {

// Resident memory of the process: now, and the peak since the last reset.
long status_kb(const char* field)
{
    // Reads the kernel's per-process status file; without it, or without the field, -1 is returned
    // and the caller skips the test.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

bool reset_peak_memory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // On Linux, writing "5" to clear_refs resets the peak resident size (VmHWM) to the current
    // size; success needs both the open and a one-byte write.
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace

void RecoveryThreadTest::stop_on_a_huge_disk_neither_waits_nor_fills_memory_data()
{
    QTest::addColumn<qint64>("disk");
    // Sizes are in decimal bytes; a row whose sparse file the file system cannot hold is skipped.
    QTest::newRow("64 GB") << qint64(64000000000LL);
    QTest::newRow("2 TB") << qint64(2000000000000LL);
    QTest::newRow("16 TB") << qint64(16000000000000LL);
}

// A disk of several TB holding one small card: the analysis takes memory
// for what the card holds, and a stop returns at once while the worker is
// still busy; the recovery then ends as cancelled.
void RecoveryThreadTest::stop_on_a_huge_disk_neither_waits_nor_fills_memory()
{
    QFETCH(qint64, disk);
    test_support::CardImageBuilder card;
    card.set_size(16 << 20).set_fat(16).add_file("A.JPG", picture(3, QSize(300, 200)));
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    // Growing the image file makes the device 64 GB to 16 TB while only the 16 MiB card at its
    // start holds data.
    if (!QFile::resize(built.path, disk))
        QSKIP("The file system here holds no sparse file that large");
    open(built.path, true);
    // The peak is reset after the card is built and opened, so the later VmHWM reading covers the
    // recovery's start only.
    if (!reset_peak_memory() || status_kb("VmHWM:") < 0)
        QSKIP("The peak memory of a process cannot be measured here");
    // Current resident size in kB, the baseline for the peak growth.
    const long before = status_kb("VmRSS:");

    // The worker holds at the start of the scan, after the tables are made,
    // until the test lets it go.
    QSemaphore reached;
    QSemaphore go_on;
    connect(lib.get(), &LibTidewhistle::information, lib.get(), [&](const QString& text) {
        if (!text.startsWith(QLatin1String("5.")))
            return;
        reached.release();
        // Unlike the scan test, the hold waits on go_on for up to 60 s, so the emitting thread
        // stays inside the emit until the test releases it.
        go_on.tryAcquire(1, 60000);
    }, Qt::DirectConnection);
    QSignalSpy ends(lib.get(), &LibTidewhistle::recovery_end);
    recovery_thread->start_recovery();
    QVERIFY(reached.tryAcquire(1, 120000));
    // Peak growth in kB from the baseline to the held point, which comes after the tables are
    // made.
    const long peak = status_kb("VmHWM:") - before;

    // The stop is made while the worker is still held. Had stop_recovery waited for the worker, it
    // would block until go_on's 60 s timeout, and isRunning would then read false.
    lib->stop_recovery();
    const bool still_running = recovery_thread->isRunning();
    // The worker is released before the check, so a failing QVERIFY2 does not leave it blocked for
    // the rest of the timeout.
    go_on.release();
    QVERIFY2(still_running, "the stop waited for the worker");
    QVERIFY(wait_for_end(ends));
    QCOMPARE(ends.first().first().toBool(), true);
    lib->cancel_recovery_and_thumbnailing();
    QVERIFY(!recovery_thread->aborted());

    // A 16 MiB card's FAT, whatever the disk around it (in blocks of 64 KB).
    QVERIFY2(fat_held_bytes(0) <= 131072 && fat_held_bytes(1) <= 131072, qPrintable(QString::number(fat_held_bytes(0))));
    // Tables made for the disk's size would take hundreds of MB.
    QVERIFY2(peak < 64 * 1024, qPrintable(QStringLiteral("%1 kB more at the peak").arg(peak)));
}

void RecoveryThreadTest::cancel_during_the_size_question()
{
    test_support::CardImageBuilder card;
    card.set_size(4 << 20).set_fat(12).add_file("A.JPG", picture(4, QSize(300, 200)));
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    // Without the drive's size the interface is asked for it.
    open(built.path, false);
    // With input_size 0 the library asks for the sizes, and the lambda cancels at that question
    // instead of answering it.
    connect(lib.get(), &LibTidewhistle::validate_sizes, lib.get(), [] { recovery_thread->terminate(); });
    QSignalSpy ends(lib.get(), &LibTidewhistle::recovery_end);
    recovery_thread->start_recovery();
    QVERIFY(wait_for_end(ends));
    QTest::qWait(20);
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.first().first().toBool(), true);
    // After the end the worker must have finished, and the cancel must not be reported as an
    // abort.
    QVERIFY(!recovery_thread->isRunning());
    QVERIFY(!recovery_thread->aborted());
}

void RecoveryThreadTest::cancel_during_the_shifting_question()
{
    test_support::CardImageBuilder card;
    QString error;
    const QString image = shifted_card(card, &error);
    QVERIFY2(!image.isEmpty(), qPrintable(error));
    open(image, true);
    int asked = 0;
    // The shifted card makes the analysis emit enable_shifting; the handler counts the question
    // and cancels instead of answering.
    connect(lib.get(), &LibTidewhistle::enable_shifting, lib.get(), [&] {
        ++asked;
        recovery_thread->terminate();
    });
    QSignalSpy ends(lib.get(), &LibTidewhistle::recovery_end);
    recovery_thread->start_recovery();
    QVERIFY(wait_for_end(ends));
    QTest::qWait(20);
    QCOMPARE(asked, 1);
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.first().first().toBool(), true);
    // Cancelling at the question leaves shifting off, while the cluster size set before it stays
    // nonzero.
    QCOMPARE(shifting_enabled, 0);
    QVERIFY(cluster_size != 0);
}

void RecoveryThreadTest::a_recovery_after_a_cancel_works()
{
    test_support::CardImageBuilder card;
    QString error;
    const QString image = shifted_card(card, &error);
    QVERIFY2(!image.isEmpty(), qPrintable(error));
    open(image, true);
    // The first run cancels at the shifting question; the second run answers yes through
    // shifting_enabled, on the same library object and worker.
    bool cancel = true;
    connect(lib.get(), &LibTidewhistle::enable_shifting, lib.get(), [&] {
        if (cancel)
            recovery_thread->terminate();
        else
            lib->shifting_enabled(true);
    });
    QSignalSpy ends(lib.get(), &LibTidewhistle::recovery_end);
    recovery_thread->start_recovery();
    QVERIFY(wait_for_end(ends));
    QTest::qWait(20);
    QCOMPARE(ends.count(), 1);

    // The flag flips before the restart, so the second question gets an answer.
    cancel = false;
    recovery_thread->start_recovery();
    // ends already holds one emission, so wait_for_end would return at once; QTRY polls for the
    // second emission instead.
    QTRY_COMPARE_WITH_TIMEOUT(ends.count(), 2, 60000);
    QCOMPARE(ends.at(1).first().toBool(), false);
    QVERIFY(recovery_dir);
    // The completed run reports false, and its recovery directory holds the two pictures placed by
    // shifted_card.
    QCOMPARE(int(recovery_dir->child_count()), 2);
}

void RecoveryThreadTest::sizes_answer_with_cluster_size_zero_is_refused()
{
    test_support::CardImageBuilder card;
    card.set_size(4 << 20).set_fat(12).add_file("PHOTO.JPG", picture(5, QSize(300, 200)));
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    open(built.path, false);
    // The answer passes the offered type back with 4 and 0 around it; the run must refuse it,
    // ending with false, and cluster_size must still be at least 512 afterwards.
    connect(lib.get(), &LibTidewhistle::validate_sizes, lib.get(),
            [&](uint, uint type, uint) { lib->sizes_validated(4, type, 0); });
    QSignalSpy ends(lib.get(), &LibTidewhistle::recovery_end);
    recovery_thread->start_recovery();
    QVERIFY(wait_for_end(ends));
    QCOMPARE(ends.first().first().toBool(), false);
    QVERIFY(cluster_size >= 512);
}

void RecoveryThreadTest::thumbnailing_stop_drops_the_queue()
{
    ThumbnailingTask task;
    std::atomic<int> rendered{0};
    QSemaphore first_started;
    // Each render counts and sleeps 50 ms; the first one releases first_started, so the test knows
    // the task is busy.
    task.set_renderer([&](const dir_t&) {
        if (rendered++ == 0)
            first_started.release();
        QThread::msleep(50);
    });
    dir_t node;
    for (int i = 0; i < 10; ++i)
        task.enqueue(&node);
    // Ten items for the same node are queued; the wait ensures the stop comes while the first
    // render is in progress.
    QVERIFY(first_started.tryAcquire(1, 10000));
    // terminate() must return with the task stopped and the rest dropped: at most two of the ten
    // renders happen and nothing stays queued.
    task.terminate();
    QVERIFY(!task.isRunning());
    QVERIFY(rendered.load() <= 2);
    QCOMPARE(task.queued(), 0);

    // Queuing again starts the task again.
    const int before = rendered.load();
    // Enqueuing after terminate starts the task again; exactly one more render shows the dropped
    // items did not come back.
    task.enqueue(&node);
    QTRY_COMPARE_WITH_TIMEOUT(rendered.load(), before + 1, 10000);
    task.terminate();
}

void RecoveryThreadTest::queue_blocks_until_an_item_comes()
{
    MutexedQueue<int> queue;
    std::atomic<int> got{-1};
    std::atomic<bool> returned{false};
    // The consumer blocks in dequeue on an empty queue; a true result means value was filled.
    std::thread consumer([&] {
        int value = 0;
        if (queue.dequeue(value))
            got = value;
        returned = true;
    });
    // 50 ms without returning shows that dequeue waits rather than failing on an empty queue.
    QThread::msleep(50);
    QVERIFY(!returned.load());
    queue.enqueue(7);
    consumer.join();
    QCOMPARE(got.load(), 7);

    // A terminated queue lets a waiting consumer go without an item.
    std::thread waiter([&] {
        int value = 0;
        got = queue.dequeue(value) ? value : -2;
    });
    QThread::msleep(20);
    // terminate() wakes the blocked waiter, whose dequeue then returns false, giving -2.
    queue.terminate();
    waiter.join();
    QCOMPARE(got.load(), -2);
}

QTEST_GUILESS_MAIN(RecoveryThreadTest)
#include "test_recovery_thread.moc"
