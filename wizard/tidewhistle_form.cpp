/*
 * Builds the main window, places it and may queue a click on a button named on the command line.
 * Each task button runs its wizard through run_flow, which refuses a second task while one runs
 * and shows the main menu again once the wizard returns. The position is saved on close unless
 * -screen: or -maximize was given, and is reused at start when no screen is asked for.
 */
#include "wizard/tidewhistle_form.h"

#include "widgets/about_box.h"
#include "widgets/command_line.h"
#include "widgets/tooltip_form.h"
#include "widgets/web_addresses.h"
#include "widgets/widget_resources.h"
#include "wizard/flows.h"
#include "wizard/return_key.h"

#include <QApplication>
#include <QCloseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>

TidewhistleForm::TidewhistleForm() : QWidget(nullptr)
{
    setupUi(this);
    setWindowTitle(QCoreApplication::applicationName());
    init_widgets_from_resources(mainPage);
    // The program's icon suits the box better than the tall side picture.
    AboutBox::initialize(this, QIcon(QStringLiteral(":/icons/tidewhistle_128.png")), QString());
    quitButton->setIcon(QIcon());

    horizontalLabel->setUrl(product_web_page());
    horizontalLabel->setToolTip(product_web_page());
    versionLabel->setText(small_grayed_text(AboutBox::version_and_build()));
    urlLabel->setUrl(maker_web_address());
    urlLabel->setText(maker_web_text());
    copyrightLabel->setText(small_grayed_text(AboutBox::all_copyright(false).toHtmlEscaped()));

    panel(menuFrame, pcLine);
    set_white_background(menuFrame);

    place();

    auto* help = new TooltipForm(this);
    if (!help->is_docked())
        help->setFixedWidth(200);

    // Quitting closes the window first, so closeEvent still gets to save its position.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QWidget::close);
    connect(quitButton, &QAbstractButton::clicked, qApp, &QCoreApplication::quit);

    press_button_from_command_line();
}

// Example: an 800x600 window at (100,50) is tested at the point (500,58); with no screens listed
// the answer is false.
bool TidewhistleForm::reachable(const QPoint& position, const QSize& size)
{
    // The middle of the title bar must lie on a screen, or the user could
    // not grab the window.
    const QPoint title(position.x() + size.width() / 2, position.y() + 8);
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        if (screen->availableGeometry().contains(title))
            return true;
    }
    return false;
}

void TidewhistleForm::place()
{
    if (!can_place_windows())
        return;
    int screen = -1;
    const QString screen_value = command_line_value(QStringLiteral("-screen:"));
    // A null value leaves screen at -1; a value that is not a decimal number gives screen 0.
    if (!screen_value.isNull()) {
        bool ok = false;
        screen = screen_value.toInt(&ok, 10);
        if (!ok)
            screen = 0;
    }
    const QSettings settings;
    const QPoint saved(settings.value(QStringLiteral("x")).toInt(), settings.value(QStringLiteral("y")).toInt());
    // Otherwise the form is centred, on the asked screen or with -1 when none was asked; missing
    // keys would read as 0, hence the contains checks.
    if (screen == -1 && settings.contains(QStringLiteral("x")) && settings.contains(QStringLiteral("y"))
        && reachable(saved, size()))
        move(saved);
    else
        center_form(this, screen);
    if (command_line_has(QStringLiteral("-maximize")))
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TidewhistleForm::press_button_from_command_line()
{
    // Captures the word after a leading dash: "-quick" gives "quick".
    static const QRegularExpression option(QStringLiteral("^-(\\w+)"));
    const QList<QAbstractButton*> buttons = findChildren<QAbstractButton*>();
    const QStringList arguments = command_line_arguments();
    for (const QString& argument : arguments) {
        const QRegularExpressionMatch match = option.match(argument);
        if (!match.hasMatch())
            continue;
        const QString word = match.captured(1);
        // word holds only word characters, so it goes into the pattern unescaped; "q" matches both
        // quickButton and quitButton.
        const QRegularExpression name(QRegularExpression::anchoredPattern(word + QStringLiteral("\\w*Button")));
        QList<QAbstractButton*> found;
        QAbstractButton* exact = nullptr;
        for (QAbstractButton* button : buttons) {
            if (button->objectName() == word + QStringLiteral("Button"))
                exact = button;
            if (name.match(button->objectName()).hasMatch())
                found.append(button);
        }
        // "-q" could be Quick or Quit: only an exact or unique name counts.
        QAbstractButton* pressed = exact ? exact : found.size() == 1 ? found.first() : nullptr;
        if (pressed) {
            // Queued, so the click runs from the event loop after the constructor has returned;
            // only the first argument that names a button is pressed.
            QMetaObject::invokeMethod(pressed, "clicked", Qt::QueuedConnection);
            return;
        }
    }
}

void TidewhistleForm::closeEvent(QCloseEvent* event)
{
    event->accept();
    // A window forced maximized or onto a screen does not overwrite the saved point; the close
    // itself is accepted either way.
    if (!can_place_windows() || command_line_has(QStringLiteral("-maximize"))
        || !command_line_value(QStringLiteral("-screen:")).isNull())
        return;
    QSettings settings;
    settings.setValue(QStringLiteral("x"), x());
    settings.setValue(QStringLiteral("y"), y());
}

void TidewhistleForm::keyPressEvent(QKeyEvent* event)
{
    if (!is_return_key(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    press_button_on_return(event, this, nullptr);
}

void TidewhistleForm::run_flow(const std::function<void()>& flow)
{
    // A second press (a queued click, a command-line button) while a task
    // runs would start a wizard inside the running one.
    if (flow_running)
        return;
    // flow returns only when its wizard has ended, so the flag spans the whole task; the stack
    // then shows the main menu whatever page the wizard left.
    flow_running = true;
    flow();
    flow_running = false;
    stackedWidget->setCurrentWidget(mainPage);
}

void TidewhistleForm::on_quickButton_clicked()
{
    // Quick and advanced run the same recovery wizard, differing only in the flag passed.
    run_flow([this] { recovery_wizard(stackedWidget, false); });
}

void TidewhistleForm::on_advancedButton_clicked()
{
    run_flow([this] { recovery_wizard(stackedWidget, true); });
}

void TidewhistleForm::on_backupButton_clicked()
{
    run_flow([this] { image_wizard(stackedWidget); });
}

void TidewhistleForm::on_toolButton_clicked()
{
    run_flow([this] { tool_wizard(stackedWidget); });
}
