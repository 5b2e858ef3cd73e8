#pragma once
// Return and Enter for windows that are not dialogs (the main window and
// the wizard pages in it), as a dialog takes them: a focused push button is
// pressed; any other Return that the focused widget left unhandled presses
// the default button when it is enabled and visible.

class QKeyEvent;
class QPushButton;
class QWidget;

// Whether `event` is a Return or Enter that a dialog would act on (no
// modifier; Enter may come from the keypad).
bool is_return_key(const QKeyEvent* event);

// Acts on a Return or Enter that reached `scope` unhandled; `default_button`
// may be null. Accepts the event when it was a Return for `scope` (also when
// the default button is disabled, as a dialog swallows it); other keys are
// left alone. Returns whether a button was pressed.
bool press_button_on_return(QKeyEvent* event, QWidget* scope, QPushButton* default_button);
