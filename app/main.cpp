// Tidewhistle's entry point: the application object and the whole program
// on it.

#include "app/application.h"
#include "app/message_log.h"

#include <QApplication>

namespace {
// Before main, so that every message of the program reaches the log.
[[maybe_unused]] const bool message_handler_installed = (install_message_handler(), true);
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return run_tidewhistle(QCoreApplication::arguments());
}
