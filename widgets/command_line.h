#pragma once
// The arguments the program was started with. Start-up hands them over, so
// that a test can run the whole application in-process with arguments of
// its own; everything that reads an option asks here.

#include <QStringList>

// The arguments handed over by start-up, or the application's own.
QStringList command_line_arguments();
void set_command_line_arguments(const QStringList& arguments);
// Back to the application's own arguments.
void reset_command_line_arguments();

// The first argument after the program's name that starts with `prefix`,
// with every `prefix` in it removed; null when there is none.
QString command_line_value(const QString& prefix);
// Whether an argument after the program's name equals `option`.
bool command_line_has(const QString& option);

// The plain arguments after the program's name (neither empty nor starting
// with "-"), in order, for the first call alone: a card named on the command
// line serves the first recovery, later ones start from the drive list.
// Setting or resetting the arguments gives them out again.
QStringList take_plain_arguments();
