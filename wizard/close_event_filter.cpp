#include "wizard/close_event_filter.h"

#include "wizard/wizard.h"

#include <QEvent>
#include <QWidget>

CloseEventFilter& CloseEventFilter::instance()
{
    static CloseEventFilter filter;
    return filter;
}

void CloseEventFilter::install(Wizard* new_wizard)
{
    uninstall();
    wizard = new_wizard;
    window = wizard->parent_window();
    if (window)
        window->installEventFilter(this);
}

void CloseEventFilter::uninstall()
{
    if (window)
        window->removeEventFilter(this);
    window = nullptr;
    wizard = nullptr;
}

bool CloseEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && wizard && watched == window) {
        event->ignore();
        wizard->close();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
