#pragma once
// Runs one recovery of a drive or card image and keeps the user informed:
// the library's messages in a list, its progress in a bar, the thumbnails
// found so far in a film strip. Answers the recovery's questions (card
// sizes, deep recovery, errors) and, when it ends, moves on to the results
// (also after Cancel when files were found). Cancel before any file is found
// cancels the wizard at once, without waiting for the card. Closing the
// window once files are found asks before they are thrown away; No keeps the
// recovery running to its end.
// exec() returns the number of files found, -1 when cancelled or when the
// recovery did not start.

#include "library/lib_tidewhistle.h"
#include "ui_recover_page.h"
#include "wizard/tidewhistle_page.h"

#include <QImage>
#include <QVariant>

class VDrive;

class RecoverPage : public TidewhistlePage, public Ui::RecoverPage {
    Q_OBJECT

public:
    RecoverPage();

    int exec(const VDrive& drive, unsigned drive_size, unsigned fat_type, unsigned cluster_size,
             QFlags<LibTidewhistle::RecoveryOption> options);

    void cancelButton_clicked() override;
    // Going back past the page, or cancelling after it, drops the recovery.
    void unexec() override;

    unsigned drive_size = 0;
    unsigned fat_type = 0;
    unsigned cluster_size = 0;
    // The user cancelled or the recovery ended: late signals do nothing.
    bool stopping = false;
    // The user stopped the recovery before it reached the end of the card:
    // the files found are not all it holds.
    bool stopped_early = false;

public slots:
    void on_LibTidewhistle_validate_sizes(uint _drive_size, uint _fat_type, uint _cluster_size);
    void on_LibTidewhistle_enable_shifting();
    void on_LibTidewhistle_file_thumbnailed(QString file_arg, QImage thumbnail);
    void on_LibTidewhistle_recovery_end(bool cancelled);
    void on_LibTidewhistle_error_handler(QString message, int code, QVariant arg);

private:
    bool running() const;
    void connect_messages(bool on);
    // The recovery has ended: on to the results, or the wizard cancelled.
    void leave();
    // Closing the window would throw the files found away: asks first.
    // True when the user kept the window: the recovery runs on.
    bool ask_before_close();

    bool open_failed = false;
    // The close's question is open; the recovery's end waits for its answer.
    bool asking = false;
    bool ended_while_asking = false;
};
