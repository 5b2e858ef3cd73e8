#pragma once
// The interface language: the first "-language:" argument, or the user's
// preferred languages. English loads our English file only, which gives
// the singular and plural of the texts with a count; another language loads
// our translation and, when installed, Qt's own (standard buttons, file
// dialogs, context menus). The C library's messages (the system's error
// texts) follow the chosen language too, where the system has them, and so
// do numbers, dates and times when the system's locale speaks another one.

#include <QByteArray>
#include <QLocale>
#include <QStringList>

class QTranslator;

class InterfaceLanguage {
public:
    // Chooses from `languages` (codes such as "de" or "de_de", most wanted
    // first), installs the translators and sets resource_language.
    explicit InterfaceLanguage(const QStringList& languages);
    // Removes the translators again and gives back the C library's language.
    ~InterfaceLanguage();
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;

    // The wanted languages: from "-language:" when given, else `preferred`.
    static QStringList wanted(const QStringList& arguments, const QStringList& preferred);

private:
    bool install(const QString& code);
    void use_for_system_messages(const QString& code);
    void use_for_numbers(const QString& code);

    QTranslator* ours = nullptr;
    QTranslator* qt = nullptr;
    bool language_set = false;
    QByteArray old_language; // null when LANGUAGE was not set
    bool locale_set = false;
    QLocale old_locale;
};
