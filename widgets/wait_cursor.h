#pragma once
// The wait cursor around a call that may keep the interface thread busy:
// listing drives, opening a file or a device (which may ask for rights
// through polkit and wait for the user's answer). It is shown, and the
// widget repainted, before the call; it goes on every way out of the scope.

class QWidget;

class WaitCursor {
public:
    explicit WaitCursor(QWidget* repaint = nullptr);
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

    // Back to the normal cursor for a while (a box that waits for the user),
    // and the wait cursor again.
    void release();
    void again();

private:
    QWidget* widget;
    bool shown = false;
};
