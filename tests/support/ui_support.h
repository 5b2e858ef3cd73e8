#pragma once
// Helpers for interface tests.
//
// - UiTestScope: what every interface test sets up (short worker
//   handshakes, a dialog script that answers boxes and file dialogs; an
//   unanswered one ends the test at once) and takes down again.
// - run_app: runs the whole application in-process with arguments of its
//   own and calls `act` on its main window once the event loop runs; the
//   application quits when `act` returns (unless `act` ended it already).
// - Screenshots: save_screenshot writes a widget's picture to screenshots/
//   in the build folder; blank_buttons finds buttons that show nothing.

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TidewhistleForm;

namespace ui_support {

class UiTestScope {
public:
    UiTestScope();
    ~UiTestScope();
    UiTestScope(const UiTestScope&) = delete;
    UiTestScope& operator=(const UiTestScope&) = delete;
};

// The application's main window while run_app runs, else null.
TidewhistleForm* main_window();

// Runs the application with `arguments` (the program's name first) and
// calls `act` with its window once the event loop runs; returns the event
// loop's value.
int run_app(const QStringList& arguments, const std::function<void(TidewhistleForm&)>& act);

// Lets events run until `done` holds or `ms` have passed; whether it held.
bool wait_until(const std::function<bool()>& done, int ms = 5000);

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

} // namespace ui_support
