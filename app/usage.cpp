#include "app/usage.h"

#include <QRegularExpression>
#include <QTextStream>

namespace {

// The main window's task buttons, which "-" and a word press ("-quick",
// or any beginning of the word that names one button alone: "-adv").
const QStringList BUTTON_WORDS{"quick", "advanced", "backup", "tool", "quit"};
const QStringList CARD_READING_WORDS{"quick", "advanced"};

// Qt's own options, which QApplication takes out of the arguments (it
// accepts them with one dash or two).
const QStringList QT_OPTIONS_WITH_VALUE{"platform", "platformpluginpath", "platformtheme", "plugin", "display",
                                        "geometry", "qwindowgeometry", "qwindowicon", "qwindowtitle", "title",
                                        "session", "style", "stylesheet", "name"};
const QStringList QT_FLAGS{"reverse", "widgetcount", "nograb", "dograb", "sync", "visual"};

QString qt_option(const QString& argument)
{
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    return name.section(QLatin1Char('='), 0, 0);
}

// The button word an argument presses: its whole word, or the one word it
// begins alone; empty for none or for several ("-q": quick or quit).
QString button_word(const QString& argument)
{
    static const QRegularExpression option(QStringLiteral("^-(\\w+)$"));
    const QRegularExpressionMatch match = option.match(argument);
    if (!match.hasMatch())
        return {};
    const QString word = match.captured(1);
    if (BUTTON_WORDS.contains(word))
        return word;
    const QStringList begun = BUTTON_WORDS.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(word)));
    return begun.size() == 1 ? begun.first() : QString();
}

bool interface_language(const QString& code)
{
    // Case does not matter; a region after the language falls back to it.
    static const QRegularExpression known(QStringLiteral("^(en|de|fr)([_-][a-z0-9]+)?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return code.isEmpty() || known.match(code).hasMatch();
}

} // namespace

bool Usage::asked(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--help") || argument == QLatin1String("-help") || argument == QLatin1String("-h"))
            return true;
    }
    return false;
}

QString Usage::text()
{
    const QString program = QStringLiteral("tidewhistle");
    // The options stand in a column; each explanation follows its option.
    const std::pair<const char*, QString> options[] = {
        {"-quick", tr("start a quick recovery, of CARD when one is given")},
        {"-advanced", tr("start an advanced recovery, of CARD when one is given")},
        {"-backup", tr("start a backup of a card into a card image file")},
        {"-tool", tr("start erasing or testing a card")},
        {"-language:CODE", tr("show the interface in this language (en, de, fr)")},
        {"-physical", tr("list a card's whole drive too where one partition fills it")},
        {"-screen:N", tr("open the window on screen N (0 is the first)")},
        {"-maximize", tr("open the window maximized")},
        {"-widgets", tr("take pictures and help texts from the folder ./widgets")},
        {"-h, --help", tr("show this help and quit")},
    };
    QString text = tr("Usage: %1 [OPTION]... [CARD]").arg(program) + QLatin1Char('\n')
        + tr("Recovers pictures, movies, sound and documents from camera memory cards, or from a card image file.")
        + QStringLiteral("\n\n");
    for (const auto& [option, explanation] : options)
        text += QStringLiteral("  %1 %2\n").arg(QLatin1String(option), -16).arg(explanation);
    text += QLatin1Char('\n') + tr("CARD is a card image file or a drive of this computer (for example sdb1).")
        + QLatin1Char('\n');
    return text;
}

QString Usage::mistake(const QStringList& arguments)
{
    QString task;
    QString card;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument.isEmpty())
            continue;
        if (!argument.startsWith(QLatin1Char('-'))) {
            if (card.isEmpty())
                card = argument;
            continue;
        }
        if (asked({QString(), argument}) || argument == QLatin1String("-physical")
            || argument == QLatin1String("-maximize") || argument == QLatin1String("-widgets"))
            continue;
        if (argument.startsWith(QLatin1String("-language:"))) {
            const QString code = argument.mid(int(sizeof("-language:")) - 1);
            if (!interface_language(code))
                return tr("No interface in the language \"%1\": the languages are en, de and fr.").arg(code);
            continue;
        }
        // A value that is no number opens the window on the first screen.
        if (argument.startsWith(QLatin1String("-screen:")))
            continue;
        if (const QString word = button_word(argument); !word.isEmpty()) {
            if (task.isEmpty())
                task = word;
            continue;
        }
        const QString name = qt_option(argument);
        if (QT_FLAGS.contains(name))
            continue;
        if (QT_OPTIONS_WITH_VALUE.contains(name)) {
            if (!argument.contains(QLatin1Char('=')))
                ++i; // its value
            continue;
        }
        return tr("Unknown option: %1").arg(argument);
    }
    // The window presses the first task named; only a recovery reads a card.
    if (!card.isEmpty() && !task.isEmpty() && !CARD_READING_WORDS.contains(task) && task != QLatin1String("quit"))
        return tr("Only a recovery (-quick, -advanced) takes a card from the command line, not -%1: \"%2\".")
            .arg(task, card);
    return {};
}

int Usage::refuse(const QString& mistake)
{
    QTextStream(stderr) << QStringLiteral("tidewhistle: ") << mistake << QStringLiteral("\n\n") << text();
    return 2;
}
