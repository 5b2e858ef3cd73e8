#include "app/translations.h"

#include "platform/preferred_languages.h"
#include "widgets/widget_resources.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

QStringList InterfaceLanguage::wanted(const QStringList& arguments, const QStringList& preferred)
{
    const QString option = QStringLiteral("-language:");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(option)) {
            QString code = arguments[i];
            code.remove(option);
            // "-language:DE" is German too: the files' codes are lower case.
            // "de-AT" is written as the locale names it ("de_at"), which the
            // translator falls back from to "de".
            return {code.toLower().replace(QLatin1Char('-'), QLatin1Char('_'))};
        }
    }
    return preferred;
}

InterfaceLanguage::InterfaceLanguage(const QStringList& languages)
{
    resource_language.clear();
    for (const QString& code : languages) {
        if (code.startsWith(QLatin1String("en"))) {
            resource_language = QStringLiteral("en");
            break;
        }
        if (!install(code))
            continue;
        // The language of the file found ("de" for "de_at"): the widget
        // files carry that code.
        resource_language = QFileInfo(ours->filePath()).completeBaseName().mid(int(sizeof("tidewhistle_")) - 1);
        qt = new QTranslator;
        if (qt->load(QStringLiteral("qtbase_") + resource_language,
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            // Installed before ours is searched after it: our own texts win.
            QCoreApplication::removeTranslator(ours);
            QCoreApplication::installTranslator(qt);
            QCoreApplication::installTranslator(ours);
        } else {
            delete qt;
            qt = nullptr;
        }
        use_for_system_messages(resource_language);
        use_for_numbers(resource_language);
        return;
    }
    // English, chosen or left: the texts with a count need their English forms.
    install(QStringLiteral("en"));
    if (!resource_language.isEmpty()) {
        use_for_system_messages(resource_language);
        use_for_numbers(resource_language);
    }
}

void InterfaceLanguage::use_for_numbers(const QString& code)
{
    // Numbers, dates and times in the language of the sentences around them
    // ("2 883 584 octets", not "2,883,584 octets"); a system locale of that
    // language keeps its own country's forms.
    const QLocale interface(code);
    if (QLocale().language() == interface.language())
        return;
    old_locale = QLocale();
    QLocale::setDefault(interface);
    locale_set = true;
}

bool InterfaceLanguage::install(const QString& code)
{
    auto* translator = new QTranslator;
    if (!translator->load(QStringLiteral("tidewhistle_") + code, QStringLiteral(":/translations"))) {
        delete translator;
        return false;
    }
    ours = translator;
    QCoreApplication::installTranslator(ours);
    return true;
}

void InterfaceLanguage::use_for_system_messages(const QString& code)
{
    // The C library's error texts are in the language LANGUAGE names first
    // (where the locale is set at all): make that the interface's, falling
    // back to the untranslated English rather than to another language.
    // Set once at start-up, before any worker asks for such a text.
    old_language = qEnvironmentVariableIsSet("LANGUAGE") ? qgetenv("LANGUAGE") : QByteArray();
    set_message_languages(code.toLatin1());
    language_set = true;
}

InterfaceLanguage::~InterfaceLanguage()
{
    if (ours)
        QCoreApplication::removeTranslator(ours);
    if (qt)
        QCoreApplication::removeTranslator(qt);
    delete ours;
    delete qt;
    if (language_set)
        set_message_languages(old_language);
    if (locale_set)
        QLocale::setDefault(old_locale);
}
