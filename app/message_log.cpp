#include "app/message_log.h"

#include "engine/core/engine_utils.h"
#include "widgets/message_boxes.h"

#include <QApplication>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

QMutex log_mutex;
std::atomic<bool> showing_fatal_box{false};
// The last line written to the file and how often it came again since.
// Guarded by log_mutex.
QString last_line;
qint64 repeats = 0;

QByteArray repeats_line()
{
    return QByteArrayLiteral("... repeated ") + QByteArray::number(repeats) + QByteArrayLiteral(" more times\n");
}

// Appends to the log file, first moving a file that would grow past the
// limit to the previous log's name. The caller holds log_mutex.
void append_to_log(const QByteArray& bytes)
{
    const QString path = message_log_path();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    if (file.size() > 0 && file.size() + bytes.size() > MESSAGE_LOG_LIMIT) {
        file.close();
        // rename() replaces the previous log at once.
        std::rename(QFile::encodeName(path).constData(), QFile::encodeName(previous_message_log_path()).constData());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return;
    }
    file.write(bytes);
}

// The count of the last run, once the program ends. The lines above go
// after this, so a message from a later destructor goes to Qt's own
// handler instead of to them.
struct RepeatsAtExit {
    ~RepeatsAtExit()
    {
        flush_message_log();
        const QtMessageHandler current = qInstallMessageHandler(nullptr);
        if (current != message_handler)
            qInstallMessageHandler(current);
    }
} repeats_at_exit;

bool out_of_memory(QtMsgType type, const QString& message)
{
    return type == QtWarningMsg && message.contains(QLatin1String("Out of memory"));
}

// A box needs a widget application that has finished starting (a platform
// that fails to start is reported from inside its constructor), its thread,
// and a program that is not closing down.
bool can_show_fatal_box()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && !QCoreApplication::startingUp() && !QCoreApplication::closingDown()
        && qobject_cast<QApplication*>(app) && QThread::currentThread() == app->thread();
}

} // namespace

QString message_log_path()
{
    return debug_path_base() + QStringLiteral("qt.log");
}

QString previous_message_log_path()
{
    return message_log_path() + QStringLiteral(".1");
}

void flush_message_log()
{
    QMutexLocker lock(&log_mutex);
    if (repeats > 0)
        append_to_log(repeats_line());
    repeats = 0;
    last_line.clear();
}

QString message_line(QtMsgType type, const QString& message)
{
    if (out_of_memory(type, message))
        type = QtFatalMsg;
    switch (type) {
    case QtDebugMsg: return QStringLiteral("DEBUG: ") + message;
    case QtWarningMsg: return QStringLiteral("WARNING: ") + message;
    case QtCriticalMsg: return QStringLiteral("CRITICAL: ") + message;
    case QtFatalMsg: return QStringLiteral("FATAL: ") + message;
    default: return message;
    }
}

void message_handler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const bool fatal = type == QtFatalMsg || out_of_memory(type, message);
    const QString line = message_line(type, message);
    {
        // Lines of different threads stay whole, in stderr and in the file.
        QMutexLocker lock(&log_mutex);
        const QByteArray bytes = line.toLocal8Bit() + '\n';
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
        std::fflush(stderr);
        // A run of one message (a card of a thousand undecodable pictures)
        // is one line and a count; a fatal one is always written.
        if (line == last_line && !fatal) {
            ++repeats;
        } else {
            QByteArray out;
            if (repeats > 0)
                out = repeats_line();
            out += line.toUtf8() + '\n';
            append_to_log(out);
            last_line = line;
            repeats = 0;
        }
    }
    if (!fatal)
        return;
    if (can_show_fatal_box() && !showing_fatal_box.exchange(true))
        fatal_box(line);
    std::abort();
}

void install_message_handler()
{
    qInstallMessageHandler(message_handler);
}
