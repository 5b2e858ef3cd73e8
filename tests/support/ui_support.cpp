/*
 * Sets up and drives interface tests. A scope object shortens worker handshakes, starts the dialog
 * script and installs the English texts for the test's lifetime. Other helpers run the application
 * or wait on pages and conditions through the event loop, press keys and close windows as a user
 * would, and save or inspect screenshots. A child-process runner gives each run its own state
 * folder and gathers its exit, output and logs, while the child side finds its case by name in a
 * map.
 */
#include "ui_support.h"

#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include "app/application.h"
#include "library/wakeable_thread.h"
#include "widgets/dialog_script.h"
#include "wizard/tidewhistle_form.h"
#include "wizard/wizard_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <QTest>
#include <QStackedWidget>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>

namespace ui_support {

UiTestScope::UiTestScope() : english(new QTranslator)
{
    // The destructor undoes these steps in reverse order, setting the delay back to 250.
    thread_timing::set_handshake_delay_for_tests(1);
    DialogScript::start();
    // When the resource is missing, the test goes on with untranslated texts and only a warning.
    if (english->load(QStringLiteral(":/translations/tidewhistle_en")))
        QCoreApplication::installTranslator(english);
    else
        qWarning("the English texts are not embedded");
}

UiTestScope::~UiTestScope()
{
    QCoreApplication::removeTranslator(english);
    delete english;
    DialogScript::stop();
    thread_timing::set_handshake_delay_for_tests(250);
}

TidewhistleForm* main_window()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        if (auto* form = qobject_cast<TidewhistleForm*>(widget))
            return form;
    }
    return nullptr;
}

int run_app(const QStringList& arguments, const std::function<void(TidewhistleForm&)>& act)
{
    // Queued before run_tidewhistle starts its loop, so it fires once that loop runs; the loop is
    // told to quit after act, or at once when no main window is found.
    QTimer::singleShot(0, qApp, [act] {
        if (TidewhistleForm* window = main_window())
            act(*window);
        QCoreApplication::quit();
    });
    return run_tidewhistle(arguments);
}

WizardWindow::WizardWindow()
{
    auto* layout = new QVBoxLayout(&widget);
    stack = new QStackedWidget(&widget);
    layout->addWidget(stack);
    // As in the main window, the stack shows a menu page of its own while no
    // wizard runs: a wizard's first page is then shown by the framework
    // (decorated, Next given the focus), not merely the first one added.
    auto* menu = new QWidget(stack);
    menu->setObjectName(QStringLiteral("mainPage"));
    stack->addWidget(menu);
    widget.resize(760, 570);
    widget.show();
}

void when_running(WizardPage& page, const std::function<void()>& act)
{
    // The page is the timer's context, so the retries stop if the page is destroyed; each retry is
    // posted again with no delay until the page's loop runs.
    QTimer::singleShot(0, &page, [&page, act] {
        if (page.loop.isRunning())
            act();
        else
            when_running(page, act);
    });
}

bool wait_until(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    // done is tested before the deadline, so a condition that already holds returns true even with
    // ms 0; events run in 10 ms waits between tests.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

QString press_key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (window && QApplication::activeWindow() != window) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window))
            qWarning("press_key: %s did not become active", qPrintable(window->objectName()));
    }
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("none");
    // The name is read before the key press, which may close or delete the focused widget.
    const QString name = focus->objectName();
    QTest::keyClick(focus, key, modifiers);
    return name;
}

void close_from_title_bar(QWidget* window)
{
    if (QWindow* native = window ? window->windowHandle() : nullptr) {
        // Synchronous delivery handles the close before the call returns, and processEvents then
        // runs what the close posted. A null window, or one without a native window, does nothing.
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(native);
        QCoreApplication::processEvents();
    }
}

QString screenshot_folder()
{
    QString folder = qEnvironmentVariable("TW_SCREENSHOTS");
    if (folder.isEmpty())
        folder = QDir::current().absoluteFilePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    return folder;
}

QString save_screenshot(QWidget* widget, const QString& name)
{
    const QString path = screenshot_folder() + QLatin1Char('/') + name + QStringLiteral(".png");
    return widget->grab().save(path) ? path : QString();
}

bool is_uniform(const QImage& image)
{
    // A null image counts as uniform. Otherwise the image is converted to ARGB32 so each scan line
    // reads as QRgb values, each compared with the top-left pixel.
    if (image.isNull())
        return true;
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (line[x] != first)
                return false;
        }
    }
    return true;
}

QStringList blank_buttons(QWidget* root)
{
    QStringList blank;
    const QList<QAbstractButton*> buttons = root->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        // Visibility is judged relative to root, so buttons hidden by an ancestor are skipped even
        // when root itself is not shown.
        if (!button->isVisibleTo(root))
            continue;
        // A push button with neither text nor icon counts without being drawn; any other button
        // counts when its grabbed picture is one colour.
        const bool shows_nothing = qobject_cast<QPushButton*>(button) && button->text().isEmpty() && button->icon().isNull();
        if (shows_nothing || is_uniform(button->grab().toImage()))
            blank.append(button->objectName());
    }
    return blank;
}

ChildResult run_program(const QString& program, const QStringList& arguments, const QStringList& environment, int ms)
{
    ChildResult result;
    QTemporaryDir state;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets a fresh temporary state folder, so its logs land under it; they are read
    // below, before the folder is removed on return.
    env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    for (const QString& entry : environment) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        // Split at the first '=', so "A=b=c" sets A to "b=c"; an entry without '=' gives index -1,
        // which makes both the name and the value the whole entry.
        env.insert(entry.left(equals), entry.mid(equals + 1));
    }
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    result.finished = process.waitForFinished(ms);
    // A child past its time is killed and given five more seconds to end; its status and output
    // are read either way.
    if (!result.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    result.crashed = process.exitStatus() == QProcess::CrashExit;
    result.exit_code = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    const QDir logs(state.path() + QStringLiteral("/tidewhistle"));
    for (const QString& name : logs.entryList({QStringLiteral("*.qt.log")}, QDir::Files)) {
        QFile file(logs.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            result.log += QString::fromUtf8(file.readAll());
    }
    return result;
}

ChildResult run_child(const QString& name, const QStringList& environment, int ms)
{
    return run_program(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), name}, environment, ms);
}

int run_child_case(int argc, char** argv, const ChildCases& cases)
{
    // argv[2] is the case name, and the macro calls this only with at least three arguments. An
    // unknown name prints a message and returns 99.
    const auto found = cases.find(QString::fromLocal8Bit(argv[2]));
    if (found == cases.end()) {
        std::fprintf(stderr, "no child case %s\n", argv[2]);
        return 99;
    }
    return found->second(argc, argv);
}

QPalette dark_palette(const QColor& link, const QColor& visited)
{
    QPalette dark;
    // Only disabled text differs between the three groups, shown grey instead of white; a link
    // colour left invalid keeps the palette's own.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = group == QPalette::Disabled ? QColor(0x7f, 0x7f, 0x7f) : QColor(Qt::white);
        dark.setColor(group, QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(group, QPalette::WindowText, text);
        dark.setColor(group, QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
        dark.setColor(group, QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
        dark.setColor(group, QPalette::Text, text);
        dark.setColor(group, QPalette::Button, QColor(0x35, 0x35, 0x35));
        dark.setColor(group, QPalette::ButtonText, text);
        dark.setColor(group, QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
        dark.setColor(group, QPalette::HighlightedText, Qt::white);
        if (link.isValid())
            dark.setColor(group, QPalette::Link, link);
        if (visited.isValid())
            dark.setColor(group, QPalette::LinkVisited, visited);
    }
    return dark;
}

} // namespace ui_support
