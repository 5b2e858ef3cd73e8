#include "app/usage.h"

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
        {"-physical", tr("list whole drives beside the partitions they hold")},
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
