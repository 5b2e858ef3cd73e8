#include "app/translations.h"

#include "widgets/widget_resources.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

QStringList InterfaceLanguage::wanted(const QStringList& arguments, const QStringList& preferred)
{
    const QString option = QStringLiteral("-language:");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i].startsWith(option)) {
            QString code = arguments[i];
            code.remove(option);
            return {code};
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
            return;
        }
        auto* translator = new QTranslator;
        if (!translator->load(QStringLiteral("tidewhistle_") + code, QStringLiteral(":/translations"))) {
            delete translator;
            continue;
        }
        ours = translator;
        QCoreApplication::installTranslator(ours);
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
        return;
    }
}

InterfaceLanguage::~InterfaceLanguage()
{
    if (ours)
        QCoreApplication::removeTranslator(ours);
    if (qt)
        QCoreApplication::removeTranslator(qt);
    delete ours;
    delete qt;
}
