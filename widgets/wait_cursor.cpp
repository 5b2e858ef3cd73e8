#include "widgets/wait_cursor.h"

#include <QApplication>
#include <QWidget>

WaitCursor::WaitCursor(QWidget* repaint) : widget(repaint)
{
    again();
}

WaitCursor::~WaitCursor()
{
    release();
}

void WaitCursor::release()
{
    if (!shown)
        return;
    QApplication::restoreOverrideCursor();
    shown = false;
}

void WaitCursor::again()
{
    if (shown)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    shown = true;
    // The call that follows may block the thread: show the change first.
    if (widget)
        widget->repaint();
}
