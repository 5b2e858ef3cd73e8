#pragma once
// The interface language: the first "-language:" argument, or the user's
// preferred languages. English needs no translation; for another language
// our translation and, when installed, Qt's own (standard buttons, file
// dialogs, context menus) are loaded.

#include <QStringList>

class QTranslator;

class InterfaceLanguage {
public:
    // Chooses from `languages` (codes such as "de" or "de_de", most wanted
    // first), installs the translators and sets resource_language.
    explicit InterfaceLanguage(const QStringList& languages);
    // Removes the translators again.
    ~InterfaceLanguage();
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;

    // The wanted languages: from "-language:" when given, else `preferred`.
    static QStringList wanted(const QStringList& arguments, const QStringList& preferred);

private:
    QTranslator* ours = nullptr;
    QTranslator* qt = nullptr;
};
