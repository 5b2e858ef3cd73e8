#pragma once
// Every Qt message of the program and of Qt goes through one handler: it
// writes a prefixed line ("DEBUG: ", "WARNING: ", "CRITICAL: ", "FATAL: ")
// to standard error and appends it to qt.log in the log folder. The log is
// bounded: a message repeated at once is counted, not written again (the
// count follows when another message comes and at exit), and past
// MESSAGE_LOG_LIMIT bytes the file becomes qt.log.1, replacing the one
// before, and a new one starts. A warning
// about running out of memory is fatal. A fatal message shows a box when it
// arises on the interface thread of a running application, then aborts.

#include <QString>
#include <QtGlobal>

constexpr qint64 MESSAGE_LOG_LIMIT = 1024 * 1024;

void message_handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
void install_message_handler();
// The log file: the log folder's path base and "qt.log".
QString message_log_path();
// The file the log before it was moved to.
QString previous_message_log_path();
// Writes the count of a run of repeats not told yet (done at exit).
void flush_message_log();
// The line written for a message: its prefix and its text.
QString message_line(QtMsgType type, const QString& message);
