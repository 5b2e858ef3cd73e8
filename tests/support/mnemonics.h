#pragma once
// The keyboard mnemonics of one window, as the user meets them: every
// control reached with Alt and a letter (buttons, check boxes, radio
// buttons, labels with a buddy, group boxes, the menus of the menu bar).
// mnemonic_problems lists the controls that share a letter, every push
// button, check box or radio button that has no letter of its own or
// through a label, every label that names a control without giving it a
// letter, and the items of the menu bar's menus without a letter of their
// own within their menu.

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStringList>
#include <QWidget>

namespace test_support {

// The letter after the mnemonic's "&" ("&&" is a plain "&"), folded to one
// case; null when the text has none.
inline QChar mnemonic_of(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toCaseFolded();
    }
    return {};
}

// What the user sees of `window`: its own shown widgets, not other windows.
inline bool shown_in(QWidget* widget, QWidget* window)
{
    return widget->window() == window && widget->isVisibleTo(window);
}

inline QStringList mnemonic_problems(QWidget* window)
{
    QMap<QChar, QStringList> by_letter;
    QSet<QWidget*> labelled;
    QStringList unlabelled;
    const auto add = [&by_letter](const QString& text, const QString& what) {
        const QChar letter = mnemonic_of(text);
        if (!letter.isNull())
            by_letter[letter] << what + QStringLiteral(" \"") + text + QLatin1Char('"');
    };
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!shown_in(widget, window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy()) {
            add(label->text(), QStringLiteral("label ") + label->objectName());
            if (!mnemonic_of(label->text()).isNull())
                labelled.insert(label->buddy());
            else
                unlabelled << QStringLiteral("no mnemonic on label %1 \"%2\"").arg(label->objectName(), label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            add(button->text(), QStringLiteral("button ") + button->objectName());
        } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            add(group->title(), QStringLiteral("group ") + group->objectName());
        } else if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
            for (QAction* menu : bar->actions()) {
                if (!menu->isVisible())
                    continue;
                add(menu->text(), QStringLiteral("menu"));
                // An open menu takes the letters of its own items.
                QMap<QChar, QStringList> in_menu;
                for (QAction* item : menu->menu() ? menu->menu()->actions() : QList<QAction*>()) {
                    if (!item->isVisible() || item->isSeparator())
                        continue;
                    const QChar letter = mnemonic_of(item->text());
                    if (letter.isNull())
                        unlabelled << QStringLiteral("no mnemonic on menu item \"%1\"").arg(item->text());
                    else
                        in_menu[letter] << item->text();
                }
                for (auto it = in_menu.cbegin(); it != in_menu.cend(); ++it)
                    if (it->size() > 1)
                        unlabelled << QStringLiteral("Alt+%1 in menu %2 for %3")
                                          .arg(it.key().toUpper(), menu->text(), it->join(QStringLiteral(" and ")));
            }
        }
    }
    QStringList problems = unlabelled;
    for (auto it = by_letter.cbegin(); it != by_letter.cend(); ++it)
        if (it->size() > 1)
            problems << QStringLiteral("Alt+%1 for %2").arg(it.key().toUpper(), it->join(QStringLiteral(" and ")));
    for (QWidget* widget : widgets) {
        const bool needs_one = qobject_cast<QPushButton*>(widget) || qobject_cast<QCheckBox*>(widget)
                               || qobject_cast<QRadioButton*>(widget);
        if (!needs_one || !shown_in(widget, window) || labelled.contains(widget))
            continue;
        const QString text = static_cast<QAbstractButton*>(widget)->text();
        if (mnemonic_of(text).isNull())
            problems << QStringLiteral("no mnemonic on %1 \"%2\"").arg(widget->objectName(), text);
    }
    return problems;
}

} // namespace test_support
