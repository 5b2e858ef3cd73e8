// The engine's messages reach the one sink, progress only on change.

#include "engine/core/engine_messages.h"

#include <QTranslator>
#include <QtTest>

#include <thread>
#include <vector>

namespace {

// Test double for EngineSink that records each call as "kind:text" in calls and each progress
// value in progress, so tests compare the exact sequence the engine produced. stop is what
// engine_cancelled reports, and answer is what engine_error returns.
struct RecordingSink : EngineSink {
    QStringList calls;
    QList<int> progress;
    bool stop = false;
    int answer = 0;

    void engine_msg(const QString& t) override { calls << "msg:" + t; }
    void engine_msgbox(const QString& t) override { calls << "msgbox:" + t; }
    void engine_fatal(const QString& t) override { calls << "fatal:" + t; }
    void engine_information(const QString& t) override { calls << "information:" + t; }
    void engine_warning(const QString& t) override { calls << "warning:" + t; }
    void engine_progress(int p) override { progress << p; }
    void engine_show_wait(const QString& t) override { calls << "show_wait:" + t; }
    void engine_hide_wait() override { calls << "hide_wait"; }
    bool engine_cancelled() const override { return stop; }
    // QString::arg on a bool gives 1 or 0, so set_ready's flag shows up as "end:1" or "end:0".
    void engine_recovery_end(bool c) override { calls << QString("end:%1").arg(c); }
    int engine_error(const QString& m, int code, const QVariant& arg) override
    {
        // The QVariant is read as a 64-bit integer, so an argument of 77 is recorded as
        // "error:Input/output error:-1:77".
        calls << QString("error:%1:%2:%3").arg(m).arg(code).arg(arg.toLongLong());
        return answer;
    }
};

// Translates the engine's texts in their context only.
class GermanTranslator : public QTranslator {
public:
    // Gives a German text for one source string, and only under the context "LibTidewhistle".
    // Every other lookup returns an empty string, which QCoreApplication treats as no translation,
    // so the original text is kept.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        if (QByteArray(context) == "LibTidewhistle" && QByteArray(source) == "Cache file reserved")
            return QStringLiteral("Cache-Datei reserviert");
        return {};
    }
    // The base translator has no file loaded and so would report itself empty; this override marks
    // it as holding translations.
    bool isEmpty() const override { return false; }
};

} // namespace

class EngineMessagesTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void progress_emits_only_on_change_data();
    void progress_emits_only_on_change();
    void progress_from_many_threads();
    void progress_within_a_span_data();
    void progress_within_a_span();
    void messages_are_formatted_and_forwarded();
    void texts_are_translated_in_the_library_context();
    void cancellation_follows_the_recovery_stop_flag();
    void errors_reach_the_dispatcher_or_answer_themselves();

private:
    // One sink per test object, reset by assignment in init so recorded calls, stop and answer
    // never carry over between tests.
    RecordingSink sink;
};

void EngineMessagesTest::init()
{
    // The sink is cleared and the progress memory reset before the sink is installed, so the first
    // report in each test counts as a change and is emitted.
    sink = RecordingSink();
    reset_progress_for_tests();
    set_engine_sink(&sink);
}

void EngineMessagesTest::cleanup()
{
    // Uninstalls the sink after every test so reports made between tests reach no recorder.
    set_engine_sink(nullptr);
}

void EngineMessagesTest::progress_emits_only_on_change_data()
{
    QTest::addColumn<QList<int>>("calls");
    QTest::addColumn<QList<int>>("emitted");
    // Rows give the values fed to report_progress in order and the values the sink should receive;
    // "repeat" sends 5 twice and expects one emission.
    QTest::newRow("repeat") << QList<int>{5, 5} << QList<int>{5};
    // The first value is emitted even when it is 0; a value going down too.
    QTest::newRow("start at zero, restart") << QList<int>{0, 0, 3, 3, 0} << QList<int>{0, 3, 0};
    // Each value differs from the one before it, so all four pass through.
    QTest::newRow("every change") << QList<int>{1, 2, 3, 100} << QList<int>{1, 2, 3, 100};
}

void EngineMessagesTest::progress_emits_only_on_change()
{
    QFETCH(QList<int>, calls);
    QFETCH(QList<int>, emitted);
    // Calls go straight to report_progress, so only what reaches sink.progress shows whether
    // repeats were dropped.
    for (int p : calls)
        report_progress(p);
    QCOMPARE(sink.progress, emitted);
}

void EngineMessagesTest::progress_within_a_span_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("calls");
    QTest::addColumn<QList<int>>("emitted");
    // from and to set the span, and raw values 0 to 100 are mapped into it. For example, with span
    // 60..100 the value 50 becomes 60 + 50*40/100 = 80.
    QTest::newRow("the whole bar") << 0 << 100 << QList<int>{0, 50, 100} << QList<int>{0, 50, 100};
    // A card's second volume goes on from where the first ended.
    QTest::newRow("the second of two volumes") << 60 << 100 << QList<int>{0, 1, 50, 100} << QList<int>{60, 80, 100};
    // With span 0..30, 50 maps to 15 and 100 maps to 30.
    QTest::newRow("the first of three") << 0 << 30 << QList<int>{0, 50, 100} << QList<int>{0, 15, 30};
    // -5 and 150 come out as the span's ends, 20 and 40, never outside them.
    QTest::newRow("out of range values stay within it") << 20 << 40 << QList<int>{-5, 150} << QList<int>{20, 40};
}

// Work done in parts fills its own stretch of one bar.
void EngineMessagesTest::progress_within_a_span()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, calls);
    QFETCH(QList<int>, emitted);
    set_progress_span(from, to);
    for (int p : calls)
        report_progress(p);
    QCOMPARE(sink.progress, emitted);
}

// Eight threads each send 42 two thousand times. The sink must still see exactly one value, which
// holds only if no two threads can both treat the same 42 as a change.
void EngineMessagesTest::progress_from_many_threads()
{
    // Every thread reports the same value over and over: one emission.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i)
                report_progress(42);
        });
    // Every thread is joined before comparing, so all 16000 reports have finished.
    for (auto& t : threads)
        t.join();
    QCOMPARE(sink.progress, QList<int>{42});
}

void EngineMessagesTest::messages_are_formatted_and_forwarded()
{
    // The format is printf-style: %llX prints upper-case hex without leading zeros, so 0x7E00
    // appears as "7E00".
    msg(INTS("Found Partition Boot Record at 0x%llX (sector %d)..."), 0x7E00ULL, 63);
    msgbox(INTS("File %s: write error %d"), "DSC01.JPG", 28);
    // error() reaches the sink as engine_fatal, hence the "fatal:" prefix.
    error(INTS("Not enough memory for fats (need %d bytes)"), 1024);
    show_wait(INTS("Determining the drive size."));
    hide_wait();
    // Entries are compared in call order, one sink entry per call.
    QCOMPARE(sink.calls, (QStringList{
                             "msg:Found Partition Boot Record at 0x7E00 (sector 63)...",
                             "msgbox:File DSC01.JPG: write error 28",
                             "fatal:Not enough memory for fats (need 1024 bytes)",
                             "show_wait:Determining the drive size.",
                             "hide_wait",
                         }));
}

void EngineMessagesTest::texts_are_translated_in_the_library_context()
{
    // QCoreApplication keeps argc by reference and needs a writable argv, so both are locals that
    // outlive the app.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // The test main creates no application, and translators need one, so this test makes its own.
    QCoreApplication app(argc, argv);

    // Before any translator is installed, the text passes through unchanged.
    report_information("Cache file reserved");
    // This one is also reported before installation, so it stays as written.
    report_warning("No translation for this one");
    GermanTranslator german;
    QCoreApplication::installTranslator(&german);
    // The same call now yields the German text, which shows report_information looks texts up
    // under the context "LibTidewhistle".
    report_information("Cache file reserved");
    // The translator is removed before german is destroyed, so the application holds no pointer to
    // it afterwards.
    QCoreApplication::removeTranslator(&german);

    QCOMPARE(sink.calls, (QStringList{
                             "information:Cache file reserved",
                             "warning:No translation for this one",
                             "information:Cache-Datei reserviert",
                         }));
}

void EngineMessagesTest::cancellation_follows_the_recovery_stop_flag()
{
    QVERIFY(!cancelled());
    QVERIFY(!wait_cancelled());
    // Raising the sink's flag is enough for both checks to turn true, so both read the sink on
    // every call.
    sink.stop = true;
    QVERIFY(cancelled());
    // The drive-size search stops when the recovery is cancelled.
    QVERIFY(wait_cancelled());
    // set_ready passes the sink's current stop flag to engine_recovery_end: true first gives
    // "end:1", then false gives "end:0".
    set_ready();
    sink.stop = false;
    set_ready();
    QCOMPARE(sink.calls, (QStringList{"end:1", "end:0"}));

    // With no sink installed, cancelled() reports false.
    set_engine_sink(nullptr);
    QVERIFY(!cancelled());
}

void EngineMessagesTest::errors_reach_the_dispatcher_or_answer_themselves()
{
    sink.answer = 0;
    // With a sink, report_error returns the sink's answer (here 0) and forwards the message, code
    // and argument.
    QCOMPARE(report_error("Input/output error", -1, QVariant(qlonglong(77))), 0);
    QCOMPARE(sink.calls, QStringList{"error:Input/output error:-1:77"});

    set_engine_sink(nullptr);
    // Without a sink, report_error emits a Qt warning containing the message, which ignoreMessage
    // absorbs, and returns -1 on its own.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Input/output error"));
    QCOMPARE(report_error("Input/output error", -1, QVariant(qlonglong(78))), -1);
}

QTEST_APPLESS_MAIN(EngineMessagesTest)
#include "test_engine_messages.moc"
