/*
 * Keeps the handed-over argument list in file-scope state. Each query reads that list, or the
 * application's own arguments when none was given, and starts at index 1. plain_taken turns
 * take_plain_arguments into a one-shot that set and reset re-arm.
 */
#include "widgets/command_line.h"

#include <QCoreApplication>

namespace {
QStringList given;
bool has_given = false;
bool plain_taken = false;
} // namespace

QStringList command_line_arguments()
{
    return has_given ? given : QCoreApplication::arguments();
}

void set_command_line_arguments(const QStringList& arguments)
{
    given = arguments;
    has_given = true;
    plain_taken = false;
}

void reset_command_line_arguments()
{
    given.clear();
    has_given = false;
    plain_taken = false;
}

QString command_line_value(const QString& prefix)
{
    const QStringList arguments = command_line_arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(prefix)) {
            QString value = arguments[i];
            // Removes every occurrence: with the prefix "--x=", the argument "--x=a--x=" yields
            // "a".
            value.remove(prefix);
            // Not null even when nothing follows the prefix.
            return value.isNull() ? QStringLiteral("") : value;
        }
    }
    return {};
}

bool command_line_has(const QString& option)
{
    const QStringList arguments = command_line_arguments();
    return arguments.indexOf(option, 1) >= 0;
}

QStringList take_plain_arguments()
{
    if (plain_taken)
        return {};
    // Marked before reading, so a call that finds no plain arguments still uses up the turn.
    plain_taken = true;
    const QStringList arguments = command_line_arguments();
    QStringList plain;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (!arguments[i].isEmpty() && !arguments[i].startsWith(QLatin1Char('-')))
            plain.append(arguments[i]);
    }
    return plain;
}
