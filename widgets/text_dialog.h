#pragma once
// A modal window that shows a long read-only text with one OK button, such as
// the list of a card test's read and write errors. The text is shown as
// written (plain text: an error line with markup shows its characters),
// long lines wrapped to the window, in a view made for many thousands of
// lines.

#include <QDialog>

class QPlainTextEdit;

class TextDialog : public QDialog {
public:
    // Two thirds of the parent's size (of the main window when it has none).
    explicit TextDialog(QWidget* parent);

    void set_text(const QString& text);
    QString text() const;

    QPlainTextEdit* textEdit;
};
