#pragma once
// The application's main window: the main menu with its four task buttons,
// and, while a task runs, the pages of its wizard in the same stacked widget.
// It places itself from the command line or the saved position, can press one
// of its buttons at start ("-quick", "-advanced", "-backup", "-tool", "-quit"),
// and saves its position when it closes.

#include "ui_tidewhistle_form.h"

#include <QWidget>

#include <functional>

class TidewhistleForm : public QWidget, public Ui::TidewhistleForm {
    Q_OBJECT

public:
    TidewhistleForm();

    // Whether a task's wizard runs.
    bool is_flow_running() const { return flow_running; }

    // Whether a window of `size` at `position` can be reached on one of the
    // screens (its title bar lies on one).
    static bool reachable(const QPoint& position, const QSize& size);

protected:
    void closeEvent(QCloseEvent* event) override;
    // Return on a focused menu button presses it, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

public slots:
    void on_quickButton_clicked();
    void on_advancedButton_clicked();
    void on_backupButton_clicked();
    void on_toolButton_clicked();

private:
    void place();
    void press_button_from_command_line();
    void run_flow(const std::function<void()>& flow);

    bool flow_running = false;
};
