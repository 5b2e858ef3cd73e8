/*
 * Recognises the Return and Enter presses a page acts on, then presses the focused push button
 * inside the scope, or else the default button.
 */
#include "wizard/return_key.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

bool is_return_key(const QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Return counts only when bare; Enter may carry only the keypad flag, so Shift+Enter or
    // Ctrl+Return fall through untouched.
    return (event->key() == Qt::Key_Return && modifiers == Qt::NoModifier)
        || (event->key() == Qt::Key_Enter && (modifiers == Qt::NoModifier || modifiers == Qt::KeypadModifier));
}

bool press_button_on_return(QKeyEvent* event, QWidget* scope, QPushButton* default_button)
{
    if (event->type() != QEvent::KeyPress || !is_return_key(event))
        return false;
    // Push buttons outside a dialog leave Return to their parents: the
    // focused one is meant, not the default.
    auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (focused && scope->isAncestorOf(focused) && focused->isEnabled() && focused->isVisible()) {
        event->accept();
        focused->click();
        return true;
    }
    if (!default_button) {
        event->ignore();
        return false;
    }
    // Accepted before the check, so a disabled or hidden default button still swallows the key
    // while false is returned.
    event->accept();
    if (!default_button->isEnabled() || !default_button->isVisible())
        return false;
    default_button->click();
    return true;
}
