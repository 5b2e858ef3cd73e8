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
        QFile file(message_log_path());
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            file.write(line.toUtf8() + '\n');
            file.close();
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
