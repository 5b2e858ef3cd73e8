#pragma once
// Turns a close request on the window of a running wizard into the current
// page's Cancel; the window stays open until the flow has ended. It also
// notes the application's quit, which closes the window from outside: the
// pages then end without a question.

#include <QObject>

class Wizard;

class CloseEventFilter : public QObject {
    Q_OBJECT

public:
    void install(Wizard* wizard);
    void uninstall();
    bool eventFilter(QObject* watched, QEvent* event) override;
    Wizard* installed() const { return wizard; }

    // The one filter that serves every wizard.
    static CloseEventFilter& instance();

private:
    Wizard* wizard = nullptr;
    QObject* window = nullptr;
};
