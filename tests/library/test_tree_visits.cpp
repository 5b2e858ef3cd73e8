// Tree visits: the calls a walk makes, in order, with the visit options,
// stopping on an operation's result or a cancel, and the signals it sends.

#include "tree_builder.h"

#include "engine/core/shared_state.h"
#include "engine/fat/volume_state.h"
#include "library/lib_tidewhistle.h"
#include "library/vfile.h"
#include "library/visiting_thread.h"

#include <QMutex>
#include <QtTest>

#include <atomic>

namespace {

// Records each call as "operation name" and answers from a table.
struct CallLog {
    // Guards calls and results, since record can run on the walk's thread while the test thread
    // reads them.
    QMutex mutex;
    QStringList calls;
    // A call missing from the table answers 0 through value(). walks() inserts -14 for its failing
    // call.
    QHash<QString, int> results; // "save B.JPG" -> result
    // The call that sleeps 300 ms after it is logged, so a test can act while that call runs. init
    // clears it before each test.
    QString slow;                // a call that takes a while
    // Set before the sleep starts, so the test thread can poll it with QTRY_VERIFY. It is atomic
    // because the two threads touch it without the mutex.
    std::atomic<bool> slow_started{false};

    // Logs the call under the lock, then sleeps outside the lock so the test can still read calls.
    // It then answers from results under a second lock.
    int record(const QString& call)
    {
        {
            QMutexLocker lock(&mutex);
            calls << call;
        }
        if (call == slow) {
            slow_started = true;
            QThread::msleep(300);
        }
        QMutexLocker lock(&mutex);
        return results.value(call);
    }
};

// An IDirFile whose operations only log "operation name" and return the answer from the CallLog
// table.
class RecordingFile : public IDirFile {
public:
    RecordingFile(CallLog* log_, const QString& name_) : log(log_), name(name_) {}
    int thumbnailize(const QVariant&) override { return log->record("thumbnailize " + name); }
    int save(const QVariant& args) override
    {
        const QList<QVariant> list = args.toList();
        // The SCall built in initTestCase passes {"/dest", true}. Any other shape returns 99
        // without logging, so a mismatch shows up when the call log is compared.
        if (list.size() != 2 || list[0].toString() != "/dest" || !list[1].toBool())
            return 99; // the arguments must arrive as given
        return log->record("save " + name);
    }

private:
    CallLog* log;
    QString name;
};

// Target factory for the visitor. It reads each entry's ticked state through VDir or VFile by
// path, then gives every entry a RecordingFile named after it. Because folders get one too, the
// log holds calls such as "thumbnailize DCIM".
VDirVisitor::TargetFactory recording(CallLog* log)
{
    return [log](const QFileInfo& entry, bool folder) {
        VDirVisitor::Target target;
        target.checked = folder ? VDir(entry.filePath()).checked() : VFile(entry.filePath()).checked();
        target.file = std::make_unique<RecordingFile>(log, entry.fileName());
        return target;
    };
}

} // namespace

class TreeVisitsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void walks_data();
    void walks();
    void cancel_while_an_operation_runs();
    void a_running_walk_is_not_restarted();
    void terminate_when_idle();
    void library_visit_and_cancel();
    void cancel_while_a_question_waits();

private:
    // Runs a walk to its end; the tree_end flags seen.
    QList<bool> walk(VisitingThread& thread, const QString& folder, QFlags<LibTidewhistle::VisitOption> options);

    // Created in init and deleted in cleanup, so the signal connections made on it last for one
    // test only.
    LibTidewhistle* lib = nullptr;
    CallLog log;
    // Filled by file_visited and tree_end respectively. Both are cleared in init.
    QStringList visited;
    QList<bool> ends;
    // The operations applied to each entry, in this order: thumbnailize, then save with ("/dest",
    // true).
    SCalls<IDirFile> calls;
};

void TreeVisitsTest::initTestCase()
{
    // cleanupTestCase sets this back to 250 once every test has run.
    thread_timing::set_handshake_delay_for_tests(1);
    calls = SCalls<IDirFile>{SCall<IDirFile>(&IDirFile::thumbnailize, {}),
                             SCall<IDirFile>(&IDirFile::save, {QString("/dest"), true})};
}

void TreeVisitsTest::cleanupTestCase()
{
    thread_timing::set_handshake_delay_for_tests(250);
}

// Builds this tree: root holds A.JPG, DCIM, E.JPG and EMPTY, and DCIM holds B.JPG, C.JPG and
// SUB{D.JPG}. C.JPG, SUB and D.JPG are unticked.
void TreeVisitsTest::init()
{
    fattype = FAT32;
    root.clear_children();
    using tree_builder::add;
    add(&root, "A.JPG", false, 10, 100);
    dir_t* dcim = add(&root, "DCIM", true, 3);
    add(dcim, "B.JPG", false, 11, 100);
    add(dcim, "C.JPG", false, 12, 100)->check_state = 0;
    dir_t* sub = add(dcim, "SUB", true, 4);
    sub->check_state = 0;
    add(sub, "D.JPG", false, 13, 100)->check_state = 0;
    add(&root, "E.JPG", false, 14, 100);
    add(&root, "EMPTY", true, 5);
    // With DCIM ticked, a CheckedOnly walk enters DCIM and visits B.JPG. It skips C.JPG and the
    // whole of SUB.
    dcim->check_state = 1;

    lib = new LibTidewhistle;
    log.calls.clear();
    log.results.clear();
    log.slow.clear();
    log.slow_started = false;
    visited.clear();
    ends.clear();
    // With lib as the context object, a signal sent from another thread is queued to the test
    // thread. visited and ends therefore fill only while the test spins the event loop with qWait
    // or QTRY_*.
    QObject::connect(lib, &LibTidewhistle::file_visited, lib, [this](const QString& f) { visited << f; });
    QObject::connect(lib, &LibTidewhistle::tree_end, lib, [this](bool c) { ends << c; });
}

void TreeVisitsTest::cleanup()
{
    delete lib;
    root.clear_children();
}

QList<bool> TreeVisitsTest::walk(VisitingThread& thread, const QString& folder, QFlags<LibTidewhistle::VisitOption> options)
{
    // A rejected visit returns an empty list, which fails any comparison against an expected
    // tree_end list.
    if (!thread.visit(VDir(folder), calls, options, recording(&log)))
        return {};
    // Waits up to 30 s for the first tree_end, then joins the thread.
    QDeadlineTimer deadline(30000);
    while (ends.isEmpty() && !deadline.hasExpired())
        QTest::qWait(5);
    thread.wait();
    QTest::qWait(10); // the last file_visited signals
    return ends;
}

void TreeVisitsTest::walks_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("cancelled");

    // Expands names into both logged calls in SCalls order. For example, both({"A.JPG"}) gives
    // {"thumbnailize A.JPG", "save A.JPG"}.
    const auto both = [](const QStringList& names) {
        QStringList out;
        for (const QString& n : names)
            out << "thumbnailize " + n << "save " + n;
        return out;
    };
    // Depth first: DCIM's own calls come before its children's, and SUB's contents come before
    // E.JPG. Folders get both operations, but only files appear in file_visited.
    QTest::newRow("whole tree, depth first") << "tidewhistle:" << 0 << ""
        << both({"A.JPG", "DCIM", "B.JPG", "C.JPG", "SUB", "D.JPG", "E.JPG", "EMPTY"})
        << QStringList{"A.JPG", "B.JPG", "C.JPG", "D.JPG", "E.JPG"} << false;
    // FilesOnly at the root does not descend into DCIM or EMPTY.
    QTest::newRow("files only") << "tidewhistle:" << int(LibTidewhistle::FilesOnly) << ""
        << both({"A.JPG", "E.JPG"}) << QStringList{"A.JPG", "E.JPG"} << false;
    QTest::newRow("ticked only") << "tidewhistle:" << int(LibTidewhistle::CheckedOnly) << ""
        << both({"A.JPG", "DCIM", "B.JPG", "E.JPG", "EMPTY"}) << QStringList{"A.JPG", "B.JPG", "E.JPG"} << false;
    QTest::newRow("one folder") << "tidewhistle:/DCIM" << int(LibTidewhistle::FilesOnly) << ""
        << both({"B.JPG", "C.JPG"}) << QStringList{"B.JPG", "C.JPG"} << false;
    QTest::newRow("empty folder") << "tidewhistle:/EMPTY" << 0 << "" << QStringList{} << QStringList{} << false;
    // The save of B.JPG answers -14 and ends the walk, so C.JPG is never called. Only A.JPG
    // reaches file_visited, and tree_end reports a cancel.
    QStringList stopped = both({"A.JPG", "DCIM"});
    stopped << "thumbnailize B.JPG" << "save B.JPG";
    QTest::newRow("an operation stops the walk") << "tidewhistle:" << 0 << "save B.JPG" << stopped
        << QStringList{"A.JPG"} << true;
}

void TreeVisitsTest::walks()
{
    QFETCH(QString, folder);
    QFETCH(int, options);
    QFETCH(QString, failing);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, files);
    QFETCH(bool, cancelled);
    if (!failing.isEmpty())
        log.results.insert(failing, -14);
    VisitingThread thread;
    // Each walk must send exactly one tree_end, and its flag must equal the row's cancelled.
    QCOMPARE(walk(thread, folder, QFlags<LibTidewhistle::VisitOption>(options)), QList<bool>{cancelled});
    QCOMPARE(log.calls, expected);
    QStringList names;
    // file_visited carries full scheme paths, and only the names are compared.
    for (const QString& path : visited) {
        QVERIFY(path.startsWith("tidewhistle:/"));
        names << QFileInfo(path).fileName();
    }
    QCOMPARE(names, files);
}

void TreeVisitsTest::cancel_while_an_operation_runs()
{
    log.slow = "save B.JPG";
    VisitingThread thread;
    QVERIFY(thread.visit(VDir(), calls, {}, recording(&log)));
    QTRY_VERIFY(log.slow_started.load());
    // thread.isFinished() is checked right after, so terminate returns only once the thread has
    // stopped. The slow save of B.JPG stays the last logged call.
    thread.terminate(); // the operation finishes; nothing after it starts
    QVERIFY(thread.isFinished());
    QTRY_COMPARE(ends, QList<bool>{true});
    QCOMPARE(log.calls.last(), QString("save B.JPG"));

    // The request is spent: a new walk goes through.
    ends.clear();
    log.calls.clear();
    log.slow.clear();
    QCOMPARE(walk(thread, "tidewhistle:", {}), QList<bool>{false});
    // 16 calls are 8 entries times 2 operations, as in the whole-tree row. The earlier cancel does
    // not reach this walk.
    QCOMPARE(log.calls.size(), 16);
}

void TreeVisitsTest::a_running_walk_is_not_restarted()
{
    // Slowing the first call keeps the first walk running while the second visit is tried. That
    // visit is refused, and the first walk ends once, uncancelled.
    log.slow = "save A.JPG";
    VisitingThread thread;
    QVERIFY(thread.visit(VDir(), calls, {}, recording(&log)));
    QVERIFY(!thread.visit(VDir(), calls, {}, recording(&log)));
    QTRY_COMPARE(ends, QList<bool>{false});
}

void TreeVisitsTest::terminate_when_idle()
{
    VisitingThread thread;
    // A thread that never ran must come back from terminate without being left running.
    thread.terminate();
    QVERIFY(!thread.isRunning());
}

void TreeVisitsTest::library_visit_and_cancel()
{
    // Through the library with the real files: thumbnailize of hand-made
    // nodes renders nothing but must not stop the walk.
    const SCalls<IDirFile> thumbs{SCall<IDirFile>(&IDirFile::thumbnailize, {})};
    QVERIFY(lib->visit_tree(VDir(), thumbs, LibTidewhistle::FilesOnly));
    QTRY_COMPARE(ends, QList<bool>{false});
    lib->cancel_tree(); // nothing runs: returns at once
    // A cancel with nothing running must not leave the error dispatcher disabled.
    QVERIFY(!error_dispatcher->is_disabled());
}

void TreeVisitsTest::cancel_while_a_question_waits()
{
    // A copy fails and the page has not answered yet when the user cancels.
    QList<int> asked;
    QObject::connect(lib, &LibTidewhistle::error_handler, lib,
                     [&asked](const QString&, int code, const QVariant&) { asked << code; });
    // The shared visiting_thread is used because the walk must be stopped by lib->cancel_tree
    // below.
    VisitingThread* thread = visiting_thread;
    QVERIFY(thread);
    const auto failing = [](const QFileInfo& entry, bool) {
        struct FailingSave : IDirFile {
            QString name;
            int thumbnailize(const QVariant&) override { return 0; }
            // The dispatcher's answer becomes save's result. The error_handler signal it triggers
            // is what the test records in asked.
            int save(const QVariant&) override { return error_dispatcher->handle_error("No space left on device", -14, name); }
        };
        VDirVisitor::Target target;
        auto file = std::make_unique<FailingSave>();
        file->name = entry.fileName();
        target.file = std::move(file);
        return target;
    };
    QVERIFY(thread->visit(VDir(), calls, {}, failing));
    // Cancels only once the question has reached the test thread, so the cancel arrives while it
    // is pending.
    QTRY_VERIFY(!asked.isEmpty());
    lib->cancel_tree(); // a hang fails on the test's timeout
    QTRY_COMPARE(ends, QList<bool>{true});
    // One question only: no later file's save is reached after the cancel.
    QCOMPARE(asked, QList<int>{-14});
}

QTEST_GUILESS_MAIN(TreeVisitsTest)
#include "test_tree_visits.moc"
