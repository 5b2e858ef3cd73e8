// The library object's boundary: its signals, emitters, by-name connections
// and the engine's messages arriving as signals.

#include "engine/core/engine_messages.h"
#include "engine/core/shared_state.h"
#include "library/lib_tidewhistle.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <thread>

namespace {

// Receives signals by name: each slot is called on_LibTidewhistle_ followed by a signal name, the
// object name checked in signals_keep_their_order, and connect_by_name_restores_the_parent expects
// lib->connect to reach these slots through that pattern alone.
class Page : public QObject {
    Q_OBJECT
public:
    // Each delivery is appended in arrival order; a bool argument is written as 1 or 0, as in
    // "drive_end 1".
    QStringList seen;
public slots:
    // A parameterless slot also receives an end signal that carries a bool.
    void on_LibTidewhistle_recovery_end() { seen << "recovery_end"; }
    void on_LibTidewhistle_progress(int n) { seen << QString("progress %1").arg(n); }
    void on_LibTidewhistle_drive_end(bool cancelled) { seen << QString("drive_end %1").arg(cancelled); }
};

} // namespace

class LibSignalsTest : public QObject {
    Q_OBJECT

private slots:
    // Each test gets a fresh library object, and LibTidewhistle::lib and error_dispatcher point at
    // it while it lives.
    void init();
    void cleanup();
    void signals_keep_their_order();
    void connect_by_name_restores_the_parent();
    void end_emitters_data();
    void end_emitters();
    void engine_messages_arrive_from_a_worker();
    void thumbnail_signal_carries_the_image();
    void size_texts_data();
    void size_texts();
    void file_size_texts_data();
    void file_size_texts();
    void disk_space_of_a_path_data();
    void disk_space_of_a_path();
    void global_pointer_follows_the_object();

private:
    LibTidewhistle* lib = nullptr;
};

void LibSignalsTest::init()
{
    lib = new LibTidewhistle;
}

// Resetting to null keeps the pointer clean for global_pointer_follows_the_object, which deletes
// and then recreates the object so that this delete still has one to remove.
void LibSignalsTest::cleanup()
{
    delete lib;
    lib = nullptr;
}

// The loop starts at methodOffset, so only the signals LibTidewhistle declares are listed, not
// those it inherits from QObject. The list is compared in order, so a signal inserted anywhere but
// the end shifts the indices and fails the test.
void LibSignalsTest::signals_keep_their_order()
{
    // Pages and models are written against these indices and names.
    const QStringList expected{
        "msg(QString)", "information(QString)", "warning(QString)", "msgbox(QString)",
        "critical(QString)", "fatal(QString)", "progress(int)", "show_wait(QString)",
        "hide_wait()", "validate_sizes(uint,uint,uint)", "enable_shifting()",
        "recovery_finished()", "recovery_cancelled()", "recovery_end(bool)",
        "tree_finished()", "tree_cancelled()", "tree_end(bool)",
        "file_thumbnailed(QString,QImage)", "file_visited(QString)",
        "error_handler(QString,int,QVariant)", "drive_finished()", "drive_cancelled()",
        "drive_end(bool)"};
    const QMetaObject* meta = lib->metaObject();
    QStringList found;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        if (meta->method(i).methodType() == QMetaMethod::Signal)
            found << QString::fromLatin1(meta->method(i).methodSignature());
    QCOMPARE(found, expected);
    // The by-name slots in Page only match while the object keeps this exact name.
    QCOMPARE(lib->objectName(), QString("LibTidewhistle"));
}

void LibSignalsTest::connect_by_name_restores_the_parent()
{
    QObject owner;
    // A parent is set first so that the test can see whether connect changes it and then puts it
    // back.
    lib->setParent(&owner);
    Page page;
    lib->connect(page);
    QCOMPARE(lib->parent(), &owner);

    // Page has no slots for recovery_finished or drive_cancelled, so only the end signals and
    // progress appear; recovery_end reaches the slot that takes no argument.
    lib->_recovery_end(false);
    lib->_drive_end(true);
    emit lib->progress(7);
    QCOMPARE(page.seen, (QStringList{"recovery_end", "drive_end 1", "progress 7"}));
    // Detaching is needed because owner is destroyed when the test returns and would delete lib as
    // its child, leaving cleanup to delete it a second time.
    lib->setParent(nullptr);
}

// Every row expects the specific signal, finished or cancelled, followed by the matching _end
// signal with the same flag.
void LibSignalsTest::end_emitters_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("recovery cancelled") << "recovery" << true << QStringList{"recovery_cancelled", "recovery_end 1"};
    QTest::newRow("recovery finished") << "recovery" << false << QStringList{"recovery_finished", "recovery_end 0"};
    QTest::newRow("tree cancelled") << "tree" << true << QStringList{"tree_cancelled", "tree_end 1"};
    QTest::newRow("tree finished") << "tree" << false << QStringList{"tree_finished", "tree_end 0"};
    QTest::newRow("drive cancelled") << "drive" << true << QStringList{"drive_cancelled", "drive_end 1"};
    QTest::newRow("drive finished") << "drive" << false << QStringList{"drive_finished", "drive_end 0"};
}

void LibSignalsTest::end_emitters()
{
    QFETCH(QString, kind);
    QFETCH(bool, cancelled);
    QFETCH(QStringList, expected);
    QStringList seen;
    // note and note_bool return closures that hold seen by reference; without a context object
    // they run directly on the emitting thread, so seen is complete as soon as the emitter
    // returns.
    auto note = [&seen](const char* name) { return [&seen, name] { seen << name; }; };
    auto note_bool = [&seen](const char* name) { return [&seen, name](bool c) { seen << QString("%1 %2").arg(name).arg(c); }; };
    QObject::connect(lib, &LibTidewhistle::recovery_finished, note("recovery_finished"));
    QObject::connect(lib, &LibTidewhistle::recovery_cancelled, note("recovery_cancelled"));
    QObject::connect(lib, &LibTidewhistle::recovery_end, note_bool("recovery_end"));
    QObject::connect(lib, &LibTidewhistle::tree_finished, note("tree_finished"));
    QObject::connect(lib, &LibTidewhistle::tree_cancelled, note("tree_cancelled"));
    QObject::connect(lib, &LibTidewhistle::tree_end, note_bool("tree_end"));
    QObject::connect(lib, &LibTidewhistle::drive_finished, note("drive_finished"));
    QObject::connect(lib, &LibTidewhistle::drive_cancelled, note("drive_cancelled"));
    QObject::connect(lib, &LibTidewhistle::drive_end, note_bool("drive_end"));
    if (kind == "recovery")
        lib->_recovery_end(cancelled);
    else if (kind == "tree")
        lib->_tree_end(cancelled);
    else
        lib->_drive_end(cancelled);
    // The exact comparison also fixes the order: the specific signal comes before the _end signal.
    QCOMPARE(seen, expected);
}

void LibSignalsTest::engine_messages_arrive_from_a_worker()
{
    QSignalSpy messages(lib, &LibTidewhistle::msg);
    QSignalSpy warnings(lib, &LibTidewhistle::warning);
    QSignalSpy progress(lib, &LibTidewhistle::progress);
    QSignalSpy ends(lib, &LibTidewhistle::recovery_end);
    QStringList order;
    // With lib as the context, an emission from the worker becomes a queued call, so the check
    // inside confirms the slot runs on the application thread.
    QObject::connect(lib, &LibTidewhistle::msg, lib, [&order](const QString& m) {
        QCOMPARE(QThread::currentThread(), qApp->thread());
        order << m;
    });

    reset_progress_for_tests();
    // With recovery_stop set, the recovery_end that follows set_ready carries true, as the last
    // check expects; the flag is cleared once the worker has finished.
    lib->recovery_stop = true;
    // A plain std::thread, not a QThread, stands in for the engine's worker.
    std::thread worker([] {
        msg(INTS("Found %d files"), 12);
        report_warning("Bad sectors found");
        report_progress(50);
        set_ready();
    });
    // Joining first ensures every emission has happened before any check; only the queued slot
    // still waits for the event loop.
    worker.join();
    lib->recovery_stop = false;

    // The spies record at once; the receiver on the interface thread gets a
    // queued call.
    QTRY_COMPARE(order, QStringList{"Found 12 files"});
    QCOMPARE(ends.size(), 1);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(warnings.first().first().toString(), QString("Bad sectors found"));
    QCOMPARE(progress.first().first().toInt(), 50);
    QCOMPARE(ends.first().first().toBool(), true);
}

void LibSignalsTest::thumbnail_signal_carries_the_image()
{
    QSignalSpy spy(lib, &LibTidewhistle::file_thumbnailed);
    // The image exists only on the worker's stack and is reset before the thread ends, so the
    // checks show that the delivered image no longer depends on the worker's copy.
    std::thread worker([this] {
        QImage cached(16, 12, QImage::Format_RGB32);
        cached.fill(Qt::red);
        lib->_file_thumbnailed("tidewhistle:/DCIM/IMG_0001.JPG", cached);
        // The cache drops its copy before the queued signal is delivered.
        cached = QImage();
    });
    worker.join();
    // QTRY spins the event loop until the spy has recorded the signal.
    QTRY_COMPARE(spy.size(), 1);
    const QImage delivered = spy.first().at(1).value<QImage>();
    QCOMPARE(delivered.size(), QSize(16, 12));
    QCOMPARE(delivered.pixelColor(3, 3), QColor(Qt::red));
}

// 64 GiB is 68,719,476,736 bytes and is expected as "68 GB", so units step by 1000 and the
// fraction is dropped: 68.7 shows as 68, not 69. A size of 0 keeps a trailing space.
void LibSignalsTest::size_texts_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << qint64(0) << "0 ";
    QTest::newRow("one byte") << qint64(1) << "1 byte";
    QTest::newRow("small") << qint64(512) << "512 bytes";
    QTest::newRow("card") << qint64(2048000000) << "2 GB";
    QTest::newRow("large card") << qint64(64) * 1024 * 1024 * 1024 << "68 GB";
}

void LibSignalsTest::size_texts()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QVERIFY(test_support::use_english_texts());
    QCOMPARE(LibTidewhistle::str_size(bytes), text);
}

// 1,660,000,000 bytes is 1.66 GB, rounded to one decimal as 1.7. 9,960,000 bytes rounds to 10.0,
// reaches 10 and loses its decimal. 12,700,000 bytes is already at or above 10 MB and shows only
// the whole part. The French row also takes its unit, Mo, from the translation.
void LibSignalsTest::file_size_texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("1.66 GB") << "en" << qint64(1660000000) << "1.7 GB";
    QTest::newRow("1.6 MB") << "en" << qint64(1600000) << "1.6 MB";
    QTest::newRow("1.04 KB") << "en" << qint64(1040) << "1.0 KB";
    QTest::newRow("9.96 MB") << "en" << qint64(9960000) << "10 MB";
    QTest::newRow("12.7 MB") << "en" << qint64(12700000) << "12 MB";
    QTest::newRow("bytes") << "en" << qint64(999) << "999 bytes";
    QTest::newRow("German") << "de" << qint64(1660000000) << "1,7 GB";
    QTest::newRow("French") << "fr" << qint64(1600000) << "1,6 Mo";
}

// A file's size below 10 of its unit keeps a decimal, written as the
// language writes it.
void LibSignalsTest::file_size_texts()
{
    QFETCH(QString, language);
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QVERIFY(test_support::use_english_texts());
    // The translator and the default locale are set only around the call and restored before
    // QCOMPARE, because a failing compare returns at once and would otherwise leave them in place
    // for later rows.
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(":/translations/tidewhistle_") + language));
    QCoreApplication::installTranslator(&translator);
    // A default-constructed QLocale captures the current default so that it can be restored.
    const QLocale saved;
    QLocale::setDefault(QLocale(language));
    const QString shown = LibTidewhistle::str_file_size(bytes);
    QLocale::setDefault(saved);
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(shown, text);
}

// The size is known only when the file's folder exists. A bare name with no folder counts as
// unknown, just like a missing folder.
void LibSignalsTest::disk_space_of_a_path_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("known");
    QTest::newRow("file in a folder") << QDir::tempPath() + "/card.cib" << true;
    QTest::newRow("file at the root") << "/card.cib" << true;
    QTest::newRow("folder that is missing") << "/no/such/folder/card.cib" << false;
    QTest::newRow("no folder at all") << "card.cib" << false;
}

void LibSignalsTest::disk_space_of_a_path()
{
    QFETCH(QString, path);
    QFETCH(bool, known);
    // A negative result means the space could not be determined.
    QCOMPARE(lib->get_disk_space(path) >= 0, known);
}

void LibSignalsTest::global_pointer_follows_the_object()
{
    QCOMPARE(LibTidewhistle::lib, lib);
    QCOMPARE(error_dispatcher, &lib->errors());
    // Deleting the object clears the global pointer, which the next check relies on.
    delete lib;
    lib = nullptr;
    QCOMPARE(LibTidewhistle::lib, nullptr);
    // Without the object the engine's messages go nowhere, harmlessly.
    msg(INTS("nobody listens"));
    QVERIFY(!cancelled());
    // A new object is created so that cleanup has one to delete.
    lib = new LibTidewhistle;
}

QTEST_MAIN(LibSignalsTest)
#include "test_lib_signals.moc"
