/*
 * Turns a VisitRecord, the account of a whole-card backup, erase or test, into the closing texts
 * of that task's final page, and builds the pieces of the test's summary table. Each report picks
 * its case from the record's outcome and error counts, then joins translated strings into rich
 * text. Texts that come from outside the translations, such as paths, failure messages, sizes and
 * locale times, are escaped before they go into the HTML. The helpers in the anonymous namespace
 * are shared by the reports: the red subtitle, the note on how many errors are listed, the details
 * window text and the written size. Every function here works only from its arguments and keeps no
 * state between calls.
 */
#include "wizard/visit_report.h"

#include "engine/io/drive.h"
#include "library/lib_tidewhistle.h"

#include <QColor>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace {

// red() inserts its text into this tag as it is, without escaping, so the text must already be
// valid rich text.
const char* const red_font = "<font color=\"#FF0000\">%1</font>";

QString red(const QString& text)
{
    return QString::fromLatin1(red_font).arg(text);
}

// The lines for the details window, with a note when the counts hold more.
QString details_of(const VisitRecord& record)
{
    // Read and write errors are added together because the details list holds both kinds of line.
    // For example, 12 lines shown against 3 read and 17 write errors gives the note for 12 out of
    // 20, a blank line, then the 12 lines.
    const int counted = record.read_errors + record.write_errors;
    QString text;
    const QString listed = listed_text(int(record.messages.size()), counted);
    if (!listed.isEmpty())
        text = listed + QLatin1Char('\n') + QLatin1Char('\n');
    // Plain text with one message per line, meant for the details window rather than the rich-text
    // page.
    return text + record.messages.join(QLatin1Char('\n'));
}

// How far a task wrote: the size text every window shows, which truncates,
// and the bytes themselves, so that the bound is never below the truth.
QString written_text(qint64 bytes)
{
    // Escaping is applied after both texts are joined, because the result goes into rich text. For
    // 1,500,000,000 bytes, the size text, which may round, is followed by the exact byte count in
    // parentheses.
    return QStringLiteral("%1 (%2)").arg(LibTidewhistle::str_size(bytes), LibTidewhistle::str_bytes(bytes)).toHtmlEscaped();
}

// The line under a summary that tells how many of the errors are listed.
QString listed_line(const VisitRecord& record)
{
    // Uses the same count as details_of, but for the page's HTML: the note is escaped, set small
    // and placed under two line breaks. It is empty when every error was listed, so the summary is
    // left as it is.
    const QString listed = listed_text(int(record.messages.size()), record.read_errors + record.write_errors);
    return listed.isEmpty() ? QString() : QStringLiteral("<br><br><small>%1</small>").arg(listed.toHtmlEscaped());
}

// The seconds from start to end as the summary shows the two moments, each
// to its second: the total agrees with them (secsTo of 10:00:00.900 and
// 10:00:05.100 is 4, where the rows read 10:00:00 and 10:00:05).
qint64 shown_seconds(const QDateTime& start, const QDateTime& end)
{
    // A moment that is invalid, such as a run that never started or never ended, gives 0 seconds,
    // which duration_text shows as 00:00:00.
    if (!start.isValid() || !end.isValid())
        return 0;
    return end.toSecsSinceEpoch() - start.toSecsSinceEpoch();
}

} // namespace

QString duration_text(qint64 seconds)
{
    // A negative count, such as an end before its start, is clamped before the division so no
    // field shows a minus sign.
    seconds = qMax<qint64>(seconds, 0);
    // Hours do not wrap at 24 and each field is padded to two digits. For example, 90061 seconds
    // gives 25:01:01, 5 gives 00:00:05, and 360000 gives 100:00:00.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Any speed that is not above 0, including a run that measured none, uses the byte text of 0
// instead of the size text.
QString speed_text(qint64 bytes_per_second)
{
    // The size text of 0 carries no unit.
    const QString size = bytes_per_second > 0 ? LibTidewhistle::str_size(bytes_per_second)
                                              : LibTidewhistle::str_bytes(0);
    // The "%1/s" pattern is looked up in the library's translation context, not in one of this
    // file's page contexts.
    return QCoreApplication::translate("LibTidewhistle", "%1/s", "speed during card testing: 1MB/s").arg(size);
}

QString moment_text(const QDateTime& moment, const QDateTime& other)
{
    // An invalid moment gives an empty cell rather than a made-up time.
    if (!moment.isValid())
        return QString();
    const QLocale locale;
    // The long format has the seconds; the time zone is no help here.
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Removes the time-zone field: any word made only of 't' letters, together with the spaces
    // before it. So "HH:mm:ss t" becomes "HH:mm:ss", and trimmed() then clears any space left at
    // either end.
    format.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    const QString time = locale.toString(moment.time(), format.trimmed());
    // The date is added only when the other moment is valid and falls on another day. A test from
    // 23:50 to 00:20 shows a short date on both rows, because each row is given the other as
    // `other`. An invalid `other` leaves the time alone.
    if (other.isValid() && other.date() != moment.date())
        return locale.toString(moment.date(), QLocale::ShortFormat) + QLatin1Char(' ') + time;
    return time;
}

QString listed_text(int listed, int counted)
{
    // Showing as many lines as were counted, or more, needs no note; a count of 0 always gives an
    // empty string. For example, 3 listed against 10 counted gives the note.
    if (listed >= counted)
        return QString();
    // The plural form follows the listed count, passed as n for %Ln. The total goes into %L1,
    // which groups its digits by the locale.
    return QCoreApplication::translate("LibTidewhistle",
                                       "%Ln error(s) listed out of %L1 (errors that follow each other within a second "
                                       "are counted but not listed).",
                                       nullptr, listed)
        .arg(counted);
}

QString summary_row(const QString& label, const QString& value, Qt::GlobalColor colour)
{
    QString shown = value;
    QString attribute;
    // Qt::transparent means no colouring: the value is inserted as it is, and the value cell gets
    // no bgcolor.
    if (colour != Qt::transparent) {
        // White on the colour reads on dark green and red alike.
        shown = QStringLiteral("<b><font color=\"#ffffff\">%1</font></b>").arg(value);
        // The colour is written as six lowercase hex digits, each component padded to two.
        // Qt::darkGreen gives #008000 and Qt::red gives #ff0000.
        const QColor c(colour);
        attribute = QStringLiteral(" bgcolor=\"#%1%2%3\"")
                        .arg(c.red(), 2, 16, QLatin1Char('0'))
                        .arg(c.green(), 2, 16, QLatin1Char('0'))
                        .arg(c.blue(), 2, 16, QLatin1Char('0'));
    }
    // The label's white cell keeps dark text under a dark theme too.
    return QStringLiteral("<tr><td align=center bgcolor=\"#FFFFFF\"><font color=\"#000000\">%1</font></td>"
                          "<td align=right%2>%3</td></tr>")
        .arg(label, attribute, shown);
}

FinalTexts erase_report(const VisitRecord& record)
{
    FinalTexts texts;
    // The title is the same in every case; only the subtitle and the text tell success from
    // failure.
    texts.title = QCoreApplication::translate("ErasePage", "End of card erasing");
    // A stop that came after the last byte was written (while the writes
    // were flushed, which the walk still finishes) erased the whole card.
    const bool wrote_all = record.bytes > 0 && record.written >= record.bytes;
    // Declined and Failed are never whole, so they fall into the stopped-early branch below.
    // Failed gets the red "stopped" subtitle there, because only Cancelled is spared the red.
    const bool whole = record.outcome == VisitRecord::Finished
        || (wrote_all && (record.outcome == VisitRecord::Cancelled || record.outcome == VisitRecord::Stopped));
    // Only a whole pass without write errors is a success; read errors play no part in this test.
    // A success returns before any details are filled.
    if (whole && record.write_errors == 0) {
        texts.subtitle = QCoreApplication::translate("ErasePage", "Tidewhistle has finished erasing the card.");
        texts.text = QCoreApplication::translate(
            "ErasePage", "<b>Card was successfully erased.</b><br><br>The card is now totally empty.");
        return texts;
    }
    texts.trouble = true;
    // Built once for both failing branches; %L1 groups the count's digits by the locale.
    const QString not_written = QCoreApplication::translate("ErasePage",
                                                            "Parts of the card that could not be written: %L1. They "
                                                            "may still hold their old data.")
                                    .arg(record.write_errors);
    // In this branch the card was covered to its end but some writes failed, so the unwritten
    // count is always part of the text.
    if (whole) {
        texts.subtitle = red(QCoreApplication::translate("ErasePage", "Errors were found while erasing the card."));
        texts.text = QStringLiteral("<b>%1</b><br><br>%2 %3")
                         .arg(QCoreApplication::translate("ErasePage", "The card could not be erased completely."),
                              not_written,
                              QCoreApplication::translate("ErasePage",
                                                          "The card may be locked against writing (check the lock "
                                                          "switch on its side) or failing."))
            + listed_line(record);
    } else {
        // Stopped early: its start (the file system, the first pictures) is
        // already overwritten, and the user must know how far.
        // As for the test: the user's stop is no error, a failure's is.
        texts.subtitle = record.outcome == VisitRecord::Cancelled
            ? QCoreApplication::translate("ErasePage", "The erase was cancelled before the end of the card.")
            : red(QCoreApplication::translate("ErasePage", "The erase stopped before the end of the card."));
        // written is 0 both when nothing was written and when the run never started; both cases
        // get the "nothing was written" text.
        if (record.written > 0)
            texts.text = QStringLiteral("<b>%1</b><br><br>%2")
                             .arg(QCoreApplication::translate("ErasePage", "The card was only partly erased."),
                                  QCoreApplication::translate("ErasePage",
                                                              "Tidewhistle wrote zeros over the card from its start "
                                                              "up to %1: the data stored there is gone. The rest of "
                                                              "the card still holds its old data.")
                                      .arg(written_text(record.written)));
        else
            texts.text = QStringLiteral("<b>%1</b><br><br>%2")
                             .arg(QCoreApplication::translate("ErasePage", "Nothing was written to the card."),
                                  QCoreApplication::translate("ErasePage", "The card still holds all its old data."));
        // After a partial erase, the unwritten count is added only when there was one. The
        // listed-errors note then always comes last.
        if (record.write_errors > 0)
            texts.text += QLatin1Char(' ') + not_written;
        texts.text += listed_line(record);
    }
    // The details are filled only when some error was counted, so an erase stopped without errors
    // leaves the details window empty.
    if (record.write_errors + record.read_errors > 0)
        texts.details = details_of(record);
    return texts;
}

FinalTexts backup_report(const VisitRecord& record, const QString& path)
{
    FinalTexts texts;
    // The path is escaped before it goes into the rich text, so characters such as < or & in a
    // file name show as they are.
    const QString file_line = QStringLiteral("<br><br>%1").arg(
        QCoreApplication::translate("ImageFinalPage", "Card image backup file: %1").arg(path.toHtmlEscaped()));
    // Success depends only on read errors; the outcome is not consulted in this report.
    if (record.read_errors == 0) {
        texts.title = QCoreApplication::translate("ImageFinalPage", "Card image backup successful");
        texts.subtitle
            = QCoreApplication::translate("ImageFinalPage", "Tidewhistle has finished creating the card image backup file.");
        texts.text = QCoreApplication::translate(
                         "ImageFinalPage",
                         "<b>Card image backup file was successfully created.</b><br><br>The card image is an exact "
                         "copy of the card's contents, including the file system and all files. It can be used as the "
                         "source for recoveries with Tidewhistle.")
            + file_line;
        return texts;
    }
    texts.trouble = true;
    texts.title = QCoreApplication::translate("ImageFinalPage", "Card image backup with unreadable sectors");
    texts.subtitle = red(QCoreApplication::translate("ImageFinalPage", "Some sectors of the card could not be read."));
    // Order of the parts: the headline, the explanation of the zero-filled sectors, the
    // listed-errors note, and the file line last, as in the success case.
    texts.text = QStringLiteral("<b>%1</b><br><br>%2")
                     .arg(QCoreApplication::translate("ImageFinalPage",
                                                      "The card image backup file was created, but some sectors of "
                                                      "the card could not be read (unreadable sectors: %L1).")
                              .arg(record.read_errors),
                          QCoreApplication::translate("ImageFinalPage",
                                                      "The file holds zeros in their place; everything else is an "
                                                      "exact copy of the card. It can be used as the source for "
                                                      "recoveries with Tidewhistle."))
        + listed_line(record) + file_line;
    // The details are always filled here, because this branch is only reached with read errors.
    texts.details = details_of(record);
    return texts;
}

FinalTexts test_report(const VisitRecord& record, const VDrive& drive, bool read_write)
{
    FinalTexts texts;
    texts.title = QCoreApplication::translate("TestPage", "End of card testing");
    // Declined and Failed return before any figures, so no summary table is shown for a run that
    // did not happen.
    if (record.outcome == VisitRecord::Declined) {
        texts.trouble = true;
        texts.subtitle = QCoreApplication::translate("TestPage", "The card was not tested.");
        texts.text = QCoreApplication::translate("TestPage", "The read/write test was not confirmed, so nothing was written to the card.");
        return texts;
    }
    if (record.outcome == VisitRecord::Failed) {
        texts.trouble = true;
        texts.subtitle = red(QCoreApplication::translate("TestPage", "The card could not be tested."));
        texts.text = QCoreApplication::translate("TestPage", "Tidewhistle couldn't access the card.");
        // The system's message is escaped, and it is appended only when there is one.
        if (!record.failure.isEmpty())
            texts.text += QStringLiteral("<br><br>") + record.failure.toHtmlEscaped();
        return texts;
    }

    const int read = record.read_errors;
    // A read-only test ignores write_errors completely: in the total, the table, the subtitle and
    // the listed-errors note.
    const int write = read_write ? record.write_errors : 0;
    const int errors = read + write;
    const bool whole = record.outcome == VisitRecord::Finished;
    // Trouble means errors or any outcome other than Finished. For example, a Cancelled test
    // without errors still gets the report room.
    texts.trouble = errors != 0 || !whole;

    QString summary;
    if (errors != 0) {
        summary = QCoreApplication::translate("TestPage", "This may indicate that the memory card is failing.") + QLatin1Char(' ')
            + (read_write ? QCoreApplication::translate("TestPage", "We recommend that you erase the card completely (be sure to copy important files off "
                               "the card first), then run the test again. If possible, use a different card reader to "
                               "rule out a reader malfunction as the source of the problem.")
                          : QCoreApplication::translate("TestPage", "We recommend that you run the test again, using a different card reader to rule out a "
                               "reader malfunction as the source of the problem."))
            + QLatin1Char(' ') + QCoreApplication::translate("TestPage", "If errors are again found, contact the card's manufacturer for further assistance.")
            + QStringLiteral("<br>");
    }
    // A test that stopped early passed nothing: its zero is no good news.
    const auto colour = [whole](int count) {
        // Any count above 0 is red. A count of 0 is dark green on a whole run and uncoloured on a
        // cancelled or stopped one.
        return count != 0 ? Qt::red : whole ? Qt::darkGreen : Qt::transparent;
    };
    summary += QStringLiteral("<table align=center width=75% border cellpadding=2><tr><th colspan=2>%1</th></tr>")
                   .arg(QCoreApplication::translate("TestPage", "Summary"));
    // Rows in fixed order: size, speed, start, end, total, read errors and, for read/write tests
    // only, write errors.
    summary += summary_row(QCoreApplication::translate("TestPage", "Card size"), drive.str_size().toHtmlEscaped(), Qt::transparent);
    summary += summary_row(QCoreApplication::translate("TestPage", "Average speed"), speed_text(record.speed).toHtmlEscaped(), Qt::transparent);
    summary += summary_row(QCoreApplication::translate("TestPage", "Start time"), moment_text(record.start, record.end).toHtmlEscaped(), Qt::transparent);
    summary += summary_row(QCoreApplication::translate("TestPage", "End time"), moment_text(record.end, record.start).toHtmlEscaped(), Qt::transparent);
    // The duration is made only of digits and colons, so it goes in unescaped.
    summary += summary_row(QCoreApplication::translate("TestPage", "Total time"), duration_text(shown_seconds(record.start, record.end)), Qt::transparent);
    summary += summary_row(QCoreApplication::translate("TestPage", "Read errors"), QLocale().toString(read), colour(read));
    if (read_write)
        summary += summary_row(QCoreApplication::translate("TestPage", "Write errors"), QLocale().toString(write), colour(write));
    summary += QStringLiteral("</table>");
    // A read/write test that stopped early has overwritten the card's start.
    if (read_write && !whole) {
        // This note is put in front of the error advice and the table, so the overwritten extent
        // is read first.
        const QString written = record.written > 0
            ? QCoreApplication::translate("TestPage", "Tidewhistle wrote over the card from its start up to %1: the "
                                                      "data stored there is gone.")
                  .arg(written_text(record.written))
            : QCoreApplication::translate("TestPage", "Nothing was written to the card.");
        summary = QStringLiteral("<b>%1</b><br><br>").arg(written) + summary;
    }
    // The note compares the shown lines with the same total the table and the subtitle use.
    const QString listed = listed_text(int(record.messages.size()), errors);
    if (!listed.isEmpty())
        summary += QStringLiteral("<p align=center><small>%1</small></p>").arg(listed.toHtmlEscaped());
    texts.text = summary;

    // A cancel or a stop is named before errors: a cancelled run with errors gets the plain cancel
    // subtitle, while its table still shows the counts in red.
    if (record.outcome == VisitRecord::Cancelled)
        texts.subtitle = QCoreApplication::translate("TestPage", "The test was cancelled before the end of the card.");
    else if (record.outcome == VisitRecord::Stopped)
        texts.subtitle = red(QCoreApplication::translate("TestPage", "The test stopped before the end of the card."));
    else if (errors != 0)
        texts.subtitle = red(QCoreApplication::translate("TestPage", "Errors were found during the test."));
    else
        texts.subtitle = QCoreApplication::translate("TestPage", "Tidewhistle has finished testing the card.");
    if (errors != 0)
        texts.details = details_of(record);
    return texts;
}

const char* test_report_icon(const VisitRecord& record, bool read_write)
{
    const int errors = record.read_errors + (read_write ? record.write_errors : 0);
    // Errors outrank the outcome: a Cancelled run with one read error gets the warning, and Failed
    // and Stopped get it even without errors.
    if (errors > 0 || record.outcome == VisitRecord::Failed || record.outcome == VisitRecord::Stopped)
        return "ToolPage_testErrorsLabel.png";
    // Finished without counted errors is the only case that gets the tick.
    if (record.outcome == VisitRecord::Finished)
        return "ToolPage_testLabel.png";
    // Only Declined and Cancelled runs without errors reach this point.
    return "ToolPage_untestedLabel.png";
}
