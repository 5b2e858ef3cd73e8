// The library end to end, as the interface drives it: recover a card image
// (live files, a deleted picture, a file larger than a copy block), copy the
// ticked files out through a tree walk, close the drive.

#include "card_image_builder.h"
#include "test_support.h"

#include "engine/device_cache.h"
#include "engine/device_io.h"
#include "engine/drive.h"
#include "engine/engine_utils.h"
#include "engine/raw_io.h"
#include "engine/shared_state.h"
#include "engine/volume_state.h"
#include "library/lib_tidewhistle.h"
#include "library/scalls.h"
#include "library/vdir.h"
#include "library/wakeable_thread.h"

#include <QDirIterator>
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>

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
    void test_mode_on_a_device_keeps_its_logs_in_the_log_folder();
    void answers_without_a_question_change_nothing();
    void a_backup_recovers_the_same_files();

private:
    bool recover_image(QFlags<LibTidewhistle::RecoveryOption> options);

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

bool LibraryRecoveryTest::recover_image(QFlags<LibTidewhistle::RecoveryOption> options)
{
    VDrive drive;
    if (!drive.load_from(image))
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

QTEST_GUILESS_MAIN(LibraryRecoveryTest)
#include "test_library_recovery.moc"
