#pragma once
// What a whole-card operation (backup, erase, test) really did, and the texts
// that tell the user: the times and speeds of the progress page, and the
// closing texts of the three tasks. A text never claims more than the record
// holds: no success after errors, no figures of a run that did not happen.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <Qt>

class VDrive;

struct VisitRecord {
    enum Outcome {
        Declined,  // the user did not confirm: nothing was started
        Failed,    // it could not start
        Stopped,   // a failure ended it before the end of the card
        Cancelled, // the user stopped it
        Finished,  // it went over the whole card
    };
    Outcome outcome = Declined;
    // Every report this run counted (the figures of an earlier run are never
    // carried over: both are 0 unless the run started).
    int read_errors = 0;
    int write_errors = 0;
    // The error lines the user was shown. Reports that follow one another
    // within a second get the previous answer without being shown, so there
    // may be fewer lines than reports.
    QStringList messages;
    qint64 bytes = 0; // the card's size
    // How far a task that writes (erase, read/write test) wrote over the
    // card: from its start up to this many bytes.
    qint64 written = 0;
    qint64 speed = 0; // bytes per second
    QDateTime start;
    QDateTime end;
    QString failure; // why it failed, as the system said it
};

// "hh:mm:ss", the hours running on past 24; a negative count is 0.
QString duration_text(qint64 seconds);
// The size text of a speed, with "/s".
QString speed_text(qint64 bytes_per_second);
// A moment of the run in the locale's time format, with its date when
// `other` falls on another day.
QString moment_text(const QDateTime& moment, const QDateTime& other);
// "3 errors listed out of 10" when fewer lines were shown than reports
// counted; empty when they agree.
QString listed_text(int listed, int counted);

// One row of the test's summary table; a colour other than transparent
// makes the value bold on that colour.
QString summary_row(const QString& label, const QString& value, Qt::GlobalColor colour);

struct FinalTexts {
    QString title;
    QString subtitle; // rich text
    QString text;     // rich text
    // Errors or an unfinished run: the final page makes room for the report.
    bool trouble = false;
    // The error lines for the details window; empty when there are none.
    QString details;
};

// The erase's closing texts: after it went over the whole card, or how much
// of it was erased when it stopped before the end.
FinalTexts erase_report(const VisitRecord& record);
// The backup's closing texts, after the copy went over the whole card into
// `path`.
FinalTexts backup_report(const VisitRecord& record, const QString& path);
// The test's summary, whatever became of the test.
FinalTexts test_report(const VisitRecord& record, const VDrive& drive, bool read_write);
// The test's final icon (a widget resource's name): a tick for a whole test
// without errors, a warning for errors or a failure, the card alone for a
// test not run or stopped by the user.
const char* test_report_icon(const VisitRecord& record, bool read_write);
