/*
 * Passes close requests on a running wizard's window to the wizard. One shared filter watches that
 * window and the application. It refuses a Close on the window and calls the wizard's close()
 * instead, and it marks the wizard as quitting when the application receives Quit.
 */
#include "wizard/close_event_filter.h"

#include "wizard/wizard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

CloseEventFilter& CloseEventFilter::instance()
{
    static CloseEventFilter filter;
    return filter;
}

void CloseEventFilter::install(Wizard* new_wizard)
{
    // Detaches from any earlier wizard first, so only one wizard is watched at a time.
    uninstall();
    wizard = new_wizard;
    window = wizard->parent_window();
    if (window)
        window->installEventFilter(this);
    // quit() and the session manager's end send Quit to the application
    // before they close its windows.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void CloseEventFilter::uninstall()
{
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    if (window)
        window->removeEventFilter(this);
    window = nullptr;
    wizard = nullptr;
}

bool CloseEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Quit && wizard && watched == QCoreApplication::instance())
        wizard->quitting = true;
    if (event->type() == QEvent::Close && wizard && watched == window) {
        // Refused and consumed so the window stays open; the wizard's close() decides what
        // follows.
        event->ignore();
        wizard->close();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
