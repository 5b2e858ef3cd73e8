// What the backup, erase and test report at their end, from the record of
// what the run really did: the test's summary table for every way a test can
// end (its subtitle, colours, figures, advice and the error list behind
// "View details"), the erase's and the backup's closing texts, the time and
// speed texts, and whether a backup file fits where the user wants it.

#include "engine/io/drive.h"
#include "library/backup_destination.h"
#include "library/lib_tidewhistle.h"
#include "summary_table.h"
#include "ui_support.h"
#include "wizard/save_image_page.h"
#include "wizard/visit_report.h"

#include <QtTest>

using test_support::colour_of;
using test_support::row_of;
using test_support::value_of;

namespace {

// Builds a logical drive named sdb1 of the given size. test_report takes it as the card, so the
// expected "Card size" row is this drive's own str_size().
VDrive card(qint64 size)
{
    VDrive drive;
    drive.name = QStringLiteral("sdb1");
    drive.kind = VDrive::LogicalDrive;
    drive.size = size;
    return drive;
}

// Builds a run record where the error counts and the listed messages are set independently, so a
// record can count more errors than it lists. Byte count, speed and a run of exactly 32 seconds
// are fixed, so every report built from it shows a "Total time" of 00:00:32.
VisitRecord record(VisitRecord::Outcome outcome, int read, int write, int listed)
{
    VisitRecord r;
    r.outcome = outcome;
    r.read_errors = read;
    r.write_errors = write;
    // Each listed line carries the offset i*512 as eight zero-padded hex digits, so every line
    // differs and each can be looked for on its own in the details.
    for (int i = 0; i < listed; ++i)
        r.messages << QStringLiteral("Read error at %1 : Input/output error").arg(i * 512, 8, 16, QLatin1Char('0'));
    // Matches card(64'000'000) in test_summaries; stopped_writing_reports raises it when more than
    // half of it was written.
    r.bytes = 64'000'000;
    r.speed = 2'000'000;
    r.start = QDateTime(QDate(2024, 3, 1), QTime(10, 0, 0));
    // Start and end are whole seconds apart with no milliseconds, so the total cannot be rounded
    // either way.
    r.end = r.start.addSecs(32);
    return r;
}

} // namespace

// Lets the Outcome enum serve as a QTest data column in addColumn and QFETCH.
Q_DECLARE_METATYPE(VisitRecord::Outcome)

class VisitReportTest : public QObject {
    Q_OBJECT

private slots:
    // A fresh UiTestScope is made before each test function runs and dropped after it, so no scope
    // outlives its test.
    void init() { scope = std::make_unique<ui_support::UiTestScope>(); }
    void cleanup() { scope.reset(); }

    void time_and_speed_texts_data();
    void time_and_speed_texts();
    void summary_row_colours_data();
    void summary_row_colours();
    void test_summaries_data();
    void test_summaries();
    void summary_times_data();
    void summary_times();
    void total_time_agrees_with_the_times_shown_data();
    void total_time_agrees_with_the_times_shown();
    void erase_and_backup_reports_data();
    void erase_and_backup_reports();
    void stopped_writing_reports_data();
    void stopped_writing_reports();
    void erase_stopped_once_all_was_written_data();
    void erase_stopped_once_all_was_written();
    void free_space_data();
    void free_space();

private:
    // Owned here only between init and cleanup; it is null outside a test.
    std::unique_ptr<ui_support::UiTestScope> scope;
};

// duration_text gives hours:minutes:seconds. Hours do not wrap at a day and widen past two digits,
// and a negative span reads as zero. For example, 3725 s is 1 h (3600) + 2 min (120) + 5 s, giving
// 01:02:05.
void VisitReportTest::time_and_speed_texts_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("time");
    QTest::newRow("83 s") << qint64(83) << "00:01:23";
    QTest::newRow("0 s") << qint64(0) << "00:00:00";
    QTest::newRow("an hour, two minutes and five seconds") << qint64(3725) << "01:02:05";
    QTest::newRow("25 hours go on past a day") << qint64(25 * 3600) << "25:00:00";
    QTest::newRow("a hundred hours") << qint64(100 * 3600 + 59) << "100:00:59";
    QTest::newRow("a clock set back counts as none") << qint64(-5) << "00:00:00";
}

void VisitReportTest::time_and_speed_texts()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, time);
    QCOMPARE(duration_text(seconds), time);
    // speed_text is the size text of the byte rate followed by "/s", and a rate of zero reads "0
    // bytes/s". Both hold whatever row is running.
    QCOMPARE(speed_text(1'500'000), LibTidewhistle::str_size(1'500'000) + QStringLiteral("/s"));
    QCOMPARE(speed_text(0), QStringLiteral("0 bytes/s"));
}

// The label cell is always black on white. The value cell is plain for Qt::transparent, and for
// any other colour it is filled with that colour in lowercase hex and holds bold white text.
void VisitReportTest::summary_row_colours_data()
{
    QTest::addColumn<int>("colour");
    QTest::addColumn<QString>("row");
    const QString label = QStringLiteral("<tr><td align=center bgcolor=\"#FFFFFF\"><font color=\"#000000\">Read "
                                         "errors</font></td>");
    QTest::newRow("none") << int(Qt::transparent) << label + "<td align=right>0</td></tr>";
    QTest::newRow("dark green") << int(Qt::darkGreen)
                                << label + "<td align=right bgcolor=\"#008000\"><b><font color=\"#ffffff\">0</font></b></td></tr>";
    QTest::newRow("red") << int(Qt::red)
                         << label + "<td align=right bgcolor=\"#ff0000\"><b><font color=\"#ffffff\">0</font></b></td></tr>";
}

void VisitReportTest::summary_row_colours()
{
    QFETCH(int, colour);
    QFETCH(QString, row);
    // The colour goes through int because the data column is declared as int.
    QCOMPARE(summary_row(QStringLiteral("Read errors"), QStringLiteral("0"), Qt::GlobalColor(colour)), row);
}

// Each row gives one way a test can end, with its counts, and what the report must then show. A
// read_colour of "none" expects the read row to be there but with no coloured value, while an
// empty one expects no table at all.
void VisitReportTest::test_summaries_data()
{
    QTest::addColumn<VisitRecord::Outcome>("outcome");
    QTest::addColumn<bool>("read_write");
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("write");
    QTest::addColumn<int>("listed");
    QTest::addColumn<QString>("subtitle");     // the subtitle holds this
    QTest::addColumn<bool>("red");             // the subtitle is red
    QTest::addColumn<QString>("read_colour");  // empty: no table
    QTest::addColumn<QString>("write_colour"); // empty: no write row
    QTest::addColumn<QString>("advice");       // empty: none
    QTest::addColumn<QString>("listed_text");  // empty: none
    QTest::addColumn<bool>("trouble");

    using O = VisitRecord;
    // Pieces the subtitle and text must contain; the advice differs between a read/write test with
    // errors and a read-only one.
    const QString finished = QStringLiteral("Tidewhistle has finished testing the card.");
    const QString errors = QStringLiteral("Errors were found during the test.");
    const QString erase_advice = QStringLiteral("erase the card completely");
    const QString reader_advice = QStringLiteral("run the test again, using a different card reader");
    QTest::newRow("read-only test, no error")
        << O::Finished << false << 0 << 0 << 0 << finished << false << "008000" << "" << "" << "" << false;
    QTest::newRow("read/write test, no error")
        << O::Finished << true << 0 << 0 << 0 << finished << false << "008000" << "008000" << "" << "" << false;
    QTest::newRow("read/write test with read errors")
        << O::Finished << true << 3 << 0 << 3 << errors << true << "ff0000" << "008000" << erase_advice << "" << true;
    QTest::newRow("read/write test with write errors")
        << O::Finished << true << 0 << 2 << 2 << errors << true << "008000" << "ff0000" << erase_advice << "" << true;
    QTest::newRow("read-only test with read errors")
        << O::Finished << false << 2 << 0 << 2 << errors << true << "ff0000" << "" << reader_advice << "" << true;
    // Write errors counted in a read-only test must be ignored: green, no write row, no advice,
    // empty details.
    QTest::newRow("a read-only test has no write errors")
        << O::Finished << false << 0 << 4 << 0 << finished << false << "008000" << "" << "" << "" << false;
    // Counted errors are 5 + 1 = 6 but only 2 lines are listed, so the report must say "2 errors
    // listed out of 6".
    QTest::newRow("errors counted but not all listed")
        << O::Finished << true << 5 << 1 << 2 << errors << true << "ff0000" << "ff0000" << erase_advice
        << "2 errors listed out of 6" << true;
    // A cancelled run with no error must not show green, since the card was not read to its end.
    QTest::newRow("cancelled without error: no green")
        << O::Cancelled << true << 0 << 0 << 0 << "cancelled before the end of the card" << false << "none"
        << "none" << "" << "" << true;
    QTest::newRow("cancelled after an error")
        << O::Cancelled << false << 1 << 0 << 1 << "cancelled before the end of the card" << false << "ff0000" << ""
        << reader_advice << "" << true;
    QTest::newRow("stopped by a failure")
        << O::Stopped << false << 0 << 0 << 0 << "stopped before the end of the card" << true << "none" << "" << ""
        << "" << true;
    QTest::newRow("confirmation refused: no figures")
        << O::Declined << true << 0 << 0 << 0 << "The card was not tested." << false << "" << "" << "" << "" << true;
    QTest::newRow("could not start: no figures")
        << O::Failed << true << 0 << 0 << 0 << "The card could not be tested." << true << "" << "" << "" << "" << true;
}

// Builds the record, renders the test report for a 64,000,000-byte card, then checks the subtitle,
// the table rows, the advice and the details against the row.
void VisitReportTest::test_summaries()
{
    QFETCH(VisitRecord::Outcome, outcome);
    QFETCH(bool, read_write);
    QFETCH(int, read);
    QFETCH(int, write);
    QFETCH(int, listed);
    QFETCH(QString, subtitle);
    QFETCH(bool, red);
    QFETCH(QString, read_colour);
    QFETCH(QString, write_colour);
    QFETCH(QString, advice);
    QFETCH(QString, listed_text);
    QFETCH(bool, trouble);

    VisitRecord r = record(outcome, read, write, listed);
    // The failure text holds HTML tags so the Failed case can check that it reaches the text
    // escaped.
    r.failure = QStringLiteral("Device or <b>resource</b> busy");
    const FinalTexts texts = test_report(r, card(64'000'000), read_write);
    QCOMPARE(texts.title, QStringLiteral("End of card testing"));
    QVERIFY2(texts.subtitle.contains(subtitle), qPrintable(texts.subtitle));
    // A red subtitle is found by the uppercase "#FF0000", which the lowercase row colours cannot
    // match.
    QCOMPARE(texts.subtitle.contains(QStringLiteral("#FF0000")), red);
    QCOMPARE(texts.trouble, trouble);

    const QString read_row = row_of(texts.text, QStringLiteral("Read errors"));
    const QString write_row = row_of(texts.text, QStringLiteral("Write errors"));
    // Declined and Failed runs show no table and no details at all.
    if (read_colour.isEmpty()) {
        // No table at all: figures of another run must not show.
        QVERIFY(!texts.text.contains(QStringLiteral("<table")));
        QVERIFY(texts.details.isEmpty());
        if (outcome == VisitRecord::Failed)
            QVERIFY(texts.text.contains(QStringLiteral("Device or &lt;b&gt;resource&lt;/b&gt; busy")));
        return;
    }
    // The table has one <tr> more than its summary rows; a read/write test adds the "Write errors"
    // row, giving 8 instead of 7.
    QCOMPARE(texts.text.count(QStringLiteral("<tr>")), 1 + (read_write ? 7 : 6));
    QCOMPARE(colour_of(read_row), read_colour);
    QCOMPARE(value_of(read_row), QString::number(read));
    if (write_colour.isEmpty()) {
        QVERIFY(write_row.isEmpty());
    } else {
        QCOMPARE(colour_of(write_row), write_colour);
        QCOMPARE(value_of(write_row), QString::number(write));
    }
    // The card's own size text must show, not a size taken from the record.
    QCOMPARE(value_of(row_of(texts.text, QStringLiteral("Card size"))), card(64'000'000).str_size());
    QCOMPARE(value_of(row_of(texts.text, QStringLiteral("Total time"))), QStringLiteral("00:00:32"));
    // Without advice, no sentence about a failing card may appear.
    if (advice.isEmpty()) {
        QVERIFY(!texts.text.contains(QStringLiteral("failing")));
    } else {
        QVERIFY(texts.text.contains(QStringLiteral("This may indicate that the memory card is failing.")));
        QVERIFY(texts.text.contains(advice));
    }
    // The details hold every line listed, and say how many of how many.
    const bool errors = read + (read_write ? write : 0) > 0;
    QCOMPARE(texts.details.isEmpty(), !errors);
    for (const QString& line : std::as_const(r.messages))
        QVERIFY(texts.details.contains(line));
    // The "listed out of" note shows only when fewer lines are listed than errors counted, and the
    // details then open with it.
    QCOMPARE(texts.text.contains(QStringLiteral("listed out of")), !listed_text.isEmpty());
    if (!listed_text.isEmpty()) {
        QVERIFY2(texts.text.contains(listed_text), qPrintable(texts.text));
        QVERIFY(texts.details.startsWith(listed_text));
    }
}

// Dates show only when start and end fall on different days. For example, 23:59:00 plus 120 s ends
// at 00:01:00 the next day, so both moments carry their dates.
void VisitReportTest::summary_times_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("total");
    QTest::addColumn<bool>("dates"); // start and end show their dates
    const QDateTime morning(QDate(2024, 3, 1), QTime(10, 0, 0));
    QTest::newRow("same day") << morning.addSecs(17) << qint64(3725) << "01:02:05" << false;
    QTest::newRow("past midnight") << QDateTime(QDate(2024, 3, 1), QTime(23, 59, 0)) << qint64(120) << "00:02:00"
                                   << true;
    QTest::newRow("more than a day") << morning << qint64(25 * 3600) << "25:00:00" << true;
}

// The walk's moments carry milliseconds, the rows show seconds: the total
// is the difference of the shown times, never a second short of it.
void VisitReportTest::total_time_agrees_with_the_times_shown_data()
{
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<QString>("total");
    // The real span is 4.2 s, but the shown times are 10:00:00 and 10:00:05, so the total must
    // read 00:00:05.
    QTest::newRow("late start, early end") << QTime(10, 0, 0, 900) << QTime(10, 0, 5, 100) << "00:00:05";
    QTest::newRow("early start, late end") << QTime(10, 0, 0, 100) << QTime(10, 0, 5, 900) << "00:00:05";
    // Both moments show 10:00:00, so the total is zero although 0.8 s passed.
    QTest::newRow("within one second") << QTime(10, 0, 0, 100) << QTime(10, 0, 0, 900) << "00:00:00";
    // Only 2 ms pass, but the shown seconds differ by one, so the total is one second.
    QTest::newRow("across a second") << QTime(10, 0, 0, 999) << QTime(10, 0, 1, 1) << "00:00:01";
    // The shown 09:59:59 and 11:02:04 are 3725 s apart, which is 01:02:05.
    QTest::newRow("an hour and more") << QTime(9, 59, 59, 500) << QTime(11, 2, 4, 200) << "01:02:05";
}

// Moves the record's start and end onto the row's times on a single day and compares the "Total
// time" row with the expected text and with the span between the shown start and end.
void VisitReportTest::total_time_agrees_with_the_times_shown()
{
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(QString, total);
    VisitRecord r = record(VisitRecord::Finished, 0, 0, 0);
    r.start = QDateTime(QDate(2024, 3, 1), start);
    r.end = QDateTime(QDate(2024, 3, 1), end);
    const FinalTexts texts = test_report(r, card(1'000'000'000), false);
    QCOMPARE(value_of(row_of(texts.text, QStringLiteral("Total time"))), total);
    // The rows show whole seconds: the total is the time between them.
    const QTime shown_start = QTime::fromString(value_of(row_of(texts.text, QStringLiteral("Start time"))),
                                                QStringLiteral("HH:mm:ss"));
    const QTime shown_end = QTime::fromString(value_of(row_of(texts.text, QStringLiteral("End time"))),
                                              QStringLiteral("HH:mm:ss"));
    // Parsing with HH:mm:ss succeeds only when the rows show a bare time; if they also show a
    // date, this second check is skipped.
    if (shown_start.isValid() && shown_end.isValid())
        QCOMPARE(duration_text(shown_start.secsTo(shown_end)), total);
}

// Checks the start and end rows against moment_text and checks when they carry a date, their
// seconds and the lack of a time zone.
void VisitReportTest::summary_times()
{
    QFETCH(QDateTime, start);
    QFETCH(qint64, seconds);
    QFETCH(QString, total);
    QFETCH(bool, dates);
    VisitRecord r = record(VisitRecord::Finished, 0, 0, 0);
    r.start = start;
    r.end = start.addSecs(seconds);
    const FinalTexts texts = test_report(r, card(1'000'000'000), false);
    QCOMPARE(value_of(row_of(texts.text, QStringLiteral("Total time"))), total);
    const QString start_text = value_of(row_of(texts.text, QStringLiteral("Start time")));
    const QString end_text = value_of(row_of(texts.text, QStringLiteral("End time")));
    // moment_text takes the other moment as its second argument, so start and end swap places;
    // that other moment decides whether the date is shown.
    QCOMPARE(start_text, moment_text(r.start, r.end));
    QCOMPARE(end_text, moment_text(r.end, r.start));
    const QLocale locale;
    // The date is looked for in the default locale's short format, the same one the expected row
    // flag is judged by.
    QCOMPARE(start_text.contains(locale.toString(r.start.date(), QLocale::ShortFormat)), dates);
    QCOMPARE(end_text.contains(locale.toString(r.end.date(), QLocale::ShortFormat)), dates);
    // The seconds, and no time zone.
    QVERIFY(start_text.contains(QStringLiteral(":%1").arg(r.start.time().second(), 2, 10, QLatin1Char('0'))));
    const QString zone = r.start.timeZoneAbbreviation();
    // An empty abbreviation would match every text, so the check is skipped then.
    QVERIFY(zone.isEmpty() || !start_text.contains(zone));
    QVERIFY(value_of(row_of(texts.text, QStringLiteral("Average speed"))).endsWith(QStringLiteral("/s")));
}

// Each row gives the erase or the backup, its counts and the title and text fragment the closing
// report must hold.
void VisitReportTest::erase_and_backup_reports_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("write");
    QTest::addColumn<int>("listed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text"); // the text holds this
    QTest::addColumn<bool>("trouble");
    QTest::newRow("erase without error")
        << "erase" << 0 << 0 << 0 << "End of card erasing" << "Card was successfully erased." << false;
    QTest::newRow("erase with write errors")
        << "erase" << 0 << 3 << 3 << "End of card erasing" << "The card could not be erased completely." << true;
    // Four write errors counted but one listed, so the erase report must say "1 error listed out
    // of 4".
    QTest::newRow("erase with errors not all listed")
        << "erase" << 0 << 4 << 1 << "End of card erasing" << "1 error listed out of 4" << true;
    QTest::newRow("backup without error")
        << "backup" << 0 << 0 << 0 << "Card image backup successful"
        << "Card image backup file was successfully created." << false;
    // The backup report must give the count of unreadable sectors, taken from the read errors.
    QTest::newRow("backup with unreadable sectors")
        << "backup" << 7 << 0 << 7 << "Card image backup with unreadable sectors"
        << "could not be read (unreadable sectors: 7)" << true;
}

void VisitReportTest::erase_and_backup_reports()
{
    QFETCH(QString, task);
    QFETCH(int, read);
    QFETCH(int, write);
    QFETCH(int, listed);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, trouble);
    const VisitRecord r = record(VisitRecord::Finished, read, write, listed);
    // The path holds HTML tags so the report can be checked to show it escaped.
    const QString path = QStringLiteral("/home/user/<i>cards</i>/card_image.cib");
    // Any task other than "erase" renders the backup report.
    const FinalTexts texts = task == QLatin1String("erase") ? erase_report(r) : backup_report(r, path);
    QCOMPARE(texts.title, title);
    QVERIFY2(texts.text.contains(text), qPrintable(texts.text));
    QCOMPARE(texts.trouble, trouble);
    // Trouble and a red subtitle go together in both reports.
    QCOMPARE(texts.subtitle.contains(QStringLiteral("#FF0000")), trouble);
    // No success words after errors.
    QCOMPARE(texts.text.contains(QStringLiteral("success")), !trouble);
    QCOMPARE(texts.details.isEmpty(), !trouble);
    if (task == QLatin1String("backup")) {
        // The path must show escaped and never raw.
        QVERIFY(texts.text.contains(path.toHtmlEscaped()));
        QVERIFY(!texts.text.contains(path));
    }
}

// Each row gives the task, how the run ended, how many bytes had been written and how many chunks
// failed, for erase and read/write runs alike, plus one read-only run.
void VisitReportTest::stopped_writing_reports_data()
{
    QTest::addColumn<QString>("task"); // "erase", "readwrite" or "read"
    QTest::addColumn<VisitRecord::Outcome>("outcome");
    QTest::addColumn<qint64>("written");
    QTest::addColumn<int>("write_errors");
    QTest::addColumn<QString>("subtitle"); // the subtitle holds this
    QTest::addColumn<bool>("red");

    using O = VisitRecord;
    const QString cancelled = QStringLiteral("cancelled before the end of the card");
    const QString stopped = QStringLiteral("stopped before the end of the card");
    // This local size of 64,000,000 bytes hides the card() helper inside this function.
    const qint64 card = 64'000'000;
    for (const char* task : {"erase", "readwrite"}) {
        const QString name = QLatin1String(task);
        QTest::newRow(qPrintable(name + ", cancelled at the start")) << name << O::Cancelled << qint64(0) << 0
                                                                    << cancelled << false;
        QTest::newRow(qPrintable(name + ", cancelled midway")) << name << O::Cancelled << card / 2 << 0 << cancelled
                                                              << false;
        // Cancelled 262,144 bytes before the end, so the report still must not treat the card as
        // fully written.
        QTest::newRow(qPrintable(name + ", cancelled near the end"))
            << name << O::Cancelled << card - 262'144 << 0 << cancelled << false;
        // 5,000,000,000 bytes exceeds what 32 bits can count, so the written size must survive as
        // a 64-bit value.
        QTest::newRow(qPrintable(name + ", past 4 GiB")) << name << O::Cancelled << qint64(5'000'000'000) << 0
                                                        << cancelled << false;
        QTest::newRow(qPrintable(name + ", stopped by a failure midway"))
            << name << O::Stopped << card / 2 << 0 << stopped << true;
        // Two chunks that could not be written, both counted and listed.
        QTest::newRow(qPrintable(name + ", cancelled with chunks not written"))
            << name << O::Cancelled << card / 4 << 2 << cancelled << false;
    }
    // A read-only test writes nothing, yet must not say "Nothing was written".
    QTest::newRow("a read-only test writes nothing") << "read" << O::Cancelled << qint64(0) << 0 << cancelled << false;
}

// An erase or read/write test that stopped before the end tells how far it
// wrote over the card, or that it wrote nothing; never a success.
void VisitReportTest::stopped_writing_reports()
{
    QFETCH(QString, task);
    QFETCH(VisitRecord::Outcome, outcome);
    QFETCH(qint64, written);
    QFETCH(int, write_errors);
    QFETCH(QString, subtitle);
    QFETCH(bool, red);
    // The write errors are both counted and listed, so the details hold one line per failed chunk.
    VisitRecord r = record(outcome, 0, write_errors, write_errors);
    r.written = written;
    // For example, 5,000,000,000 written raises the card to 10,000,000,000 bytes, so what was
    // written always stays short of the whole card.
    r.bytes = qMax(r.bytes, 2 * written); // a card larger than what was written
    const bool erase = task == QLatin1String("erase");
    // An erase gets its own report; a test is read/write only for the "readwrite" task.
    const FinalTexts texts = erase ? erase_report(r) : test_report(r, card(r.bytes), task == QLatin1String("readwrite"));
    QVERIFY2(texts.subtitle.contains(subtitle), qPrintable(texts.subtitle));
    QCOMPARE(texts.subtitle.contains(QStringLiteral("#FF0000")), red);
    QVERIFY(texts.trouble);
    QVERIFY(!texts.text.contains(QStringLiteral("success")));
    // The expected sentence is translated in the context of the page that writes it, so it matches
    // the report under any loaded translation.
    const char* context = erase ? "ErasePage" : "TestPage";
    const QString nothing = QCoreApplication::translate(context, "Nothing was written to the card.");
    const QString size = LibTidewhistle::str_size(written);
    // A read-only run mentions neither nothing written nor a written range.
    if (task == QLatin1String("read")) {
        QVERIFY(!texts.text.contains(nothing));
        QVERIFY(!texts.text.contains(QStringLiteral("from its start")));
    } else if (written == 0) {
        QVERIFY2(texts.text.contains(nothing), qPrintable(texts.text));
        QVERIFY(!texts.text.contains(QStringLiteral("from its start")));
    } else {
        // The size text truncates: the bytes follow it.
        QVERIFY2(texts.text.contains(QStringLiteral("from its start up to %1 (%L2 bytes):").arg(size).arg(written)),
                 qPrintable(texts.text));
        QVERIFY(texts.text.contains(QStringLiteral("gone")));
        QVERIFY(!texts.text.contains(nothing));
    }
    // Any erase that stopped after writing some bytes must call the card only partly erased.
    if (erase && written > 0)
        QVERIFY(texts.text.contains(QCoreApplication::translate("ErasePage", "The card was only partly erased.")));
    // Chunks that could not be written are told too; the details list them.
    QCOMPARE(texts.text.contains(QStringLiteral("could not be written: %1").arg(write_errors)), erase && write_errors > 0);
    // The details are filled exactly when some chunk failed to be written.
    QCOMPARE(texts.details.isEmpty(), write_errors == 0);
}

// The rows cover an erase that wrote everything but still ended cancelled or stopped, with and
// without a failing flush.
void VisitReportTest::erase_stopped_once_all_was_written_data()
{
    QTest::addColumn<VisitRecord::Outcome>("outcome");
    QTest::addColumn<int>("write_errors");
    QTest::newRow("cancelled while its writes were flushed") << VisitRecord::Cancelled << 0;
    QTest::newRow("stopped after its last write") << VisitRecord::Stopped << 0;
    QTest::newRow("cancelled, the flush failing") << VisitRecord::Cancelled << 1;
}

// An erase that wrote every byte of the card before it was stopped erased
// it: never "partly".
void VisitReportTest::erase_stopped_once_all_was_written()
{
    QFETCH(VisitRecord::Outcome, outcome);
    QFETCH(int, write_errors);
    VisitRecord r = record(outcome, 0, write_errors, write_errors);
    // Every byte of the card was written before the run ended.
    r.written = r.bytes;
    const FinalTexts texts = erase_report(r);
    // Subtitle and text are searched together, since "partly" wording in either would be wrong.
    const QString all = texts.subtitle + texts.text;
    for (const QString& partly : {QCoreApplication::translate("ErasePage", "The card was only partly erased."),
                                  QStringLiteral("still holds its old data"), QStringLiteral("before the end")})
        QVERIFY2(!all.contains(partly), qPrintable(all));
    // With no failed write, the erase counts as a full success despite the cancelled or stopped
    // outcome.
    if (write_errors == 0) {
        QVERIFY2(texts.text.contains(QCoreApplication::translate("ErasePage", "<b>Card was successfully erased.</b><br><br>The card is now totally empty.")),
                 qPrintable(texts.text));
        QVERIFY(!texts.trouble);
    } else {
        QVERIFY2(texts.text.contains(QCoreApplication::translate("ErasePage", "The card could not be erased completely.")),
                 qPrintable(texts.text));
        QVERIFY(texts.trouble);
    }
}

// Each row gives the card size, the free bytes, the size of a file being replaced, whether the
// disk is FAT, and the target path, with the verdict and the refusal text expected.
void VisitReportTest::free_space_data()
{
    QTest::addColumn<qint64>("card");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<qint64>("existing");
    QTest::addColumn<bool>("fat");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("verdict");
    QTest::addColumn<QString>("problem"); // the refusal holds this

    // The free room a backup must leave beyond its own size.
    const qint64 margin = backup_space_margin;
    const qint64 card = 64'000'000;
    const qint64 cib = card + 190; // header and trailer
    const QString image = QStringLiteral("/backups/card.cib");
    const QString raw = QStringLiteral("/backups/card.img");
    using S = BackupSpace;
    QTest::newRow("enough") << card << 4 * cib << qint64(0) << false << image << int(S::Enough) << "";
    // A free space of exactly the file size plus the margin is enough; one byte less is refused.
    QTest::newRow("exactly enough") << card << cib + margin << qint64(0) << false << image << int(S::Enough) << "";
    QTest::newRow("one byte short") << card << cib + margin - 1 << qint64(0) << false << image << int(S::TooLittle)
                                    << "not enough free disk space";
    // A raw .img copy is exactly the card size, so card plus margin suffices.
    QTest::newRow("a raw copy has no header") << card << card + margin << qint64(0) << false << raw << int(S::Enough)
                                              << "";
    // A free space of -1 means it could not be told, which gives Unknown rather than a refusal for
    // lack of room.
    QTest::newRow("unknown free space") << card << qint64(-1) << qint64(0) << false << image << int(S::Unknown)
                                        << "cannot tell the free space of /backups";
    // The replaced file's bytes are freed, so margin plus an existing file of the image's size is
    // exactly enough.
    QTest::newRow("the file it replaces counts") << card << margin << cib << false << image << int(S::Enough) << "";
    QTest::newRow("the file it replaces is not enough")
        << card << margin - 1 << cib << false << image << int(S::TooLittle) << "not enough free disk space";
    // A file of exactly 4 GiB is too large for FAT, while one of fat_file_limit bytes fits, so
    // that limit is the largest size allowed.
    QTest::newRow("over 4 GiB on FAT") << qint64(4) * 1024 * 1024 * 1024 << (qint64(1) << 40) << qint64(0) << true << raw
                                       << int(S::TooLargeForFat) << "FAT file system";
    QTest::newRow("just under 4 GiB on FAT") << fat_file_limit << fat_file_limit * 2 << qint64(0) << true << raw
                                             << int(S::Enough) << "";
    // The 190 extra bytes of a card image take a card of fat_file_limit - 100 bytes to 90 bytes
    // past the limit.
    QTest::newRow("a card image header passes 4 GiB on FAT")
        << fat_file_limit - 100 << fat_file_limit * 2 << qint64(0) << true << image << int(S::TooLargeForFat)
        << "FAT file system";
    QTest::newRow("over 4 GiB elsewhere") << qint64(64'000'000'000) << (qint64(1) << 40) << qint64(0) << false << raw
                                          << int(S::Enough) << "";
    QTest::newRow("a 2 TB disk into 1 TB") << qint64(2'000'000'000'000) << qint64(1'000'000'000'000) << qint64(0)
                                           << false << raw << int(S::TooLittle) << "not enough free disk space";
    // A relative path is refused before any size is weighed, and the refusal asks for a full path.
    QTest::newRow("a relative path") << card << 4 * cib << qint64(0) << false << "card.cib" << int(S::NotAbsolute)
                                     << "full path";
}

// Fills a BackupRoom from the row, works out the file size for the path's kind and checks both the
// verdict and the refusal text.
void VisitReportTest::free_space()
{
    QFETCH(qint64, card);
    QFETCH(qint64, free);
    QFETCH(qint64, existing);
    QFETCH(bool, fat);
    QFETCH(QString, path);
    QFETCH(int, verdict);
    QFETCH(QString, problem);
    BackupRoom room;
    room.absolute = QDir::isAbsolutePath(path);
    room.folder_exists = true;
    room.free = free;
    room.existing = existing;
    room.fat = fat;
    const qint64 size = backup_file_size(path, card);
    QCOMPARE(int(judge_backup_space(room, size)), verdict);
    const QString text = SaveImagePage::space_problem(path, room, size);
    // An empty expected problem means no refusal text; contains("") then passes trivially.
    QCOMPARE(text.isEmpty(), problem.isEmpty());
    QVERIFY2(text.contains(problem), qPrintable(text));

    // For an absolute path a missing folder is judged NoFolder whatever the space; a relative path
    // is left out.
    room.folder_exists = false;
    if (room.absolute)
        QCOMPARE(judge_backup_space(room, size), BackupSpace::NoFolder);
}

// QTEST_MAIN supplies main(), and the .moc include is needed because this Q_OBJECT class is
// declared in a .cpp file.
QTEST_MAIN(VisitReportTest)
#include "test_visit_report.moc"
