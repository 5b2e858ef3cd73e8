#pragma once
// The end of a recovery: what the copy really did (files copied out of those
// found, files copied with zeros in place of unreadable sectors and those
// sectors, files that could not be created, a copy or an extraction that
// was stopped and the chosen files it left out, embedded thumbnails that
// could not be extracted), what was never handed to the copy (files not
// chosen, pictures hidden because they could not be shown) and, when files
// were copied, a box that reveals the destination folder on Finish.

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
        int cut = 0;                   // written as far as a size cap cut them
        int incomplete = 0;            // of which the card held only a part
        int thumbnails_failed = 0;     // embedded thumbnails not extracted or not written
        bool stopped = false;          // the copy ended before every chosen file was done
        bool thumbnails_stopped = false; // the extraction ended before its end
        bool recovery_stopped = false;   // the recovery was stopped before the end of the card
        // What the copy was never given; exec() reads them from the library.
        int not_chosen = 0; // files left unticked
        int hidden = 0;     // pictures hidden because they could not be shown
    };

    RecoveryFinalPage();

    // `folder`: the copy's destination, opened on Finish when the box is ticked.
    int exec(const QString& folder, const Outcome& outcome);

    // The closing text for `found` files (every file the recovery found,
    // the hidden pictures among them) and the outcome (rich text).
    static QString closing_text(int found, const Outcome& outcome);
    // The tick only for a recovery that went to its end and whose chosen
    // files were all copied whole; the recovery's own picture otherwise.
    static QString icon_name(int found, const Outcome& outcome);
};
