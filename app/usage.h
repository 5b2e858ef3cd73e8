#pragma once
// The command line's help ("tidewhistle --help"): printed on standard
// output, in the interface's language, instead of opening the window.

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class Usage {
    Q_DECLARE_TR_FUNCTIONS(Usage)

public:
    // Whether an argument after the program's name asks for the help
    // ("--help", "-help" or "-h").
    static bool asked(const QStringList& arguments);
    // The help text, its lines ended by line feeds.
    static QString text();

    // What a user mistyped on the command line, in a sentence: an unknown
    // option, a language the interface does not speak, or a card given to a
    // task that reads none (the backup and the
    // tools choose their card in the window). Empty when nothing is wrong.
    // Qt's own options (-platform NAME, -style NAME...) are passed over, so
    // this may be asked before the application exists.
    static QString mistake(const QStringList& arguments);
    // The mistake and the help, on standard error; returns the exit code 2.
    static int refuse(const QString& mistake);
};
