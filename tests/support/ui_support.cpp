#include "ui_support.h"

#include "app/application.h"
#include "library/wakeable_thread.h"
#include "widgets/dialog_script.h"
#include "wizard/tidewhistle_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QTest>
#include <QTimer>

namespace ui_support {

UiTestScope::UiTestScope()
{
    thread_timing::set_handshake_delay_for_tests(1);
    DialogScript::start();
}

UiTestScope::~UiTestScope()
{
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
    QTimer::singleShot(0, qApp, [act] {
        if (TidewhistleForm* window = main_window())
            act(*window);
        QCoreApplication::quit();
    });
    return run_tidewhistle(arguments);
}

bool wait_until(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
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
        if (!button->isVisibleTo(root))
            continue;
        const bool shows_nothing = qobject_cast<QPushButton*>(button) && button->text().isEmpty() && button->icon().isNull();
        if (shows_nothing || is_uniform(button->grab().toImage()))
            blank.append(button->objectName());
    }
    return blank;
}

} // namespace ui_support
