#pragma once
// The help pop-up: a frameless window standing against the main window's
// right edge, as tall as it, following it when it moves or is resized. The
// wizard fills it with the running page's help text. Where the platform does
// not let a program place its windows (Wayland), it is docked inside the main
// window instead: a strip below the window's content, as wide as the window,
// where it covers none of the page's controls.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class TooltipWidget;

class TooltipForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE set_text)

public:
    explicit TooltipForm(QWidget* parent);
    QString text() const;
    // Shows the pop-up with a text, hides it without one.
    void set_text(const QString& text);
    bool is_docked() const { return docked; }
    // Places the pop-up beside the window it follows (the docked one is
    // placed by the window's layout).
    void follow(const QWidget& window);

    // Whether a new pop-up docks inside its window: where the platform
    // cannot place windows, unless a test chooses.
    static bool docks_in_window();
    // Chooses the form of new pop-ups; nullopt leaves it to the platform.
    static void set_docking_for_tests(std::optional<bool> dock);

private:
    TooltipWidget* widget;
    bool docked;
};

// Keeps the pop-up beside the window it is installed on. It holds a guarded
// pointer: the pop-up is deleted when closed while the filter stays.
class MoveEventFilter : public QObject {
public:
    explicit MoveEventFilter(TooltipForm* target);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TooltipForm> target;
};
