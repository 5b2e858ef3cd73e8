#pragma once
// The whole application on an existing QApplication: bundle settings, the
// library, the translation, the fatal-error receiver and the main window,
// the event loop, and the teardown. `main` calls it with the program's
// arguments; tests call it in-process with arguments of their own (for
// example "-language:fr" or "-quick") after queuing timers that act on the
// window once the event loop runs.

#include <QStringList>

int run_tidewhistle(const QStringList& arguments);

// The command line's help in the interface's language, on standard output;
// needs no display, only a QCoreApplication. Returns the exit code.
int print_usage(const QStringList& arguments);
// What is wrong with the command line and the help, in the interface's
// language, on standard error: returns the exit code 2; 0 when nothing is
// wrong and nothing was printed.
int refuse_mistyped_command_line(const QStringList& arguments);

// The program's icon in the sizes the resources hold.
class QIcon;
QIcon application_icon();
