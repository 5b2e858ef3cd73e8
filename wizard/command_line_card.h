#pragma once
// The card or card image named on the command line ("tidewhistle -quick
// CARD"): the first plain argument that loads as a drive. It serves the
// first recovery alone; later recoveries start from the drive list. When
// plain arguments were given and none loads, a box names each and says why
// it cannot be read as a card, and the recovery starts from the drive list.
// The arguments are looked into on a thread of their own: a card image on a
// slow medium takes seconds to answer, and meanwhile the window's first page
// shows and says what it waits for.

#include "engine/io/drive.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

class QStackedWidget;

class CommandLineCard {
    Q_DECLARE_TR_FUNCTIONS(CommandLineCard)

public:
    // The drive for the recovery that starts now; an empty drive after the
    // first call, or when no argument loads (after the box). Nothing when
    // the application quits while the arguments are looked into. The page
    // `stack` shows says what it waits for meanwhile.
    static std::optional<VDrive> take(QStackedWidget* stack);

    // Why `argument` cannot be read as a card. Only a regular file is ever
    // opened, so a FIFO or a terminal named here cannot block the program.
    static QString why_not_a_card(const QString& argument);
    // Why a file of `size` bytes cannot be a card's image (too small for any
    // card, or text from its first byte); empty when it may be one.
    static QString why_not_an_image(const QString& path, qint64 size);
};
