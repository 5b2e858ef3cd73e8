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
};
