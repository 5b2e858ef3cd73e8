#pragma once
// The help pop-up: a frameless window standing against the main window's
// right edge, as tall as it, following it when it moves or is resized. The
// wizard fills it with the running page's help text. Where the platform does
// not let a program place its windows (Wayland), it is docked inside the main
// window's right edge instead.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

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
    // Places the pop-up beside (or docked inside) the window it follows.
    void follow(const QWidget& window);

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
