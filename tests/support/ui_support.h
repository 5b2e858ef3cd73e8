#pragma once
// Helpers for interface tests.
//
// - UiTestScope: what every interface test sets up (short worker
//   handshakes, a dialog script that answers boxes and file dialogs; an
//   unanswered one ends the test at once) and takes down again.
// - run_app: runs the whole application in-process with arguments of its
//   own and calls `act` on its main window once the event loop runs; the
//   application quits when `act` returns (unless `act` ended it already).
// - Wizard pages: WizardWindow holds the stacked widget test wizards show
//   their pages in; when_running acts once a page's own loop runs.
// - Screenshots: save_screenshot writes a widget's picture to screenshots/
//   in the build folder; blank_buttons finds buttons that show nothing.
// - Child processes, for what ends a process (fatal messages, the real exit):
//   TW_UI_TEST_MAIN(TestClass, cases) gives the test a main that runs a
//   named case instead of the tests when started as "--child NAME";
//   run_child starts such a case in a log folder of its own and collects its
//   exit, output and qt.log.

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>

#include <QApplication>
#include <QTest>
#include <QWidget>

class QStackedWidget;
class QTranslator;
class TidewhistleForm;
class WizardPage;

namespace ui_support {

// It also loads the English texts as the program does, so texts with a
// count read "1 file" and "2 files".
class UiTestScope {
public:
    UiTestScope();
    ~UiTestScope();
    UiTestScope(const UiTestScope&) = delete;
    UiTestScope& operator=(const UiTestScope&) = delete;

private:
    QTranslator* english;
};

// The application's main window while run_app runs, else null.
TidewhistleForm* main_window();

// Runs the application with `arguments` (the program's name first) and
// calls `act` with its window once the event loop runs; returns the event
// loop's value.
int run_app(const QStringList& arguments, const std::function<void(TidewhistleForm&)>& act);

// A shown window with the stacked widget the wizards use, showing a menu
// page of its own while no wizard runs, as the main window does.
struct WizardWindow {
    WizardWindow();
    QWidget widget;
    QStackedWidget* stack;
};

// Runs `act` once the page's own loop runs (not while the page still
// prepares itself, which lets events run too).
void when_running(WizardPage& page, const std::function<void()>& act);

// Lets events run until `done` holds or `ms` have passed; whether it held.
bool wait_until(const std::function<bool()>& done, int ms = 5000);

// Presses `key` on the widget that has the focus, as a person at the
// keyboard would, and returns that widget's object name ("none" when no
// widget has the focus, and then presses nothing). A box that closed leaves
// no window active here, so `window` is made active first, as a window
// manager would.
QString press_key(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Closes `window` as a click on its title bar's close button does: the
// window manager's request reaches the window as a spontaneous close event,
// not as a call of close().
void close_from_title_bar(QWidget* window);

// The folder for screenshots (TW_SCREENSHOTS, else screenshots/ in the
// working folder), made when missing.
QString screenshot_folder();
// Saves the widget's picture as NAME.png there; returns the path, or an
// empty text when it could not be written.
QString save_screenshot(QWidget* widget, const QString& name);
// Whether an image is all one colour.
bool is_uniform(const QImage& image);
// The object names of visible buttons under `root` that show no text and no
// icon, or whose picture is all one colour.
QStringList blank_buttons(QWidget* root);

struct ChildResult {
    bool finished = false; // within the time allowed
    bool crashed = false;  // ended by a signal (abort)
    int exit_code = -1;
    QString out;
    QString err;
    QString log; // the message log the child wrote, empty when none
};
using ChildCase = std::function<int(int argc, char** argv)>;
using ChildCases = std::map<QString, ChildCase>;

// Runs this executable as "--child NAME" with `environment` entries
// ("NAME=value") added, in a fresh log folder; waits up to `ms`.
ChildResult run_child(const QString& name, const QStringList& environment = {}, int ms = 30000);
// Runs a program in a fresh log folder with the test's isolation.
ChildResult run_program(const QString& program, const QStringList& arguments, const QStringList& environment = {},
                        int ms = 30000);
int run_child_case(int argc, char** argv, const ChildCases& cases);

// A dark desktop theme's colours, as Fusion shows them with such a theme;
// its link colours are the given ones, Qt's dark defaults where none is.
QPalette dark_palette(const QColor& link = QColor(), const QColor& visited = QColor());

} // namespace ui_support

// A main that runs the test class, or a child case with "--child NAME".
#define TW_UI_TEST_MAIN(TestClass, cases)                                                                  \
    int main(int argc, char** argv)                                                                       \
    {                                                                                                     \
        if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)                                                \
            return ui_support::run_child_case(argc, argv, cases);                                         \
        QApplication app(argc, argv);                                                                     \
        TestClass test;                                                                                   \
        return QTest::qExec(&test, argc, argv);                                                           \
    }
