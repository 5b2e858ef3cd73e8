/*
 * Every box except fatal_box goes through show_box. It pauses the library's workers, splits a
 * "<b>title</b>rest" text and builds a QMessageBox over main_widget() with the texts of the
 * standard buttons replaced. exec_box then runs the box, scripted while DialogScript is active and
 * modal otherwise, and maps the button that closed it back to a standard button.
 */
#include "widgets/message_boxes.h"

#include "library/lib_tidewhistle.h"
#include "widgets/dialog_script.h"
#include "widgets/widget_resources.h"

#include <QAbstractButton>
#include <QCoreApplication>

namespace {

// The standard buttons' texts in the context Qt's own translations use, so
// that our translation covers them even where Qt's is not installed.
[[maybe_unused]] const char* const standard_button_texts[] = {
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&Yes"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "&No"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Close"),
};

// Pauses the library's workers for the lifetime of a box.
class WorkerPause {
public:
    // The library that is paused is remembered, so the same one is resumed.
    WorkerPause() : library(LibTidewhistle::lib)
    {
        if (library)
            library->suspend();
    }
    ~WorkerPause()
    {
        // The library is resumed only if LibTidewhistle::lib still points to the library that was
        // paused.
        if (library && library == LibTidewhistle::lib)
            library->resume();
    }
    // Copies are not allowed, so each suspend is matched by exactly one resume.
    WorkerPause(const WorkerPause&) = delete;
    WorkerPause& operator=(const WorkerPause&) = delete;

private:
    LibTidewhistle* library;
};

int exec_box(QMessageBox& box, QMessageBox::StandardButton escapeButton, bool fatal)
{
    if (DialogScript::active())
        run_scripted_box(box, fatal);
    else
        box.exec();
    QAbstractButton* clicked = box.clickedButton();
    // A box closed without a press, or closed by a button that is not standard, counts as its
    // escape button.
    if (!clicked)
        return escapeButton;
    const QMessageBox::StandardButton button = box.standardButton(clicked);
    return button == QMessageBox::NoButton ? escapeButton : button;
}

} // namespace

namespace {

int show_box(QMessageBox::Icon icon, const QString& text, const QString& informativeText,
             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
             QMessageBox::StandardButton escapeButton, const QString& yes_text,
             const QString& yes_to_all_text = QString())
{
    // The workers stay paused until show_box returns, through the whole of exec_box.
    WorkerPause pause;
    QString main = text;
    QString informative = informativeText;
    const QString open = QStringLiteral("<b>");
    const QString close = QStringLiteral("</b>");
    // "<b>Card full</b>Free some space." with no informative text becomes the title "Card full",
    // bold again below, over the informative text "Free some space.". Without a closing tag the
    // text is left as it is.
    if (informative.isEmpty() && main.startsWith(open)) {
        const qsizetype end = main.indexOf(close, open.size());
        if (end >= 0) {
            informative = main.mid(end + close.size());
            main = main.mid(open.size(), end - open.size());
        }
    }
    // An empty rest leaves the title without bold. An informative text the caller gave always
    // makes the main text bold.
    if (!informative.isEmpty())
        main = open + main + close;

    QMessageBox box(icon, QCoreApplication::applicationName(), main, buttons, main_widget(),
                    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The standard texts are set first, so yes_text and yes_to_all_text below replace them.
    name_standard_buttons(box);
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    // NoButton leaves QMessageBox's own choice of default and escape buttons.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    if (escapeButton != QMessageBox::NoButton)
        box.setEscapeButton(escapeButton);
    if (!yes_text.isEmpty()) {
        if (QAbstractButton* yes = box.button(QMessageBox::Yes))
            yes->setText(yes_text);
    }
    if (!yes_to_all_text.isEmpty()) {
        if (QAbstractButton* other = box.button(QMessageBox::YesToAll))
            other->setText(yes_to_all_text);
    }
    return exec_box(box, escapeButton, false);
}

} // namespace

int message_box(QMessageBox::Icon icon, const QString& text, const QString& informativeText,
                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                QMessageBox::StandardButton escapeButton)
{
    return show_box(icon, text, informativeText, buttons, defaultButton, escapeButton, QString());
}

void critical_box(const QString& text, const QString& informativeText)
{
    message_box(QMessageBox::Critical, text, informativeText, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

void warning_box(const QString& text, const QString& informativeText)
{
    message_box(QMessageBox::Warning, text, informativeText, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

void information_box(const QString& text, const QString& informativeText)
{
    message_box(QMessageBox::Information, text, informativeText, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

bool yes_no_box(QMessageBox::Icon icon, const QString& text, const QString& informativeText,
                QMessageBox::StandardButton defaultButton)
{
    // No is the escape button, so a box closed without an answer returns false.
    return message_box(icon, text, informativeText, QMessageBox::Yes | QMessageBox::No, defaultButton,
                       QMessageBox::No)
        == QMessageBox::Yes;
}

bool confirm_box(QMessageBox::Icon icon, const QString& text, const QString& informativeText, const QString& action)
{
    return show_box(icon, text, informativeText, QMessageBox::Yes | QMessageBox::No, QMessageBox::No, QMessageBox::No,
                    action)
        == QMessageBox::Yes;
}

int choice_box(QMessageBox::Icon icon, const QString& text, const QString& informativeText, const QString& first,
               const QString& second)
{
    // This returns Yes, YesToAll or Cancel, and Cancel also when the box closes without a press.
    return show_box(icon, text, informativeText, QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::Cancel,
                    QMessageBox::Yes, QMessageBox::Cancel, first, second);
}

QString standard_button_text(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return QCoreApplication::translate("StandardButton", "&OK");
    case QMessageBox::Cancel:
        return QCoreApplication::translate("StandardButton", "&Cancel");
    case QMessageBox::Close:
        return QCoreApplication::translate("StandardButton", "&Close");
    case QMessageBox::Yes:
        return QCoreApplication::translate("StandardButton", "&Yes");
    case QMessageBox::No:
        return QCoreApplication::translate("StandardButton", "&No");
    case QMessageBox::YesToAll:
        return QCoreApplication::translate("StandardButton", "Yes to &All");
    default:
        // An empty text makes name_standard_buttons leave that button's text as Qt set it.
        return {};
    }
}

void name_standard_buttons(QMessageBox& box)
{
    const QList<QAbstractButton*> buttons = box.buttons();
    for (QAbstractButton* button : buttons) {
        const QString text = standard_button_text(box.standardButton(button));
        if (!text.isEmpty())
            button->setText(text);
    }
}

void fatal_box(const QString& line)
{
    // The box has no parent and the workers are not paused. Plain text keeps the line from being
    // read as markup.
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(), line, QMessageBox::Ok, nullptr);
    box.setTextFormat(Qt::PlainText);
    name_standard_buttons(box);
    // Only here is true passed to exec_box, which hands it on to the scripted runner alone.
    exec_box(box, QMessageBox::Ok, true);
}
