#pragma once
// Applies a list of calls to every ticked entry of the recovered tree (the
// copy, or the extraction of embedded thumbnails) through a tree walk, with
// a progress bar and a film strip of the files done. Asks what to do when a
// file cannot be written and before it stops a running copy. exec() returns
// 2 after the walk ended, also when the user stopped it or Cancel in a
// write question ended it (`stopped` tells), so that what was copied is
// reported; -1 when the walk could not start.
//
// It counts what really happened, where the files are written: files
// copied whole, files copied with zeros in place of unreadable sectors (and
// those sectors), and files that could not be written.

#include "library/scalls.h"
#include "ui_save_page.h"
#include "wizard/tidewhistle_page.h"

#include <QSet>
#include <QVariant>

class IDirFile;

class SavePage : public TidewhistlePage, public Ui::SavePage {
    Q_OBJECT

public:
    SavePage();

    // The ticked files named in `passed_over` (tree paths) are left out.
    int exec(const QString& title, const QString& text, const SCalls<IDirFile>& calls,
             const QSet<QString>& passed_over = {});

    void cancelButton_clicked() override;

    // Yes to All in the error box: further write errors go on without asking.
    bool ignore_errors = false;
    // The user confirmed stopping, or the walk has ended.
    bool stopping = false;
    // Files reported done in this run.
    int visited_count = 0;
    // Outcomes of the run, for the final page: files written whole, files
    // written with zeros and the unreadable sectors they hold, files not
    // written.
    int copied_count = 0;
    int zeroed_count = 0;
    qint64 unreadable_sectors = 0;
    int failed_count = 0;
    // The walk ended before every ticked entry was done: the user stopped
    // it, or answered a write question with Cancel.
    bool stopped = false;

public slots:
    void on_LibTidewhistle_file_visited(QString file);
    void on_LibTidewhistle_tree_end();
    void on_LibTidewhistle_error_handler(QString message, int code, QVariant arg);

private:
    void count_outcomes();
    // The write-error question for a report of the copy.
    static QString question_text(const QVariant& arg, const QString& fallback_name);

    QString destination;
    bool user_stopped = false;
    int saved_at_start = 0;
    int zeroed_at_start = 0;
    qint64 sectors_at_start = 0;
    int failed_at_start = 0;
};
