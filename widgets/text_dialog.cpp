/*
 * Builds the read-only text dialog: a plain-text view that wraps long lines, above a centred OK
 * button that accepts the dialog. set_text and text hand the text straight to the view and back.
 */
#include "widgets/text_dialog.h"

#include "widgets/message_boxes.h"
#include "widgets/widget_resources.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TextDialog::TextDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      textEdit(new QPlainTextEdit(this))
{
    setWindowTitle(QCoreApplication::applicationName());
    // Sized from the parent, or else from the visible top-level window that main_widget finds, or
    // else a fixed 600 by 400. For example, a 900 by 600 parent gives 600 by 400.
    const QWidget* sized_by = parent ? parent : main_widget();
    const QSize size = sized_by ? sized_by->size() * 2 / 3 : QSize(600, 400);
    resize(size);

    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setReadOnly(true);
    // Read-only still lets the text be selected and copied with the mouse and keys.
    textEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A line longer than the window (the note on how many errors are
    // listed) wraps rather than running out of sight past the right edge.
    textEdit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Words break where they can; a run longer than a line breaks anywhere.
    textEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    buttons->setCenterButtons(true);
    // The label comes from standard_button_text rather than from the style's own OK.
    buttons->button(QDialogButtonBox::Ok)->setText(standard_button_text(QMessageBox::Ok));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(textEdit);
    layout->addWidget(buttons);
}

void TextDialog::set_text(const QString& text)
{
    textEdit->setPlainText(text);
}

QString TextDialog::text() const
{
    return textEdit->toPlainText();
}
