#pragma once
// Every Qt message of the program and of Qt goes through one handler: it
// writes a prefixed line ("DEBUG: ", "WARNING: ", "CRITICAL: ", "FATAL: ")
// to standard error and appends it to qt.log in the log folder. A warning
// about running out of memory is fatal. A fatal message shows a box when it
// arises on the interface thread of a running application, then aborts.

#include <QString>
#include <QtGlobal>

void message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
void install_message_handler();
// The log file: the log folder's path base and "qt.log".
QString message_log_path();
// The line written for a message: its prefix and its text.
QString message_line(QtMsgType type, const QString& message);
