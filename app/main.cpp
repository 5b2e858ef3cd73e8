// Tidewhistle's entry point: the application object and the whole program
// on it.

#include "app/application.h"
#include "app/message_log.h"
#include "app/usage.h"

#include <QApplication>

namespace {
// Before main, so that every message of the program reaches the log.
[[maybe_unused]] const bool message_handler_installed = (install_message_handler(), true);
} // namespace

int main(int argc, char** argv)
{
    // The help is for a terminal, which may have no display to open.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (Usage::asked(arguments)) {
        QCoreApplication app(argc, argv);
        return print_usage(QCoreApplication::arguments());
    }
    // A mistyped command line is answered before any window (or display) is needed.
    if (!Usage::mistake(arguments).isEmpty()) {
        QCoreApplication app(argc, argv);
        return refuse_mistyped_command_line(QCoreApplication::arguments());
    }
    QApplication app(argc, argv);
    return run_tidewhistle(QCoreApplication::arguments());
}
