#pragma once
// The end of a recovery: what the copy really did (files copied out of those
// found, files copied with zeros in place of unreadable sectors and those
// sectors, files that could not be created, embedded thumbnails that could
// not be extracted) and, when files were copied, a box that reveals the
// destination folder on Finish.

#include "ui_recovery_final_page.h"
#include "wizard/final_page.h"

class RecoveryFinalPage : public FinalPage, public Ui::RecoveryFinalPage {
    Q_OBJECT

public:
    // What the copy and the extraction did; all 0 when nothing was copied.
    struct Outcome {
        int copied = 0;                // written whole
        int zeroed = 0;                // written with zeros in place of unreadable sectors
        qint64 unreadable_sectors = 0; // the sectors those files hold as zeros
        int failed = 0;                // not written
        int thumbnails_failed = 0;     // embedded thumbnails not extracted or not written
    };

    RecoveryFinalPage();

    // `folder`: the copy's destination, opened on Finish when the box is ticked.
    int exec(const QString& folder, const Outcome& outcome);

    // The closing text for `found` files and the outcome (rich text).
    static QString closing_text(int found, const Outcome& outcome);
};
