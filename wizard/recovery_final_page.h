#pragma once
// The end of a recovery: what the copy really did (files copied out of those
// found, files it could not copy whole, unreadable sectors met) and, when
// files were copied, a box that reveals the destination folder on Finish.

#include "ui_recovery_final_page.h"
#include "wizard/final_page.h"

class RecoveryFinalPage : public FinalPage, public Ui::RecoveryFinalPage {
    Q_OBJECT

public:
    // What the copy did; all 0 when nothing was copied.
    struct Outcome {
        int copied = 0;
        int failed = 0;
        int unreadable_sectors = 0;
    };

    RecoveryFinalPage();

    // `folder`: the copy's destination, opened on Finish when the box is ticked.
    int exec(const QString& folder, const Outcome& outcome);

    // The closing text for `found` files and the outcome (rich text).
    static QString closing_text(int found, const Outcome& outcome);
};
