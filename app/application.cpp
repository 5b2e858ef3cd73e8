/*
 * Starts the program on an existing QApplication: run_tidewhistle records the arguments, sets the
 * bundle settings, desktop name, icon and indicator style, and creates the library. It then
 * chooses the interface language and does one of three things: prints the help, refuses a mistyped
 * command line, or runs the main window's event loop. print_usage and refuse_mistyped_command_line
 * answer the first two cases before any display exists, with the languages
 * init_internationalization gives. Teardown runs in reverse order of setup.
 */
#include "app/application.h"

#include "app/message_log.h"
#include "app/tidewhistle_gui_ui.h"
#include "app/translations.h"
#include "app/usage.h"
#include "engine/core/engine_utils.h"
#include "engine/io/drive.h"
#include "library/lib_tidewhistle.h"
#include "widgets/about_box.h"
#include "widgets/command_line.h"
#include "widgets/executable_settings.h"
#include "widgets/indicator_style.h"
#include "widgets/widget_resources.h"
#include "wizard/tidewhistle_form.h"

#include <QApplication>
#include <QIcon>
#include <QTextStream>
#include <QtDebug>

#include <memory>

// Each size n adds ":/icons/tidewhistle_n.png" as an n×n image, so QIcon can choose the closest
// size for each place it is drawn.
QIcon application_icon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/tidewhistle_%1.png").arg(size), QSize(size, size));
    return icon;
}

namespace {

// The main window on the event loop, until the application quits.
int run_window(LibTidewhistle& library)
{
    qInfo().noquote() << QStringLiteral("%1 %2 starts; interface language \"%3\"")
                             .arg(QCoreApplication::applicationName(), AboutBox::version_and_build(),
                                  resource_language);
    // The receiver connects itself to the library in its constructor, so fatal signals are handled
    // from before the window opens until after it is gone.
    auto fatal_receiver = std::make_unique<TidewhistleGuiUi>(library);
    auto window = std::make_unique<TidewhistleForm>();
    window->show();
    const int result = QApplication::exec();
    // The window's pages may still hold the library's connections.
    window.reset();
    // The receiver goes after the window and before the library, which run_tidewhistle destroys
    // once this returns.
    fatal_receiver.reset();
    return result;
}

} // namespace

int print_usage(const QStringList& arguments)
{
    // The language object lives until the return, so its translators are installed while
    // Usage::text() calls tr().
    const InterfaceLanguage language(InterfaceLanguage::wanted(arguments, init_internationalization()));
    QTextStream(stdout) << Usage::text();
    return 0;
}

int refuse_mistyped_command_line(const QStringList& arguments)
{
    const InterfaceLanguage language(InterfaceLanguage::wanted(arguments, init_internationalization()));
    const QString mistake = Usage::mistake(arguments);
    return mistake.isEmpty() ? 0 : Usage::refuse(mistake);
}

int run_tidewhistle(const QStringList& arguments)
{
    set_command_line_arguments(arguments);
    ExecutableSettings::initialize();
    QGuiApplication::setDesktopFileName(QStringLiteral("tidewhistle"));
    QApplication::setWindowIcon(application_icon());
    make_indicators_stand_out();

    auto library = std::make_unique<LibTidewhistle>();
    VDrive::file_icon = QIcon(resource_pixmap(QStringLiteral(":/widgets/cib.png")));

    int result = 0;
    {
        // Here the languages come from the library, not init_internationalization; the translators
        // live only in this block, so they are removed before the library is destroyed.
        const InterfaceLanguage language(InterfaceLanguage::wanted(arguments, library->get_languages()));
        // Asked for in a terminal, the help goes there and no window opens.
        if (Usage::asked(arguments))
            QTextStream(stdout) << Usage::text();
        else if (const QString mistake = Usage::mistake(arguments); !mistake.isEmpty())
            result = Usage::refuse(mistake);
        else
            result = run_window(*library);
    }
    // Teardown is the reverse of setup: first the library, then the drive icon set after it, and
    // last the arguments recorded first.
    library.reset();
    VDrive::file_icon = QIcon();
    reset_command_line_arguments();
    return result;
}
