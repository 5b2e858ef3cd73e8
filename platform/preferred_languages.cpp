#include "platform/preferred_languages.h"

#include <QRegularExpression>

// gettext keeps the messages it has found; a change of this counter (as
// setlocale makes) has it look them up again.
extern "C" int _nl_msg_cat_cntr;

namespace {

QString normalised(QString code)
{
    const qsizetype cut = code.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        code.truncate(cut);
    code = code.trimmed().toLower();
    if (code == QLatin1String("c") || code == QLatin1String("posix"))
        return {};
    return code;
}

} // namespace

QStringList preferred_languages()
{
    QStringList result;
    auto add = [&result](const QString& raw) {
        const QString code = normalised(raw);
        if (!code.isEmpty() && !result.contains(code))
            result.append(code);
    };
    // LANGUAGE is a priority list, but only honoured when a locale is set at all
    // (as gettext does); LC_ALL overrides LC_MESSAGES, which overrides LANG.
    QString locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(name);
        if (!locale.isEmpty())
            break;
    }
    if (!normalised(locale).isEmpty()) {
        const QStringList list = qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
        for (const QString& code : list)
            add(code);
    }
    add(locale);
    return result;
}

void set_message_languages(const QByteArray& languages)
{
    if (languages.isNull())
        qunsetenv("LANGUAGE");
    else
        qputenv("LANGUAGE", languages);
    ++_nl_msg_cat_cntr;
}
