// Drive visits on image files standing in for cards: the walk, the erase, the
// read and read/write tests, cancelling, injected failures, and the backup.

#include "engine/io/card_image.h"
#include "engine/io/device_io.h"
#include "engine/io/drive.h"
#include "engine/core/engine_utils.h"
#include "engine/io/raw_io.h"
#include "library/erase_thread.h"
#include "library/image_thread.h"
#include "library/lib_tidewhistle.h"
#include "library/read_test_thread.h"
#include "library/read_write_test_thread.h"
#include "engine/fat/volume_state.h"

#include <QCryptographicHash>
#include <QScopeGuard>
#include <QTranslator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Records the chunks it is given; reads and writes nothing.
class RecordingVisit : public DriveVisitingThread {
public:
    // One pair per visiting call: the chunk's offset and its size, in call order.
    QList<QPair<qint64, qint64>> chunks;

protected:
    // Returns true for every chunk and touches no data, so the walk's chunking and progress can be
    // checked alone.
    bool visiting(qint64 offset, unsigned long size) override
    {
        chunks << qMakePair(offset, qint64(size));
        return true;
    }
};

// Byte i is (i*7 + i/512) & 0xFF, so sectors differ: byte 1 is 7, byte 512 is 1 since 512*7 is a
// multiple of 256. A file of it is far from all zeros, so a chunk an erase or test skips shows.
QByteArray pattern_bytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 512) & 0xFF);
    return bytes;
}

// Returns path when every byte was written and an empty string otherwise.
QString write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

// An empty array for a file that cannot be opened, so a missing file compares unequal to any
// non-empty expectation.
QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every read takes `ms` milliseconds, so a walk is still going when a test
// acts on it.
void slow_reads(unsigned long ms)
{
    // Only pread is hooked, and it still returns the real read's result, so data is unchanged;
    // cleanup drops the hook by setting a fresh RawIoHooks.
    RawIoHooks hooks;
    hooks.pread = [ms](int fd, void* buf, size_t len, std::int64_t offset) -> ssize_t {
        QThread::msleep(ms);
        return ::pread(fd, buf, len, offset);
    };
    set_raw_io_hooks(hooks);
}

// The load_from result is dropped; the test that needs a drive that fails to open builds its
// VDrive by hand.
VDrive image_drive(const QString& path)
{
    VDrive drive;
    drive.load_from(path);
    return drive;
}

// One error_handler call: its code, argument and message text.
struct Question {
    int code;
    QVariant arg;
    QString message;
};

} // namespace

// init makes a new LibTidewhistle for each row and connects it to the three lists; cleanup deletes
// it, so counts and answers never carry over.
class DriveVisitsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void walks_in_chunks_data();
    void walks_in_chunks();
    void a_drive_that_does_not_open();
    void erase_leaves_zeros();
    void read_write_test_leaves_zeros();
    void failed_writes_are_reported_and_the_walk_goes_on();
    void unreadable_sectors_are_reported();
    void read_back_mismatch_is_reported();
    void cancel_ends_without_100();
    void backup_data();
    void backup();
    void backward_backup_equals_forward();
    void backup_log_names_the_last_chunk();
    void unwritable_destination_fails();
    void backup_into_a_full_file_system_data();
    void backup_into_a_full_file_system();
    void destination_may_not_be_the_source();
    void cancelled_backup_is_recognisably_incomplete();
    void backup_loads_back_as_a_drive();
    void library_operations_data();
    void library_operations();
    void one_visit_at_a_time();
    void cancel_while_a_question_waits();
    void library_goes_with_a_visit_running();
    void cluster_size_validity_data();
    void cluster_size_validity();

private:
    // Runs the visit to its end, answering every question with 0.
    bool run_visit(DriveVisitingThread& thread, const VDrive& drive, bool write, qint64 start, qint64 end);

    // questions collects each error_handler call, progress each percentage, ends the flag of each
    // drive_end.
    LibTidewhistle* lib = nullptr;
    QTemporaryDir dir;
    QList<Question> questions;
    QList<int> progress;
    QList<bool> ends;
};

void DriveVisitsTest::initTestCase()
{
    // Set to 1 for the whole run, and back to 250 once the last test is done.
    thread_timing::set_handshake_delay_for_tests(1);
}

void DriveVisitsTest::cleanupTestCase()
{
    thread_timing::set_handshake_delay_for_tests(250);
}

void DriveVisitsTest::init()
{
    lib = new LibTidewhistle;
    questions.clear();
    progress.clear();
    ends.clear();
    // Every question is recorded and answered at once with 0, so a visit never waits on the
    // interface; cancel_while_a_question_waits disconnects this to leave a question open. With lib
    // as context, deleting lib drops all three connections.
    QObject::connect(lib, &LibTidewhistle::error_handler, lib, [this](const QString& m, int code, const QVariant& arg) {
        questions << Question{code, arg, m};
        lib->error_handled(0);
    });
    QObject::connect(lib, &LibTidewhistle::progress, lib, [this](int n) { progress << n; });
    QObject::connect(lib, &LibTidewhistle::drive_end, lib, [this](bool c) { ends << c; });
}

void DriveVisitsTest::cleanup()
{
    // Hooks go back to defaults before lib is deleted, so no hook of this test reaches a later
    // one.
    set_raw_io_hooks(RawIoHooks());
    delete lib;
}

// Returns false at once if visit refuses to start. Otherwise it spins the event loop in 5 ms
// steps, which delivers the thread's queued signals to the lambdas, until drive_end has come and
// the thread has finished, or 60 s pass; the result says whether drive_end came.
bool DriveVisitsTest::run_visit(DriveVisitingThread& thread, const VDrive& drive, bool write, qint64 start, qint64 end)
{
    if (!thread.visit(drive, write, start, end))
        return false;
    QDeadlineTimer deadline(60000);
    while ((ends.isEmpty() || !thread.isFinished()) && !deadline.hasExpired())
        QTest::qWait(5);
    return !ends.isEmpty();
}

void DriveVisitsTest::walks_in_chunks_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<qint64>("end");
    QTest::addColumn<QList<qint64>>("offsets");
    QTest::addColumn<QList<int>>("progress");
    // For 1,000,000 bytes in 262144-byte chunks: forward offsets step by 262144 and the last chunk
    // is 213568; backwards the first chunk ends at the file's end (737856 + 262144 = 1000000) and
    // the short one sits at 0. Progress is 0, then 26 after one chunk (26.2%), 52, 78 and 100.
    QTest::newRow("forwards") << qint64(0) << qint64(-1) << QList<qint64>{0, 262144, 524288, 786432}
                              << QList<int>{0, 26, 52, 78, 100};
    QTest::newRow("backwards") << qint64(-1) << qint64(0) << QList<qint64>{737856, 475712, 213568, 0}
                               << QList<int>{0, 26, 52, 78, 100};
}

void DriveVisitsTest::walks_in_chunks()
{
    QFETCH(qint64, start);
    QFETCH(qint64, end);
    QFETCH(QList<qint64>, offsets);
    QFETCH(QList<int>, progress);
    const QString path = write_file(dir.filePath("walk.bin"), QByteArray(1000000, 'x'));
    RecordingVisit visit;
    QVERIFY(run_visit(visit, image_drive(path), false, start, end));
    QList<qint64> seen;
    for (const auto& chunk : visit.chunks)
        seen << chunk.first;
    QCOMPARE(seen, offsets);
    // In both directions one end chunk is the short 213568 and the other a full 262144, so first
    // plus last gives the same sum.
    QCOMPARE(visit.chunks.last().second + visit.chunks.first().second, qint64(213568 + 262144));
    QCOMPARE(this->progress, progress);
    // false: the walk ran to its end, unlike the true that cancels and failures give below.
    QCOMPARE(ends, QList<bool>{false});
    QVERIFY(lib->visit_end.isValid());
    QCOMPARE(input, -1); // closed at the end
}

// The drive names a file that does not exist; visit returns false, asks one question with code -5
// and a message, and never emits drive_end.
void DriveVisitsTest::a_drive_that_does_not_open()
{
    VDrive missing;
    missing.kind = VDrive::ImageDrive;
    missing.name = dir.filePath("no-such-card.bin");
    ReadTestThread thread;
    QVERIFY(!thread.visit(missing, false, 0, -1));
    QTRY_COMPARE(questions.size(), 1);
    QCOMPARE(questions.first().code, -5);
    QVERIFY(!questions.first().message.isEmpty());
    // Gives a late drive_end 20 ms to arrive before checking that none did.
    QTest::qWait(20);
    QVERIFY(ends.isEmpty());
}

void DriveVisitsTest::erase_leaves_zeros()
{
    // 614912 bytes: two full chunks and a last one of 90624, making the size no multiple of 1024;
    // the erase has to zero that tail too.
    const qint64 size = 600 * 1024 + 512;
    const QString path = write_file(dir.filePath("erase.bin"), pattern_bytes(size));
    EraseThread thread;
    QVERIFY(run_visit(thread, image_drive(path), true, 0, -1));
    QCOMPARE(read_file(path), QByteArray(size, '\0'));
    QCOMPARE(ends, QList<bool>{false});
    QVERIFY(questions.isEmpty());
}

void DriveVisitsTest::read_write_test_leaves_zeros()
{
    // The read/write test on 614400 bytes ends with all zeros and no error counted on either side.
    const qint64 size = 600 * 1024;
    const QString path = write_file(dir.filePath("rw.bin"), pattern_bytes(size));
    ReadWriteTestThread thread;
    QVERIFY(run_visit(thread, image_drive(path), true, 0, -1));
    QCOMPARE(read_file(path), QByteArray(size, '\0'));
    QVERIFY(questions.isEmpty());
    QCOMPARE(lib->get_read_errors(), 0);
    QCOMPARE(lib->get_write_errors(), 0);
}

void DriveVisitsTest::failed_writes_are_reported_and_the_walk_goes_on()
{
    // Three chunks; pwrite fails with EIO for every offset in the second, [262144, 524288).
    const qint64 size = 3 * 262144;
    const QString path = write_file(dir.filePath("badwrite.bin"), pattern_bytes(size));
    RawIoHooks hooks;
    hooks.pwrite = [](int fd, const void* buf, size_t len, std::int64_t offset) -> ssize_t {
        if (offset >= 262144 && offset < 2 * 262144) {
            errno = EIO;
            return -1;
        }
        return ::pwrite(fd, buf, len, offset);
    };
    set_raw_io_hooks(hooks);
    EraseThread thread;
    QVERIFY(run_visit(thread, image_drive(path), true, 0, -1));
    QCOMPARE(questions.size(), 1);
    QCOMPARE(questions.first().code, -2);
    // The argument is the first sector of the failed chunk, 262144 / 512 = 512; the message is the
    // C library text for EIO.
    QCOMPARE(questions.first().arg.toLongLong(), 512LL);
    QCOMPARE(questions.first().message, QString("Input/output error"));
    // Still false: the walk went on past the failure, and the first and third chunks are zeroed;
    // the middle one is not checked.
    QCOMPARE(ends, QList<bool>{false});
    const QByteArray after = read_file(path);
    QCOMPARE(after.left(262144), QByteArray(262144, '\0'));
    QCOMPARE(after.mid(2 * 262144), QByteArray(262144, '\0'));
    // One write error for the whole failed chunk.
    QCOMPARE(lib->get_write_errors(), 1);
}

void DriveVisitsTest::unreadable_sectors_are_reported()
{
    const qint64 size = 2 * 262144;
    const QString path = write_file(dir.filePath("badread.bin"), pattern_bytes(size));
    RawIoHooks hooks;
    // Sector 700 starts at byte 358400, in the second chunk; any read whose range covers that byte
    // fails, whatever its size.
    hooks.pread = [](int fd, void* buf, size_t len, std::int64_t offset) -> ssize_t {
        // Sector 700 cannot be read.
        if (offset <= 700 * 512 && offset + std::int64_t(len) > 700 * 512) {
            errno = EIO;
            return -1;
        }
        return ::pread(fd, buf, len, offset);
    };
    set_raw_io_hooks(hooks);
    ReadTestThread thread;
    QVERIFY(run_visit(thread, image_drive(path), false, 0, -1));
    QVERIFY(!questions.isEmpty());
    QCOMPARE(questions.first().code, -1);
    // The first question names sector 700 itself, not sector 512 where its chunk starts, although
    // the hook fails the whole 262144-byte read that covers it.
    QCOMPARE(questions.first().arg.toLongLong(), 700LL);
    QCOMPARE(ends, QList<bool>{false});
    // The walk still reaches 100 after the failure.
    QCOMPARE(progress.last(), 100);
}

void DriveVisitsTest::read_back_mismatch_is_reported()
{
    const qint64 size = 2 * 262144;
    const QString path = write_file(dir.filePath("mismatch.bin"), pattern_bytes(size));
    RawIoHooks hooks;
    // The real data is read, then bit 0 of byte 262144 + 100 is set in any buffer that covers it;
    // for the chunk read at 262144 that is buf[100].
    hooks.pread = [](int fd, void* buf, size_t len, std::int64_t offset) -> ssize_t {
        const ssize_t n = ::pread(fd, buf, len, offset);
        // A card that keeps one bit set in its second chunk.
        if (n > 0 && offset <= 262144 + 100 && offset + n > 262144 + 100)
            static_cast<unsigned char*>(buf)[262144 + 100 - offset] |= 0x01;
        return n;
    };
    set_raw_io_hooks(hooks);
    ReadWriteTestThread thread;
    QVERIFY(run_visit(thread, image_drive(path), true, 0, -1));
    QCOMPARE(questions.size(), 1); // 0xFF reads back fine; 0x00 does not
    QCOMPARE(questions.first().code, -1);
    QCOMPARE(questions.first().message, QString());
    // Sector 512 holds that byte (262244 / 512 = 512.2); the message is empty, as no call failed.
    QCOMPARE(questions.first().arg.toLongLong(), 512LL);
}

void DriveVisitsTest::cancel_ends_without_100()
{
    // 64 chunks with every read slowed by 2 ms, so the walk is far from done when it is cancelled
    // after two progress values.
    const QString path = write_file(dir.filePath("slow.bin"), QByteArray(64 * 262144, 'a'));
    slow_reads(2);
    ReadTestThread thread;
    QVERIFY(thread.visit(image_drive(path), false, 0, -1));
    QTRY_VERIFY(progress.size() >= 2);
    thread.terminate();
    // Checked right after terminate: the test expects the thread to have stopped by the time
    // terminate returns.
    QVERIFY(thread.isFinished());
    QTRY_COMPARE(ends, QList<bool>{true});
    // A cancelled walk reports true and never reaches 100.
    QVERIFY(!progress.contains(100));
}

void DriveVisitsTest::backup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("card_image");
    QTest::newRow("card image") << "backup.cib" << true;
    // The card image format follows the ending ".cib" in lower case only; ".CIB" gives bare bytes.
    QTest::newRow("capital ending is raw") << "backup.CIB" << false;
    QTest::newRow("raw") << "backup.bin" << false;
}

void DriveVisitsTest::backup()
{
    QFETCH(QString, name);
    QFETCH(bool, card_image);
    // 1050112 bytes are four full chunks and 1536 bytes (three sectors) more.
    const QByteArray card = pattern_bytes(1050112);
    const QString source = write_file(dir.filePath("card-" + name + ".img"), card);
    ImageThread thread;
    thread.set_file_name(dir.filePath(name));
    QVERIFY(run_visit(thread, image_drive(source), false, 0, -1));
    QCOMPARE(ends, QList<bool>{false});
    QVERIFY(questions.isEmpty());
    const QByteArray copy = read_file(dir.filePath(name));
    if (!card_image) {
        QCOMPARE(copy, card);
        return;
    }
    // A card image file is header, then the card's bytes, then a trailer: the seven bytes of
    // cib_magic.
    QCOMPARE(copy.size(), CIB_HEADER_SIZE + card.size() + CIB_TRAILER_SIZE);
    cib_t header;
    std::memcpy(&header, copy.constData(), sizeof header);
    QVERIFY(header.is_valid());
    QCOMPARE(qint64(header.image_size), qint64(card.size()));
    QCOMPARE(int(header.read_errors), 0);
    QCOMPARE(int(header.flags & CIB_FLAG_INCOMPLETE), 0);
    // A forward backup stores the MD5 of all the card's bytes in the header.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(header.md5), 16),
             QCryptographicHash::hash(card, QCryptographicHash::Md5));
    QCOMPARE(copy.mid(CIB_HEADER_SIZE, card.size()), card);
    QCOMPARE(copy.right(CIB_TRAILER_SIZE), QByteArray(reinterpret_cast<const char*>(cib_magic), 7));
}

void DriveVisitsTest::backward_backup_equals_forward()
{
    const QByteArray card = pattern_bytes(1050112);
    const QString source = write_file(dir.filePath("card-back.img"), card);
    ImageThread thread;
    thread.set_file_name(dir.filePath("back.cib"));
    QVERIFY(run_visit(thread, image_drive(source), false, -1, 0));
    const QByteArray copy = read_file(dir.filePath("back.cib"));
    QCOMPARE(copy.mid(CIB_HEADER_SIZE, card.size()), card);
    cib_t header;
    std::memcpy(&header, copy.constData(), sizeof header);
    QVERIFY(header.is_valid());
    // The MD5 field stays zero-filled for a backward backup, while the data and trailer match a
    // forward one and the incomplete flag is clear.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(header.md5), 16), QByteArray(16, '\0'));
    QCOMPARE(int(header.flags & CIB_FLAG_INCOMPLETE), 0);
    QCOMPARE(copy.right(CIB_TRAILER_SIZE), QByteArray(reinterpret_cast<const char*>(cib_magic), 7));
}

void DriveVisitsTest::backup_log_names_the_last_chunk()
{
    const qint64 size = 1050112;
    const QString source = write_file(dir.filePath("card-log.img"), pattern_bytes(size));
    ImageThread thread;
    thread.set_file_name(dir.filePath("log.bin"));
    QVERIFY(run_visit(thread, image_drive(source), false, 0, -1));
    // The log sits at debug_path_base() + "log"; empty lines are dropped before the eight are
    // counted.
    const QStringList lines = QString::fromUtf8(read_file(debug_path_base() + "log")).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 8);
    QCOMPARE(lines[4], "Destination:      " + dir.filePath("log.bin"));
    QCOMPARE(lines[5], QString("Read direction:   ->"));
    // For 1050112 bytes the last sector read is 2050 (1050112 / 512 - 1), at offset 1049600.
    QCOMPARE(lines[6], QString("Last read sector: %1").arg(size / 512 - 1));
    QCOMPARE(lines[7], QString("Last read offset: %1").arg(size - 512));
    QCOMPARE(lines[3], QString("Source bytes:     %1").arg(size));
}

void DriveVisitsTest::unwritable_destination_fails()
{
    // The folder below is never created, so the backup file cannot be made; the question's
    // argument is the full destination path.
    const QString source = write_file(dir.filePath("card-ro.img"), pattern_bytes(300000));
    // A folder that is gone (a removed stick, say): no rights can help here.
    const QString locked = dir.filePath("gone");
    ImageThread thread;
    thread.set_file_name(locked + "/backup.cib");
    QVERIFY(run_visit(thread, image_drive(source), false, 0, -1));
    QCOMPARE(questions.size(), 1);
    QCOMPARE(questions.first().code, -5);
    QCOMPARE(questions.first().arg.toString(), locked + "/backup.cib");
    QCOMPARE(ends, QList<bool>{true}); // a failure never ends as finished
    QVERIFY(!progress.contains(100));
}

void DriveVisitsTest::backup_into_a_full_file_system_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("state"); // "part": room for a part of the card, "none": no room, "read-only"
    QTest::addColumn<QString>("says");
    QTest::newRow("card image, room for a part") << "backup.cib" << "en" << "part" << "No space left on device.";
    QTest::newRow("card image, no room") << "backup.cib" << "en" << "none" << "No space left on device.";
    QTest::newRow("bare bytes, room for a part") << "backup.bin" << "en" << "part" << "No space left on device.";
    QTest::newRow("card image, in German") << "backup.cib" << "de" << "part"
                                           << "Kein Platz mehr auf dem Datenträger.";
    QTest::newRow("bare bytes, in French") << "backup.bin" << "fr" << "none" << "Plus de place sur le périphérique.";
    // The file cannot be made at all: the program's own words, not the C
    // library's (in whatever language it has, if any).
    QTest::newRow("read-only") << "backup.cib" << "en" << "read-only" << "Read-only file system.";
    QTest::newRow("read-only, in German") << "backup.cib" << "de" << "read-only"
                                          << "Das Dateisystem ist schreibgeschützt.";
    QTest::newRow("read-only, in French") << "backup.bin" << "fr" << "read-only"
                                          << "Système de fichiers en lecture seule.";
}

// A backup that runs out of room, or finds no room it may write, says so in
// the interface's language as a sentence, whichever write (the file's
// making, the header, a chunk) failed.
void DriveVisitsTest::backup_into_a_full_file_system()
{
    QFETCH(QString, name);
    QFETCH(QString, language);
    QFETCH(QString, state);
    QFETCH(QString, says);
    // Mounting a 160 KiB tmpfs needs root; the source is 1 MiB, so "part" runs out during the
    // copy.
    if (geteuid() != 0)
        QSKIP("a small file system of its own needs root to mount");
    const QString folder = dir.filePath(QStringLiteral("full"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray point = QFile::encodeName(folder);
    const bool read_only = state == QLatin1String("read-only");
    // Mounted read-only for the "read-only" rows, so the destination cannot be made at all.
    if (::mount("tmpfs", point.constData(), "tmpfs", read_only ? MS_RDONLY : 0, "size=160k") != 0)
        QSKIP(qPrintable(QStringLiteral("tmpfs mount refused: %1").arg(QString::fromLocal8Bit(strerror(errno)))));
    // Unmounts however the test leaves; if the plain unmount fails, the file system is detached
    // lazily instead.
    const auto unmount = qScopeGuard([&point] {
        if (::umount2(point.constData(), 0) != 0)
            ::umount2(point.constData(), MNT_DETACH);
    });
    // "none": writes 4 KiB blocks until a write or flush falls short, leaving no room even for a
    // header.
    if (state == QLatin1String("none")) {
        QFile filler(folder + QStringLiteral("/filler"));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    QTranslator translator;
    // Any language but English loads the program's translation from resources; a missing one fails
    // the row.
    if (language != QLatin1String("en")) {
        QVERIFY(translator.load(QStringLiteral(":/translations/tidewhistle_") + language));
        QCoreApplication::installTranslator(&translator);
    }
    // Declared after translator, so it removes the translator before the translator itself is
    // destroyed.
    const auto english = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
    const QString source = write_file(dir.filePath("card-big.img"), pattern_bytes(1 << 20));
    // thread is declared after unmount, so it is destroyed before the file system is unmounted.
    ImageThread thread;
    thread.set_file_name(folder + QLatin1Char('/') + name);
    QVERIFY(run_visit(thread, image_drive(source), false, 0, -1));
    QCOMPARE(questions.size(), 1);
    // -5 when the file cannot be made, -2 when a write into it fails; either way the message is
    // the translated sentence in says.
    QCOMPARE(questions.first().code, read_only ? -5 : -2);
    QCOMPARE(questions.first().message, says);
    QCOMPARE(ends, QList<bool>{true});
    QVERIFY(!progress.contains(100));
}

void DriveVisitsTest::destination_may_not_be_the_source()
{
    const QByteArray card = pattern_bytes(300000);
    const QString source = write_file(dir.filePath("self.cib"), card);
    // The source file itself and /dev/null are both refused, and the source must read back
    // unchanged.
    for (const QString& target : {source, QString("/dev/null")}) {
        // Past the repeat window, so the second refusal is asked too.
        QTest::qWait(ErrorDispatcher::repeat_window_ms + 100);
        // Reset per target, so each pass checks its own single refusal.
        questions.clear();
        ends.clear();
        ImageThread thread;
        thread.set_file_name(target);
        QVERIFY(run_visit(thread, image_drive(source), false, 0, -1));
        QCOMPARE(questions.size(), 1);
        QCOMPARE(questions.first().code, -5);
        QCOMPARE(questions.first().arg.toString(), target);
        QCOMPARE(read_file(source), card); // untouched
        QCOMPARE(ends, QList<bool>{true});
    }
}

void DriveVisitsTest::cancelled_backup_is_recognisably_incomplete()
{
    // 64 chunks read at 3 ms each, in both directions; each pass is cancelled after three progress
    // values.
    const QByteArray card = pattern_bytes(64 * 262144);
    const QString source = write_file(dir.filePath("card-cancel.img"), card);
    slow_reads(3);
    for (const bool backwards : {false, true}) {
        ends.clear();
        progress.clear();
        const QString name = dir.filePath(backwards ? "cancel-back.cib" : "cancel.cib");
        ImageThread thread;
        thread.set_file_name(name);
        // Backwards is a start of -1 and an end of 0, as in walks_in_chunks.
        QVERIFY(thread.visit(image_drive(source), false, backwards ? -1 : 0, backwards ? 0 : -1));
        QTRY_VERIFY(progress.size() >= 3);
        thread.terminate();
        QTRY_COMPARE(ends, QList<bool>{true});
        const QByteArray copy = read_file(name);
        cib_t header;
        std::memcpy(&header, copy.constData(), sizeof header);
        QVERIFY(header.is_valid());
        // Cancelled backups still get a valid header with the incomplete flag, and the trailer, in
        // both directions.
        QVERIFY(header.flags & CIB_FLAG_INCOMPLETE);
        QCOMPARE(copy.right(CIB_TRAILER_SIZE), QByteArray(reinterpret_cast<const char*>(cib_magic), 7));
        if (!backwards) {
            // What was copied stands as a card image of its own.
            QVERIFY(header.image_size < card.size());
            // Forward only: image_size counts the bytes copied, and the file is just header, those
            // bytes and the trailer.
            QCOMPARE(copy.size(), CIB_HEADER_SIZE + header.image_size + CIB_TRAILER_SIZE);
            const QByteArray part = card.left(header.image_size);
            QCOMPARE(copy.mid(CIB_HEADER_SIZE, part.size()), part);
            // The MD5 covers exactly the part copied.
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(header.md5), 16),
                     QCryptographicHash::hash(part, QCryptographicHash::Md5));
        }
    }
}

void DriveVisitsTest::backup_loads_back_as_a_drive()
{
    const QByteArray card = pattern_bytes(1050112);
    const QString source = write_file(dir.filePath("card-reload.img"), card);
    ImageThread thread;
    thread.set_file_name(dir.filePath("reload.cib"));
    QVERIFY(run_visit(thread, image_drive(source), false, 0, -1));
    // Loading the .cib back gives an image drive whose size is the card's, header and trailer not
    // counted.
    const VDrive reloaded = image_drive(dir.filePath("reload.cib"));
    QCOMPARE(reloaded.kind, std::int32_t(VDrive::ImageDrive));
    QCOMPARE(reloaded.size, qint64(card.size()));
    int fd = reloaded.open(false);
    QVERIFY(fd >= 0);
    QByteArray back(card.size(), '\0');
    // Reading from offset 0 through wio_read_image yields the card from its first byte, so the
    // header is not part of the data.
    QCOMPARE(wio_read_image(fd, 0, back.data(), std::uint32_t(back.size())), qint64(card.size()));
    wio_close(fd);
    QCOMPARE(back, card);
}

void DriveVisitsTest::library_operations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("zeroed");
    QTest::newRow("erase") << "erase" << true;
    QTest::newRow("read test") << "readtest" << false;
    QTest::newRow("read/write test") << "readwritetest" << true;
    QTest::newRow("backup") << "save" << false;
}

void DriveVisitsTest::library_operations()
{
    QFETCH(QString, operation);
    QFETCH(bool, zeroed);
    // 358400 bytes, less than one chunk.
    const QByteArray card = pattern_bytes(700 * 512);
    const QString path = write_file(dir.filePath(operation + ".img"), card);
    const VDrive drive = image_drive(path);
    bool started = false;
    // Each entry point returns whether its visit started; save_drive's .bin destination gives bare
    // bytes.
    if (operation == "erase")
        started = lib->erase_drive(drive);
    else if (operation == "readtest")
        started = lib->readtest_drive(drive);
    else if (operation == "readwritetest")
        started = lib->readwritetest_drive(drive);
    else
        started = lib->save_drive(dir.filePath("op-backup.bin"), drive, 0, -1);
    QVERIFY(started);
    QTRY_COMPARE(ends, QList<bool>{false});
    QTRY_VERIFY(!lib->is_drive_open());
    // Erase and the read/write test leave zeros; the read test and the backup leave the card as it
    // was.
    QCOMPARE(read_file(path), zeroed ? QByteArray(card.size(), '\0') : card);
    if (operation == "save")
        QCOMPARE(read_file(dir.filePath("op-backup.bin")), card);
}

void DriveVisitsTest::one_visit_at_a_time()
{
    // 32 slowed chunks keep the read test running while the other calls are tried.
    const QString path = write_file(dir.filePath("busy.img"), QByteArray(32 * 262144, 'b'));
    slow_reads(2);
    QVERIFY(lib->readtest_drive(image_drive(path)));
    QVERIFY(lib->is_drive_open());
    // While a visit is open, an erase and a second read test are refused.
    QVERIFY(!lib->erase_drive(image_drive(path)));
    QVERIFY(!lib->readtest_drive(image_drive(path)));
    // The cancel ends with true in drive_end and leaves no drive open.
    lib->cancel_drive();
    QTRY_COMPARE(ends, QList<bool>{true});
    QVERIFY(!lib->is_drive_open());
}

void DriveVisitsTest::cancel_while_a_question_waits()
{
    // A page that shows the error and has not answered yet.
    QObject::disconnect(lib, &LibTidewhistle::error_handler, nullptr, nullptr);
    // Records codes without answering, so the question stays pending.
    QList<int> asked;
    QObject::connect(lib, &LibTidewhistle::error_handler, lib,
                     [&asked](const QString&, int code, const QVariant&) { asked << code; });
    // Slow failing reads: the walk is still going when the cancel comes.
    const QString path = write_file(dir.filePath("waiting.img"), pattern_bytes(64 * 262144));
    RawIoHooks hooks;
    // Every read fails after 2 ms, so a question is asked while the walk is still running.
    hooks.pread = [](int, void*, size_t, std::int64_t) -> ssize_t {
        QThread::msleep(2);
        errno = EIO;
        return -1;
    };
    set_raw_io_hooks(hooks);
    QVERIFY(lib->readtest_drive(image_drive(path)));
    QTRY_VERIFY(!asked.isEmpty());
    // error_dispatcher is a global; is_question_pending shows the unanswered question.
    QVERIFY(error_dispatcher->is_question_pending());
    lib->cancel_drive(); // a hang fails on the test's timeout
    QTRY_COMPARE(ends, QList<bool>{true});
    // The cancel clears the pending question and leaves the dispatcher enabled for later visits.
    QVERIFY(!error_dispatcher->is_question_pending());
    QVERIFY(!error_dispatcher->is_disabled());
}

void DriveVisitsTest::library_goes_with_a_visit_running()
{
    const QString path = write_file(dir.filePath("going.img"), QByteArray(32 * 262144, 'g'));
    slow_reads(2);
    QVERIFY(lib->readtest_drive(image_drive(path)));
    QTRY_VERIFY(!progress.isEmpty());
    delete lib; // stops the visit first
    // A new object, so cleanup has one to delete.
    lib = new LibTidewhistle;
    // The global input is -1 again after the library went away mid-visit.
    QCOMPARE(input, -1);
}

void DriveVisitsTest::cluster_size_validity_data()
{
    QTest::addColumn<uint>("card");
    QTest::addColumn<uint>("type");
    QTest::addColumn<uint>("cluster");
    QTest::addColumn<bool>("valid");
    // The same card and cluster size pass for one FAT type and fail for another.
    QTest::newRow("64 units FAT16 2 KB") << 64u << uint(FAT16) << 2048u << true;
    QTest::newRow("64 units FAT12 2 KB") << 64u << uint(FAT12) << 2048u << false;
    QTest::newRow("64 GB card FAT32 32 KB") << 65536u << uint(FAT32) << 32768u << true;
    QTest::newRow("64 GB card FAT16 32 KB") << 65536u << uint(FAT16) << 32768u << false;
    // Type uint(-1) is accepted with 8192; a cluster size of 0 is refused.
    QTest::newRow("any type") << 65536u << uint(-1) << 8192u << true;
    QTest::newRow("no cluster size") << 64u << uint(FAT16) << 0u << false;
}

void DriveVisitsTest::cluster_size_validity()
{
    QFETCH(uint, card);
    QFETCH(uint, type);
    QFETCH(uint, cluster);
    QFETCH(bool, valid);
    QCOMPARE(lib->is_cluster_size_valid(card, type, cluster), valid);
}

QTEST_GUILESS_MAIN(DriveVisitsTest)
#include "test_drive_visits.moc"
