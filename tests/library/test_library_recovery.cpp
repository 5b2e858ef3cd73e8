// The library end to end, as the interface drives it: recover a card image
// (live files, a deleted picture, a file larger than a copy block), copy the
// ticked files out through a tree walk, close the drive.

#include "card_faults.h"
#include "card_image_builder.h"
#include "partitioned_disk.h"
#include "test_support.h"

#include "engine/io/card_image.h"
#include "engine/io/device_cache.h"
#include "engine/fat/cluster_geometry.h"
#include "engine/io/device_io.h"
#include "engine/io/drive.h"
#include "engine/core/engine_utils.h"
#include "engine/io/raw_io.h"
#include "engine/core/shared_state.h"
#include "engine/fat/volume_state.h"
#include "library/copy_destinations.h"
#include "library/lib_tidewhistle.h"
#include "library/read_test_thread.h"
#include "library/recovery_thread.h"
#include "library/scalls.h"
#include "library/tw_file_engine.h"
#include "library/vdir.h"
#include "library/vfile.h"
#include "library/wakeable_thread.h"

#include <QDirIterator>
#include <QSet>
#include <QMutex>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include <QScopeGuard>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

namespace {

// Every read of the card by a worker, whatever its size, takes `delay_ms`
// while that is above 0, as on a failing card: the recovery of this card
// reads it sector by sector for a while before its first larger read.
struct SlowCard {
    QByteArray path;
    std::atomic<int> fd{-1};
    std::atomic<int> delay_ms{0};
    std::atomic<int> reads_begun{0};
    std::atomic<int> reads_returned{0};

    void install()
    {
        RawIoHooks hooks;
        hooks.open = [this](const char* name, int flags) -> int {
            const int opened = ::open(name, flags);
            if (path == name)
                fd = opened;
            else if (opened == fd)
                fd = -1;
            return opened;
        };
        hooks.pread = [this](int f, void* buf, size_t len, std::int64_t offset) -> ssize_t {
            // The interface thread reads the boot sector as it opens the card.
            if (f != fd || QThread::currentThread() == QCoreApplication::instance()->thread())
                return ::pread(f, buf, len, offset);
            ++reads_begun;
            if (const int delay = delay_ms.load(); delay > 0)
                QThread::msleep(static_cast<unsigned long>(delay));
            const ssize_t got = ::pread(f, buf, len, offset);
            ++reads_returned;
            return got;
        };
        set_raw_io_hooks(hooks);
    }
};

} // namespace

namespace {
// Once armed, holds every read of the card by a worker, on any descriptor
// opened on its path, until released (at most ten seconds, which releases
// them all): the workers are then exactly inside their reads.
struct HeldCard {
    QByteArray path;
    QMutex mutex;
    QSet<int> fds;
    std::atomic<bool> armed{false};
    std::atomic<bool> released{false};
    // Reads inside the hook now, returned, and begun after the release.
    std::atomic<int> held{0};
    std::atomic<int> returned{0};
    std::atomic<int> begun_after_release{0};

    void install()
    {
        RawIoHooks hooks;
        hooks.open = [this](const char* name, int flags) -> int {
            const int opened = ::open(name, flags);
            QMutexLocker lock(&mutex);
            if (path == name)
                fds.insert(opened);
            else
                fds.remove(opened);
            return opened;
        };
        hooks.pread = [this](int f, void* buf, size_t len, std::int64_t offset) -> ssize_t {
            bool card = false;
            {
                QMutexLocker lock(&mutex);
                card = fds.contains(f);
            }
            if (!card || !armed || QThread::currentThread() == QCoreApplication::instance()->thread())
                return ::pread(f, buf, len, offset);
            if (released) {
                ++begun_after_release;
            } else {
                ++held;
                for (int i = 0; i < 10000 && !released; ++i)
                    QThread::msleep(1);
                // Held too long (a wait for the read that should not be):
                // the card answers again, and the test tells it.
                released = true;
                --held;
            }
            const ssize_t got = ::pread(f, buf, len, offset);
            ++returned;
            return got;
        };
        set_raw_io_hooks(hooks);
    }
};
} // namespace

namespace {

// Reads of the `count` sectors of `path` from sector `first` on fail (those
// that reach them read up to them); false when the file cannot be told.
bool fail_sectors(const QString& path, std::int64_t first, int count)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    const ino_t inode = info.st_ino;
    RawIoHooks hooks;
    hooks.pread = [=](int fd, void* buf, size_t len, std::int64_t offset) -> ssize_t {
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && opened.st_ino == inode && offset / 512 < first + count &&
            (offset + static_cast<std::int64_t>(len) + 511) / 512 > first) {
            if (offset / 512 >= first) {
                errno = EIO;
                return -1;
            }
            len = static_cast<size_t>(first * 512 - offset);
        }
        return ::pread(fd, buf, len, offset);
    };
    set_raw_io_hooks(hooks);
    return true;
}

// A card partitioned on a computer into two volumes, FAT16 of 2 KB clusters
// labelled "MY CARD" and FAT32 of 512-byte clusters, that hold the same paths.
struct TwoVolumeDisk {
    const QStringList paths = {"DCIM/100TEST/IMG_0001.JPG", "DCIM/100TEST/IMG_0002.JPG", "NOTES.TXT"};
    test_support::CardImageBuilder first;
    test_support::CardImageBuilder second;
    QTemporaryDir work;
    QString path;

    bool build()
    {
        first.set_size(12 << 20).set_fat(16).set_sectors_per_cluster(4).set_label("MY CARD");
        second.set_size(34 << 20).set_fat(32).set_sectors_per_cluster(1);
        for (int i = 0; i < paths.size(); ++i) {
            if (paths[i].endsWith(QLatin1String(".JPG"))) {
                first.add_jpeg(paths[i], QSize(320, 240), i + 1);
                second.add_jpeg(paths[i], QSize(320, 240), i + 11);
            } else {
                first.add_file(paths[i], test_support::random_bytes(30000, i + 1));
                second.add_file(paths[i], test_support::random_bytes(30000, i + 11));
            }
        }
        path = work.filePath(QStringLiteral("two volumes.img"));
        const QString error = test_support::build_partitioned_disk(path, 48 << 20, {{2048, &first, 0x06}, {2048 + 24576, &second, 0x0C}});
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        return error.isEmpty();
    }
};

} // namespace

class LibraryRecoveryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void recover_and_copy_out_data();
    void recover_and_copy_out();
    void a_drive_that_does_not_open();
    void options_become_engine_settings();
    void close_drive_twice();
    void closing_during_a_slow_read_data();
    void closing_during_a_slow_read();
    void closing_while_two_workers_read();
    void the_end_lets_the_card_go_after_the_read_in_progress();
    void closing_from_a_question_data();
    void closing_from_a_question();
    void copy_destinations_are_known_by_device_and_inode_data();
    void copy_destinations_are_known_by_device_and_inode();
    void test_mode_on_a_device_keeps_its_logs_in_the_log_folder();
    void answers_without_a_question_change_nothing();
    void copied_files_are_judged_by_the_folder();
    void a_backup_recovers_the_same_files();
    void inputs_that_are_no_card_data();
    void inputs_that_are_no_card();
    void a_copy_with_unreadable_sectors_is_not_clean();
    void a_card_that_fails_every_read_data();
    void a_card_that_fails_every_read();
    void each_volume_of_a_card_is_copied_into_its_folder();
    void the_volumes_of_results_put_aside_come_back();
    void results_put_aside_come_back_whole_data();
    void results_put_aside_come_back_whole();
    void results_put_aside_go_with_another_drive();

private:
    bool recover_image(QFlags<LibTidewhistle::RecoveryOption> options, const QString& path = QString());
    // Copies the tree with its folders: each volume's files in its folder,
    // byte for byte.
    void verify_volume_copies(const TwoVolumeDisk& volumes);

    // Every file the recovery finds: the live ones and the deleted one.
    int found_count() const { return static_cast<int>(card_files.size() + deleted_files.size()); }

    test_support::CardImageBuilder card;
    QString image;
    QStringList card_files;
    QStringList deleted_files;
    LibTidewhistle* lib = nullptr;
    QList<int> questions;
};

void LibraryRecoveryTest::initTestCase()
{
    thread_timing::set_handshake_delay_for_tests(1);
    card_files = {"DCIM/100TEST/IMG_0001.JPG", "DCIM/100TEST/IMG_0002.JPG", "DCIM/Holiday pictures/Beach at noon.jpg",
                  "NOTES.TXT", "DCIM/100TEST/MVI_0005.DAT"};
    deleted_files = {"DCIM/100TEST/IMG_0004.JPG"};
    card.set_size(40 << 20).set_fat(16).set_label("MY CARD");
    // The deleted picture first, so it lies in one stretch as a camera
    // writes it; deleted last, so nothing is written over it.
    card.add_jpeg(deleted_files[0], QSize(480, 360), 4);
    card.add_jpeg(card_files[0], QSize(320, 240), 1);
    card.add_jpeg(card_files[1], QSize(640, 480), 2);
    card.add_jpeg(card_files[2], QSize(200, 150), 3);
    card.add_file(card_files[3], QByteArray("a note on the card\n"));
    // More than one copy block (8 MB): the copy streams it in pieces.
    card.add_file(card_files[4], test_support::random_bytes(9 * 1024 * 1024 + 1234, 12));
    card.delete_file(deleted_files[0]);
    const auto built = card.build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    image = built.path;
}

void LibraryRecoveryTest::cleanupTestCase()
{
    thread_timing::set_handshake_delay_for_tests(250);
}

void LibraryRecoveryTest::init()
{
    lib = new LibTidewhistle;
    questions.clear();
    QObject::connect(lib, &LibTidewhistle::error_handler, lib, [this](const QString&, int code, const QVariant&) {
        questions << code;
        lib->error_handled(code);
    });
}

void LibraryRecoveryTest::cleanup()
{
    delete lib;
}

bool LibraryRecoveryTest::recover_image(QFlags<LibTidewhistle::RecoveryOption> options, const QString& path)
{
    VDrive drive;
    if (!drive.load_from(path.isEmpty() ? image : path))
        return false;
    QSignalSpy ends(lib, &LibTidewhistle::recovery_end);
    if (!lib->recover(drive, options))
        return false;
    // The spy records at once; wait() would miss a signal that came already.
    QDeadlineTimer deadline(120000);
    while (ends.isEmpty() && !deadline.hasExpired())
        QTest::qWait(10);
    if (ends.isEmpty())
        return false;
    return !ends.first().first().toBool();
}

void LibraryRecoveryTest::verify_volume_copies(const TwoVolumeDisk& volumes)
{
    QTemporaryDir destination;
    QSignalSpy tree_ends(lib, &LibTidewhistle::tree_end);
    const SCalls<IDirFile> save{SCall<IDirFile>(&IDirFile::save, {destination.path(), true})};
    QVERIFY(lib->visit_tree(VDir(), save, LibTidewhistle::CheckedOnly));
    QTRY_VERIFY_WITH_TIMEOUT(!tree_ends.isEmpty(), 60000);
    QCOMPARE(tree_ends.first().first().toBool(), false);
    const std::pair<QString, const test_support::CardImageBuilder*> folders[] = {{"MY CARD", &volumes.first},
                                                                                 {"Volume 2", &volumes.second}};
    for (const QString& path : volumes.paths) {
        for (const auto& [folder, card] : folders) {
            QFile copy(destination.filePath(folder + QLatin1Char('/') + path));
            QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(copy.fileName()));
            QVERIFY2(copy.readAll() == card->contents(path), qPrintable(copy.fileName()));
        }
    }
}

void LibraryRecoveryTest::recover_and_copy_out_data()
{
    QTest::addColumn<bool>("create_folders");
    QTest::newRow("with folders") << true;
    QTest::newRow("into one folder") << false;
}

void LibraryRecoveryTest::recover_and_copy_out()
{
    QFETCH(bool, create_folders);
    QVERIFY(recover_image(LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    QVERIFY(lib->is_drive_open());
    QCOMPARE(lib->get_total_file_count(), found_count());

    QTemporaryDir destination;
    QSignalSpy tree_ends(lib, &LibTidewhistle::tree_end);
    QSignalSpy visited(lib, &LibTidewhistle::file_visited);
    const SCalls<IDirFile> save{SCall<IDirFile>(&IDirFile::save, {destination.path(), create_folders})};
    QVERIFY(lib->visit_tree(VDir(), save, LibTidewhistle::CheckedOnly));
    QTRY_VERIFY_WITH_TIMEOUT(!tree_ends.isEmpty(), 60000);
    QCOMPARE(tree_ends.first().first().toBool(), false);
    QCOMPARE(visited.size(), found_count());

    for (const QString& path : card_files) {
        const QString target = create_folders ? destination.filePath(path) : destination.filePath(QFileInfo(path).fileName());
        QFile copy(target);
        QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(target));
        QCOMPARE(copy.readAll(), card.contents(path));
    }
    // Nothing but the files (and with folders, their folders) was written;
    // the deleted picture is among them under its name, its first letter
    // guessed.
    QDirIterator all(destination.path(), QDir::Files, QDirIterator::Subdirectories);
    int written = 0;
    QStringList undeleted;
    while (all.hasNext()) {
        const QString path = all.next();
        ++written;
        for (const QString& deleted : deleted_files) {
            QFile copy(path);
            if (path.endsWith(QFileInfo(deleted).fileName().mid(1)) && copy.open(QIODevice::ReadOnly) &&
                copy.readAll() == card.contents(deleted))
                undeleted << deleted;
        }
    }
    QCOMPARE(written, found_count());
    QCOMPARE(undeleted, deleted_files);
    QVERIFY(questions.isEmpty());

    lib->close_drive();
    QVERIFY(!lib->is_drive_open());
    QCOMPARE(lib->get_total_file_count(), 0);
}

void LibraryRecoveryTest::results_put_aside_come_back_whole_data()
{
    QTest::addColumn<bool>("closed"); // the drive closed before they come back
    QTest::newRow("drive open") << false;
    QTest::newRow("drive closed") << true;
}

// "No" to "Are you satisfied?": the results are put aside (the drive closed
// as the page leaves), the recovery runs again without the FAT, and the
// first results come back whole: their counts, and every file copied out
// byte for byte under its name and folder.
void LibraryRecoveryTest::results_put_aside_come_back_whole()
{
    QFETCH(bool, closed);
    QVERIFY(recover_image(LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    QCOMPARE(lib->get_total_file_count(), found_count());
    QCOMPARE(lib->kept_file_count(), -1);
    lib->keep_results();
    QCOMPARE(lib->kept_file_count(), found_count());
    QCOMPARE(lib->get_total_file_count(), 0);
    lib->close_drive();
    QCOMPARE(lib->kept_file_count(), found_count());

    QVERIFY(recover_image(LibTidewhistle::AutoSize));
    const int rerun = lib->get_total_file_count();
    QVERIFY(rerun > 0 && rerun < found_count());
    if (closed)
        lib->close_drive();
    QVERIFY(lib->restore_kept_results());
    QVERIFY(lib->is_drive_open());
    QCOMPARE(lib->kept_file_count(), -1);
    QCOMPARE(lib->get_total_file_count(), found_count());
    QCOMPARE(lib->get_checked_file_count(), found_count());

    QTemporaryDir destination;
    QSignalSpy tree_ends(lib, &LibTidewhistle::tree_end);
    const SCalls<IDirFile> save{SCall<IDirFile>(&IDirFile::save, {destination.path(), true})};
    QVERIFY(lib->visit_tree(VDir(), save, LibTidewhistle::CheckedOnly));
    QTRY_VERIFY_WITH_TIMEOUT(!tree_ends.isEmpty(), 60000);
    for (const QString& path : card_files) {
        QFile copy(destination.filePath(path));
        QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(path));
        QCOMPARE(copy.readAll(), card.contents(path));
    }
    QVERIFY(!lib->restore_kept_results());
    lib->close_drive();
}

// Results put aside belong to their drive: a recovery of another forgets them.
void LibraryRecoveryTest::results_put_aside_go_with_another_drive()
{
    QVERIFY(recover_image(LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    lib->keep_results();
    QCOMPARE(lib->kept_file_count(), found_count());
    test_support::CardImageBuilder other;
    const auto built = other.set_size(8 << 20).set_fat(12).add_jpeg("IMG_0001.JPG", QSize(64, 48)).build();
    QVERIFY2(built.ok(), qPrintable(built.error));
    VDrive drive;
    QVERIFY(drive.load_from(built.path));
    QSignalSpy ends(lib, &LibTidewhistle::recovery_end);
    QVERIFY(lib->recover(drive, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    QCOMPARE(lib->kept_file_count(), -1);
    QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 60000);
    QVERIFY(!lib->restore_kept_results());
    lib->close_drive();
}

void LibraryRecoveryTest::a_drive_that_does_not_open()
{
    VDrive missing;
    missing.kind = VDrive::ImageDrive;
    missing.name = QDir::temp().filePath("no-such-card.img");
    QVERIFY(!lib->recover(missing, LibTidewhistle::AutoSize));
    QCOMPARE(questions, QList<int>{-5});
    QVERIFY(!lib->is_drive_open());
}

void LibraryRecoveryTest::options_become_engine_settings()
{
    // A card image is never cached; TestMode on an "intact" card ignores the FAT.
    const QString intact = QFileInfo(image).absolutePath() + "/intact-card.img";
    QFile::remove(intact);
    QVERIFY(QFile::copy(image, intact));
    VDrive drive;
    QVERIFY(drive.load_from(intact));
    QSignalSpy ends(lib, &LibTidewhistle::recovery_end);
    QVERIFY(lib->recover(drive, LibTidewhistle::CacheInput | LibTidewhistle::RecoverFat | LibTidewhistle::TestMode |
                                    LibTidewhistle::FastRead));
    QVERIFY(!cache_input);
    QVERIFY(ignore_fat);
    QVERIFY(fast_read);
    QVERIFY(test_mode.load());
    QCOMPARE(QString::fromStdString(test_prefix), drive.log_prefix());
    lib->cancel_recovery_and_thumbnailing();
    QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 30000);
    lib->close_drive();
    test_mode = false;
    fast_read = false;
}

void LibraryRecoveryTest::close_drive_twice()
{
    QVERIFY(recover_image(LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    lib->close_drive();
    lib->close_drive();
    QCOMPARE(input, -1);
    // A new recovery after the close works as the first.
    QVERIFY(recover_image(LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    QCOMPARE(lib->get_total_file_count(), found_count());
}

void LibraryRecoveryTest::closing_during_a_slow_read_data()
{
    QTest::addColumn<QString>("then"); // right after close_drive_later()
    QTest::newRow("nothing more") << "";
    QTest::newRow("a recovery") << "recover";
    QTest::newRow("a read test") << "readtest";
    QTest::newRow("a card backup") << "backup";
    QTest::newRow("a recovery stopped before it starts") << "recover stop";
    QTest::newRow("a read test cancelled before it starts") << "readtest cancel";
    QTest::newRow("close_drive()") << "close";
    QTest::newRow("the library's end") << "end";
}

// A recovery stopped by close_drive_later() while a read of the card takes
// seconds, as on a failing card: the call returns at once, and the stopped
// recovery reports nothing more (no end, no message, no progress) while the
// drive closes once the read has returned. A task started meanwhile returns
// at once, waits for that close and then runs whole on the same card; one
// stopped before it starts ends at once as cancelled. close_drive() and the
// library's end wait for the read.
void LibraryRecoveryTest::closing_during_a_slow_read()
{
    QFETCH(QString, then);
    constexpr int read_ms = 1500;
    SlowCard faults;
    faults.path = QFile::encodeName(image);
    faults.delay_ms = read_ms;
    faults.install();
    const auto unhook = qScopeGuard([] { set_raw_io_hooks(RawIoHooks()); });
    VDrive drive;
    QVERIFY(drive.load_from(image));
    QSignalSpy recovery_ends(lib, &LibTidewhistle::recovery_end);
    QSignalSpy drive_ends(lib, &LibTidewhistle::drive_end);
    QSignalSpy messages(lib, &LibTidewhistle::information);
    QSignalSpy progress(lib, &LibTidewhistle::progress);
    const auto options = LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat;
    QVERIFY(lib->recover(drive, options));
    QTRY_VERIFY(faults.reads_begun.load() > 0);

    QElapsedTimer clock;
    clock.start();
    lib->close_drive_later();
    const int reports_at_close = int(messages.count() + progress.count());
    QCOMPARE(faults.reads_returned.load(), 0);
    QVERIFY(!lib->is_drive_open());
    QCOMPARE(lib->get_total_file_count(), 0);
    faults.delay_ms = 0; // the next reads; the one under way keeps its time

    const QString backup = QDir::temp().filePath(QStringLiteral("closing-backup-%1.cib").arg(::getpid()));
    const auto remove_backup = qScopeGuard([backup] { QFile::remove(backup); });
    const QString task = then.section(QLatin1Char(' '), 0, 0);
    bool started = true;
    const bool started_a_task = task == "recover" || task == "readtest" || task == "backup";
    if (task == "recover")
        started = lib->recover(drive, options);
    else if (task == "readtest")
        started = lib->readtest_drive(drive);
    else if (task == "backup")
        started = lib->save_drive(backup, drive, 0, -1);
    QVERIFY(started);
    QCOMPARE(lib->is_start_waiting(), started_a_task);
    if (then == "recover stop")
        lib->stop_recovery();
    else if (then == "readtest cancel")
        lib->cancel_drive();
    // None of these waited for the read.
    QVERIFY2(clock.elapsed() < read_ms / 2, qPrintable(QString::number(clock.elapsed())));
    if (then == "close") {
        lib->close_drive();
        QVERIFY(faults.reads_returned.load() > 0);
        QCOMPARE(input, -1);
        QTest::qWait(50);
        QCOMPARE(recovery_ends.count(), 0);
        return;
    }
    if (then == "end") {
        delete lib;
        lib = nullptr;
        QVERIFY(faults.reads_returned.load() > 0);
        QCOMPARE(input, -1);
        return;
    }
    if (then.endsWith(QLatin1String("stop")) || then.endsWith(QLatin1String("cancel"))) {
        // Its end, cancelled, at once; it never starts.
        QCOMPARE(recovery_ends.count() + drive_ends.count(), 1);
        QCOMPARE((recovery_ends.isEmpty() ? drive_ends : recovery_ends).first().first().toBool(), true);
        QVERIFY(!lib->is_start_waiting());
    }

    // The card closes once the read has returned (the new recovery opens it again).
    if (then != "recover") {
        QTRY_COMPARE_WITH_TIMEOUT(input, -1, 10000);
        QVERIFY(faults.reads_returned.load() > 0);
    }
    if (then == "recover") {
        QTRY_COMPARE_WITH_TIMEOUT(recovery_ends.count(), 1, 60000);
        QCOMPARE(recovery_ends.first().first().toBool(), false);
        QVERIFY(faults.reads_returned.load() > 0);
        QCOMPARE(lib->get_total_file_count(), found_count());
        lib->close_drive();
    } else if (task == "readtest" || task == "backup") {
        if (then == task) {
            QTRY_COMPARE_WITH_TIMEOUT(drive_ends.count(), 1, 60000);
            QCOMPARE(drive_ends.first().first().toBool(), false);
            QCOMPARE(lib->get_read_errors(), 0);
        }
        QTest::qWait(50);
        QCOMPARE(recovery_ends.count(), 0);
        if (task == "backup") {
            // The whole card between the image's header and trailer.
            QFile card(image);
            QFile copy(backup);
            QVERIFY(card.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
            const QByteArray copied = copy.readAll();
            QCOMPARE(copied.size(), CIB_HEADER_SIZE + card.size() + CIB_TRAILER_SIZE);
            QVERIFY(copied.mid(CIB_HEADER_SIZE, card.size()) == card.readAll());
        }
    } else {
        QTest::qWait(50);
        QCOMPARE(recovery_ends.count() + drive_ends.count(), then.isEmpty() ? 0 : 1);
        // The stopped recovery said nothing more; only the wait was told.
        QCOMPARE(int(messages.count() + progress.count()), reports_at_close + (then.isEmpty() ? 0 : 1));
    }
}

// A recovery and a read test both inside a read of the card:
// close_drive_later() returns before either read has returned, and the card
// is closed once both have.
void LibraryRecoveryTest::closing_while_two_workers_read()
{
    HeldCard card;
    card.path = QFile::encodeName(image);
    card.install();
    const auto unhook = qScopeGuard([&card] {
        card.released = true;
        set_raw_io_hooks(RawIoHooks());
    });
    VDrive drive;
    QVERIFY(drive.load_from(image));
    card.armed = true;
    QVERIFY(lib->recover(drive, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    QVERIFY(lib->readtest_drive(drive));
    QTRY_COMPARE_WITH_TIMEOUT(card.held.load(), 2, 5000);

    lib->close_drive_later();
    QCOMPARE(card.returned.load(), 0);
    QVERIFY(!lib->is_drive_open());
    card.released = true;
    QTRY_COMPARE_WITH_TIMEOUT(input, -1, 10000);
    QVERIFY(card.returned.load() >= 2);
    QVERIFY(!recovery_thread->isRunning());
    QVERIFY(!readtest_thread->isRunning());
}

// The program ends (Quit) while a recovery and a read test read the card:
// the library's end lets the card go once the reads in progress return; no
// read queued behind them reaches the card.
void LibraryRecoveryTest::the_end_lets_the_card_go_after_the_read_in_progress()
{
    HeldCard card;
    card.path = QFile::encodeName(image);
    card.install();
    const auto unhook = qScopeGuard([&card] {
        card.released = true;
        set_raw_io_hooks(RawIoHooks());
    });
    VDrive drive;
    QVERIFY(drive.load_from(image));
    card.armed = true;
    QVERIFY(lib->recover(drive, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    QVERIFY(lib->readtest_drive(drive));
    QTRY_COMPARE_WITH_TIMEOUT(card.held.load(), 2, 5000);
    // The reads return once the end is under way.
    std::thread releaser([&card] {
        for (int i = 0; i < 10000 && !wio_reads_abandoned(); ++i)
            QThread::msleep(1);
        QThread::msleep(20);
        card.released = true;
    });
    delete lib;
    lib = nullptr;
    releaser.join();
    QVERIFY(card.returned.load() >= 2);
    QCOMPARE(card.begun_after_release.load(), 0);
    QCOMPARE(input, -1);
    QVERIFY(!wio_reads_abandoned());
}

void LibraryRecoveryTest::closing_from_a_question_data()
{
    QTest::addColumn<bool>("sizes"); // else a read error
    QTest::newRow("the sizes question") << true;
    QTest::newRow("a read error") << false;
}

// The interface leaves while the recovery waits for its answer: the
// question is answered as a stop, the recovery ends without a word, and the
// drive closes.
void LibraryRecoveryTest::closing_from_a_question()
{
    QFETCH(bool, sizes);
    test_support::CardFaults faults;
    faults.path = QFile::encodeName(image);
    if (!sizes)
        faults.bad_sectors = {0};
    faults.install();
    const auto unhook = qScopeGuard([] { set_raw_io_hooks(RawIoHooks()); });
    VDrive drive;
    QVERIFY(drive.load_from(image));
    int asked = 0;
    const auto leave = [&] {
        ++asked;
        lib->close_drive_later();
    };
    if (sizes) {
        connect(lib, &LibTidewhistle::validate_sizes, lib, leave);
    } else {
        disconnect(lib, &LibTidewhistle::error_handler, lib, nullptr);
        connect(lib, &LibTidewhistle::error_handler, lib, leave);
    }
    QSignalSpy ends(lib, &LibTidewhistle::recovery_end);
    const auto options = sizes ? LibTidewhistle::RecoverFat | LibTidewhistle::ValidateSizes
                               : LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat;
    QVERIFY(lib->recover(drive, options));
    QTRY_COMPARE_WITH_TIMEOUT(asked, 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(input, -1, 30000);
    QTest::qWait(50);
    QCOMPARE(asked, 1);
    QCOMPARE(ends.count(), 0);
    QVERIFY(!recovery_thread->isRunning());
    QVERIFY(!recovery_thread->aborted());
}

void LibraryRecoveryTest::copy_destinations_are_known_by_device_and_inode_data()
{
    QTest::addColumn<QString>("asked");  // the folder asked about, from the one copied into
    QTest::addColumn<QString>("after");  // "" or what happens between the copy and the question
    QTest::addColumn<bool>("holds");
    QTest::newRow("the folder") << "copy" << "" << true;
    QTest::newRow("a link to it") << "link" << "" << true;
    QTest::newRow("a path through its parent") << "copy/../copy/." << "" << true;
    QTest::newRow("another folder") << "other" << "" << false;
    QTest::newRow("a folder not made") << "missing" << "" << false;
    QTest::newRow("a file") << "file" << "" << false;
    QTest::newRow("the folder, the drive closed") << "copy" << "close" << false;
    QTest::newRow("the folder, recovered again") << "copy" << "recover" << false;
}

// The folders a recovery's files were copied into are known by what they
// are, whatever name leads there, and forgotten with the recovered tree; the
// hidden pictures' count goes with it.
void LibraryRecoveryTest::copy_destinations_are_known_by_device_and_inode()
{
    QFETCH(QString, asked);
    QFETCH(QString, after);
    QFETCH(bool, holds);
    QTemporaryDir root;
    const QString copy = root.filePath(QStringLiteral("copy"));
    QVERIFY(QDir().mkpath(copy));
    QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("other"))));
    QVERIFY(QFile::link(copy, root.filePath(QStringLiteral("link"))));
    QFile file(root.filePath(QStringLiteral("file")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(recover_image(LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    lib->remember_copy_destination(copy);
    hidden_file_count = 3;
    if (after == QLatin1String("close")) {
        lib->close_drive();
        QCOMPARE(lib->get_hidden_file_count(), 0);
    } else if (after == QLatin1String("recover")) {
        QVERIFY(recover_image(LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
        QCOMPARE(lib->get_hidden_file_count(), 0);
    }
    QCOMPARE(lib->holds_copy(root.filePath(asked)), holds);
    lib->close_drive();
    QVERIFY(!lib->holds_copy(copy));
}

void LibraryRecoveryTest::answers_without_a_question_change_nothing()
{
    input_size = 123456789;
    cluster_size = 2048;
    forced_fattype = FAT_AUTO;
    lib->sizes_validated(0, FAT12, 512);
    lib->shifting_enabled(true);
    QCOMPARE(input_size, std::int64_t(123456789));
    QCOMPARE(cluster_size, 2048u);
    QCOMPARE(forced_fattype, int(FAT_AUTO));
    input_size = 0;
    cluster_size = 0;
}

// What a folder holds of a recovery's copy is what is still there: a copy
// the user deleted is no longer held; a file copied again is held while
// either copy stays; any name that leads to the folder finds them.
void LibraryRecoveryTest::copied_files_are_judged_by_the_folder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("copy"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/DCIM")));
    const auto make = [&folder](const QString& name) {
        QFile file(folder + QLatin1Char('/') + name);
        return file.open(QIODevice::WriteOnly);
    };
    QVERIFY(make(QStringLiteral("A.JPG")));
    QVERIFY(make(QStringLiteral("DCIM/B.JPG")));
    CopyDestinations destinations;
    destinations.note_copied(QStringLiteral("tidewhistle:/A.JPG"), folder + QStringLiteral("/A.JPG"), 0);
    destinations.note_copied(QStringLiteral("tidewhistle:/DCIM/B.JPG"), folder + QStringLiteral("/DCIM/B.JPG"), 2);
    destinations.remember(folder);
    CopiedFiles held = destinations.files_in(folder);
    QCOMPARE(held.size(), 2);
    QCOMPARE(held.value(QStringLiteral("tidewhistle:/DCIM/B.JPG")), qint64(2));

    QVERIFY(QFile::remove(folder + QStringLiteral("/A.JPG")));
    held = destinations.files_in(folder);
    QCOMPARE(held.keys(), QStringList{QStringLiteral("tidewhistle:/DCIM/B.JPG")});
    // A folder in the copy's place is no copy.
    QVERIFY(QDir().mkdir(folder + QStringLiteral("/A.JPG")));
    QCOMPARE(destinations.files_in(folder).size(), 1);

    // Through a link to the folder.
    const QString link = dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(folder, link));
    QCOMPARE(destinations.files_in(link).keys(), QStringList{QStringLiteral("tidewhistle:/DCIM/B.JPG")});

    // Copied again beside the first, whole this time: held while either stays.
    QVERIFY(make(QStringLiteral("DCIM/B (1).JPG")));
    destinations.note_copied(QStringLiteral("tidewhistle:/DCIM/B.JPG"), link + QStringLiteral("/DCIM/B (1).JPG"), 0);
    destinations.remember(link);
    QVERIFY(QFile::remove(folder + QStringLiteral("/DCIM/B.JPG")));
    held = destinations.files_in(folder);
    QCOMPARE(held.size(), 1);
    QCOMPARE(held.value(QStringLiteral("tidewhistle:/DCIM/B.JPG"), -1), qint64(0));
    QVERIFY(QFile::remove(folder + QStringLiteral("/DCIM/B (1).JPG")));
    QVERIFY(destinations.files_in(folder).isEmpty());
    QVERIFY(destinations.holds(folder));
}

void LibraryRecoveryTest::a_backup_recovers_the_same_files()
{
    VDrive source;
    QVERIFY(source.load_from(image));
    QTemporaryDir folder;
    const QString backup = folder.filePath("card.cib");
    QSignalSpy drive_ends(lib, &LibTidewhistle::drive_end);
    QVERIFY(lib->save_drive(backup, source, 0, -1));
    QTRY_VERIFY_WITH_TIMEOUT(!drive_ends.isEmpty(), 60000);
    QCOMPARE(drive_ends.first().first().toBool(), false);

    const QString original = image;
    image = backup;
    const bool recovered = recover_image(LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat);
    image = original;
    QVERIFY(recovered);
    QCOMPARE(lib->get_total_file_count(), found_count());
    lib->close_drive();
}

void LibraryRecoveryTest::test_mode_on_a_device_keeps_its_logs_in_the_log_folder()
{
    // A device (the image stands in for it) has no folder of its own for
    // the test logs: they go with the other logs, nothing ends the program.
    const QString card_path = image;
    RawIoHooks hooks;
    hooks.open = [card_path](const char* path, int flags) {
        const QByteArray wanted = QByteArray(path) == "/dev/sdtw9" ? QFile::encodeName(card_path) : QByteArray(path);
        return ::open(wanted.constData(), flags);
    };
    set_raw_io_hooks(hooks);
    VDrive device;
    device.kind = VDrive::LogicalDrive;
    device.name = "sdtw9";
    device.size = QFileInfo(image).size();
    QSignalSpy ends(lib, &LibTidewhistle::recovery_end);
    const bool started = lib->recover(device, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat | LibTidewhistle::TestMode);
    set_raw_io_hooks(RawIoHooks());
    QVERIFY(started);
    QCOMPARE(QString::fromStdString(test_prefix), debug_path_base());
    QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 60000);
    lib->close_drive();
    test_mode = false;
}

void LibraryRecoveryTest::inputs_that_are_no_card_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("backup");
    QTest::addColumn<int>("error");
    for (const bool backup : {false, true}) {
        QTest::addRow("folder, %s", backup ? "backup" : "recovery") << "folder" << backup << EISDIR;
        QTest::addRow("FIFO, %s", backup ? "backup" : "recovery") << "fifo" << backup << ENOTBLK;
    }
}

// A folder (which measures as 2^63 - 1 bytes) or a FIFO (whose open waits
// for a writer) given as the card is refused at once with a clear message.
void LibraryRecoveryTest::inputs_that_are_no_card()
{
    QFETCH(QString, kind);
    QFETCH(bool, backup);
    QFETCH(int, error);
    QTemporaryDir folder;
    QString path = folder.filePath("input");
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    VDrive drive;
    drive.kind = VDrive::ImageDrive;
    drive.name = path;
    QStringList messages;
    QObject::connect(lib, &LibTidewhistle::error_handler, lib,
                     [&messages](const QString& message, int, const QVariant&) { messages << message; });
    if (backup)
        QVERIFY(!lib->save_drive(folder.filePath("backup.cib"), drive, 0, -1));
    else
        QVERIFY(!lib->recover(drive, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    QCOMPARE(questions, QList<int>{-5});
    QCOMPARE(messages, QStringList{tstring_to_qstring(get_error_desc(error))});
    QVERIFY(!lib->is_drive_open());
    QCOMPARE(input, -1);
}

// A file part of which can no longer be read is still copied with every
// readable byte, but the save says how many sectors came as zeros.
void LibraryRecoveryTest::a_copy_with_unreadable_sectors_is_not_clean()
{
    QVERIFY(recover_image(LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    const QString wanted = QFileInfo(card_files[4]).fileName();
    std::vector<const dir_t*> pending{&root};
    const dir_t* node = nullptr;
    while (!pending.empty() && !node) {
        const dir_t* folder = pending.back();
        pending.pop_back();
        for (const dir_t* kid : folder->children()) {
            if (QString::fromStdString(kid->lfn()) == wanted)
                node = kid;
            pending.push_back(kid);
        }
    }
    QVERIFY(node);
    const std::int64_t first = calc_cluster_pos(node->fat()) / 512 + 5000;
    const int run = 40;
    QVERIFY(fail_sectors(image, first, run));
    const auto restore = qScopeGuard([] { set_raw_io_hooks(RawIoHooks()); });
    QStringList messages;
    QList<QVariant> data;
    QObject::connect(lib, &LibTidewhistle::error_handler, lib,
                     [&messages, &data](const QString& message, int code, const QVariant& arg) {
                         if (code == -14) {
                             messages << message;
                             data << arg;
                         }
                     });
    QTemporaryDir destination;
    QSignalSpy tree_ends(lib, &LibTidewhistle::tree_end);
    QSignalSpy visited(lib, &LibTidewhistle::file_visited);
    const SCalls<IDirFile> save{SCall<IDirFile>(&IDirFile::save, {destination.path(), false})};
    QVERIFY(lib->visit_tree(VDir(), save, LibTidewhistle::CheckedOnly));
    QTRY_VERIFY_WITH_TIMEOUT(!tree_ends.isEmpty(), 60000);
    QCOMPARE(messages, QStringList{QStringLiteral("%1 unreadable sector(s) copied as zeros").arg(run)});
    // The file was written: its report says so, and it is counted apart
    // from the files that could not be written.
    QCOMPARE(data.size(), 1);
    QVERIFY(data.first().canConvert<CopiedWithZeros>());
    QCOMPARE(data.first().value<CopiedWithZeros>().name, wanted);
    QCOMPARE(data.first().value<CopiedWithZeros>().sectors, qint64(run));
    QCOMPARE(lib->zeroed_files.load(), 1);
    QCOMPARE(lib->zeroed_sectors.load(), qint64(run));
    QCOMPARE(lib->failed_saves.load(), 0);
    QCOMPARE(lib->saved_files.load(), int(visited.size()));
    QFile copy(destination.filePath(wanted));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QByteArray expected = card.contents(card_files[4]);
    const std::int64_t at = (first * 512) - calc_cluster_pos(node->fat());
    expected.replace(at, run * 512, QByteArray(run * 512, '\0'));
    QVERIFY(copy.readAll() == expected);
    lib->close_drive();
}

void LibraryRecoveryTest::a_card_that_fails_every_read_data()
{
    QTest::addColumn<bool>("backup");
    QTest::newRow("recovery") << false;
    QTest::newRow("backup") << true;
}

// A card that fails every read still ends (each sector tried once, the
// unreadable ones kept as one range), in little memory.
void LibraryRecoveryTest::a_card_that_fails_every_read()
{
    QFETCH(bool, backup);
    QTemporaryDir folder;
    const QString dead = folder.filePath("dead.img");
    {
        QFile file(dead);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(16 << 20));
    }
    struct stat info {};
    QCOMPARE(::stat(QFile::encodeName(dead).constData(), &info), 0);
    const ino_t inode = info.st_ino;
    RawIoHooks hooks;
    hooks.pread = [inode](int fd, void* buf, size_t len, std::int64_t offset) -> ssize_t {
        struct stat opened {};
        if (::fstat(fd, &opened) == 0 && opened.st_ino == inode) {
            errno = EIO;
            return -1;
        }
        return ::pread(fd, buf, len, offset);
    };
    set_raw_io_hooks(hooks);
    const auto restore = qScopeGuard([] { set_raw_io_hooks(RawIoHooks()); });
    VDrive drive;
    QVERIFY(drive.load_from(dead));
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    if (backup) {
        QSignalSpy ends(lib, &LibTidewhistle::drive_end);
        QVERIFY(lib->save_drive(folder.filePath("backup.cib"), drive, 0, -1));
        QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 120000);
        QFile copy(folder.filePath("backup.cib"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        cib_t header;
        QCOMPARE(copy.read(reinterpret_cast<char*>(&header), sizeof header), qint64(sizeof header));
        QCOMPARE(int(header.read_errors), (16 << 20) / 512);
    } else {
        QSignalSpy ends(lib, &LibTidewhistle::recovery_end);
        QVERIFY(lib->recover(drive, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat | LibTidewhistle::FastRead));
        QTRY_VERIFY_WITH_TIMEOUT(!ends.isEmpty(), 120000);
        // Every sector of the card was tried and is kept in one range (the
        // analysed size may round up past the card's end, which reads as zeros).
        QCOMPARE(wio_unreadable_sector_count(), qlonglong((16 << 20) / 512));
        QCOMPARE(read_error_sectors.range_count(), size_t(1));
    }
    QVERIFY(!questions.isEmpty());
    QCOMPARE(questions.first(), -1);
    // The peak the run itself added (an address sanitizer's quarantine of
    // freed blocks counts here too).
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    QVERIFY2(after.ru_maxrss - before.ru_maxrss < 200 * 1024, qPrintable(QString::number(after.ru_maxrss - before.ru_maxrss)));
    lib->close_drive();
}

// A card partitioned on a computer into two volumes that hold the same
// paths: the recovered tree has a folder per volume, named by its label or
// number, and a copy with its folders keeps the volumes apart, each file
// with its own bytes (thumbnails being made while the second volume is
// analysed read the first volume's files from where they lie), and the
// sectors of the first volume that fail are counted as on any card.
void LibraryRecoveryTest::each_volume_of_a_card_is_copied_into_its_folder()
{
    TwoVolumeDisk volumes;
    QVERIFY(volumes.build());
    const QString& disk = volumes.path;
    const test_support::CardImageBuilder& first = volumes.first;

    QVERIFY(recover_image(LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat | LibTidewhistle::RenderThumbnails, disk));
    QCOMPARE(tw_entry_names(tree_root()), QStringList({"MY CARD", "Volume 2"}));
    QCOMPARE(lib->get_total_file_count(), 2 * int(volumes.paths.size()));
    verify_volume_copies(volumes);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(questions.isEmpty());

    // Ten sectors of the first volume's NOTES.TXT fail: its copy holds every
    // readable byte and says how many came as zeros, the read error asked
    // about as on a card of one volume.
    const QByteArray notes = first.contents(QStringLiteral("NOTES.TXT"));
    const qint64 at = test_support::read_all(disk).indexOf(notes);
    QVERIFY(at > 0 && at % 512 == 0);
    const std::int64_t bad = at / 512 + 20;
    const int run = 10;
    QVERIFY(fail_sectors(disk, bad, run));
    const auto restore = qScopeGuard([] { set_raw_io_hooks(RawIoHooks()); });
    questions.clear();
    QTemporaryDir again;
    QSignalSpy again_ends(lib, &LibTidewhistle::tree_end);
    const SCalls<IDirFile> save_again{SCall<IDirFile>(&IDirFile::save, {again.path(), true})};
    QVERIFY(lib->visit_tree(VDir(), save_again, LibTidewhistle::CheckedOnly));
    QTRY_VERIFY_WITH_TIMEOUT(!again_ends.isEmpty(), 60000);
    QCOMPARE(questions, (QList<int>{-1, -14}));
    QCOMPARE(lib->zeroed_sectors.load(), qint64(run));
    QFile copy(again.filePath(QStringLiteral("MY CARD/NOTES.TXT")));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QByteArray expected = notes;
    expected.replace(20 * 512, run * 512, QByteArray(run * 512, '\0'));
    QVERIFY(copy.readAll() == expected);
    lib->close_drive();
}

// "No" to "Are you satisfied?" on a card of two volumes: the first results
// come back with each volume's files readable, the first volume's from where
// its chains lay although the rerun held no volume.
void LibraryRecoveryTest::the_volumes_of_results_put_aside_come_back()
{
    TwoVolumeDisk volumes;
    QVERIFY(volumes.build());
    QVERIFY(recover_image(LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat, volumes.path));
    const int first_count = lib->get_total_file_count();
    QCOMPARE(first_count, 2 * int(volumes.paths.size()));
    lib->keep_results();
    lib->close_drive();
    QVERIFY(recover_image(LibTidewhistle::AutoSize, volumes.path));
    QVERIFY(lib->restore_kept_results());
    QCOMPARE(lib->get_total_file_count(), first_count);
    QCOMPARE(tw_entry_names(tree_root()), QStringList({"MY CARD", "Volume 2"}));
    verify_volume_copies(volumes);
    lib->close_drive();
}

QTEST_GUILESS_MAIN(LibraryRecoveryTest)
#include "test_library_recovery.moc"
