#pragma once
// The interface's message boxes. While one waits for the user, the library's
// running workers stand still (except those waiting for an answer) and are
// resumed when it closes.

#include <QMessageBox>
#include <QString>

// Shows a box and returns the standard button that closed it; a box ended
// without a press (an exit() while it was open) counts as its escape button.
// With an empty informative text, a text of the form "<b>title</b>rest" is
// shown as the bold title with the rest below it.
int message_box(QMessageBox::Icon icon, const QString& text, const QString& informativeText,
                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                QMessageBox::StandardButton escapeButton);
void critical_box(const QString& text, const QString& informativeText = QString());
void warning_box(const QString& text, const QString& informativeText = QString());
void information_box(const QString& text, const QString& informativeText = QString());
// True when Yes was chosen.
bool yes_no_box(QMessageBox::Icon icon, const QString& text, const QString& informativeText,
                QMessageBox::StandardButton defaultButton);

// A question before something that cannot be undone: `action` names what
// the affirmative button does ("&Erase the card"); No is the default and the
// escape. True when the action was chosen.
bool confirm_box(QMessageBox::Icon icon, const QString& text, const QString& informativeText, const QString& action);

// A choice between two actions: `first` names what Yes does (the default),
// `second` what YesToAll does; Cancel keeps everything as it is and is the
// escape. The standard button chosen.
int choice_box(QMessageBox::Icon icon, const QString& text, const QString& informativeText, const QString& first,
               const QString& second);

// The box of a fatal message: the line with its prefix and an OK button.
void fatal_box(const QString& line);

// The text of a standard button, with a mnemonic in every language (Qt's own
// "OK", "Cancel" and "Close" have none); empty for a button not listed.
QString standard_button_text(QMessageBox::StandardButton button);
// Gives the standard buttons of `box` those texts.
void name_standard_buttons(QMessageBox& box);
