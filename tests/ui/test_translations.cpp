// The German and French translations: every text of the sources is in both
// files and translated (lupdate run on the sources finds nothing new and
// nothing gone), translations keep their placeholders and one mnemonic, and
// a program running in German reports the engine's recovery steps in German.

#include "app/translations.h"
#include "library/lib_tidewhistle.h"
#include "engine/io/drive.h"
#include "card_image_builder.h"
#include "test_support.h"
#include "ui_support.h"
#include "widgets/widget_resources.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

struct Entry {
    QString context;
    QString source;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
};

QList<Entry> read_ts(const QString& path, QString* error)
{
    QList<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + path;
        return entries;
    }
    QXmlStreamReader xml(&file);
    QString context;
    Entry entry;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            entry = Entry{context, {}, {}, {}};
        else if (xml.name() == QLatin1String("source"))
            entry.source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            // A text with a count holds one form per plural: each is an entry
            // of its own, so an empty form is caught like an empty text.
            QStringList forms;
            QString text;
            while (xml.readNext() != QXmlStreamReader::EndElement || xml.name() != QLatin1String("translation")) {
                if (xml.atEnd())
                    break;
                if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                    forms.append(xml.readElementText());
                else if (xml.isCharacters())
                    text += xml.text();
            }
            if (forms.isEmpty())
                forms.append(text);
            for (const QString& form : forms) {
                entry.translation = form;
                entries.append(entry);
            }
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return entries;
}

QString ts_path(const QString& language)
{
    return test_support::source_dir() + QStringLiteral("/resources/tidewhistle_%1.ts").arg(language);
}

QStringList placeholders(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    QStringList found;
    for (const QRegularExpressionMatch& match : marker.globalMatch(text))
        found.append(match.captured());
    found.sort();
    return found;
}

int mnemonics(const QString& text)
{
    QString plain = text;
    plain.remove(QStringLiteral("&&"));
    static const QRegularExpression mark(QStringLiteral("&(?=\\w)"));
    return int(plain.count(mark));
}

QString lupdate()
{
    for (const QString& candidate : {QStringLiteral("/usr/lib/qt6/bin/lupdate"), QStringLiteral("lupdate")}) {
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return QStandardPaths::findExecutable(QStringLiteral("lupdate"));
}

} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void files_are_complete_data();
    void files_are_complete();
    void files_hold_every_source_text_data();
    void files_hold_every_source_text();
    void engine_steps_are_reported_in_german();
};

void TranslationsTest::files_are_complete_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("German") << "de";
    QTest::newRow("French") << "fr";
}

void TranslationsTest::files_are_complete()
{
    QFETCH(QString, language);
    QString error;
    const QList<Entry> entries = read_ts(ts_path(language), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!entries.isEmpty());
    for (const Entry& entry : entries) {
        const QString where = entry.context + QStringLiteral(": ") + entry.source;
        QVERIFY2(entry.type.isEmpty(), qPrintable(entry.type + QStringLiteral(" entry ") + where));
        QVERIFY2(!entry.translation.isEmpty(), qPrintable(QStringLiteral("empty translation ") + where));
        QVERIFY2(placeholders(entry.translation) == placeholders(entry.source),
                 qPrintable(QStringLiteral("placeholders differ ") + where));
        QVERIFY2(mnemonics(entry.translation) == mnemonics(entry.source),
                 qPrintable(QStringLiteral("mnemonics differ ") + where));
    }
}

void TranslationsTest::files_hold_every_source_text_data()
{
    files_are_complete_data();
}

void TranslationsTest::files_hold_every_source_text()
{
    QFETCH(QString, language);
    const QString tool = lupdate();
    if (tool.isEmpty())
        QSKIP("lupdate is not installed (qt6-l10n-tools)");
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("copy.ts"));
    QVERIFY(QFile::copy(ts_path(language), copy));
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QStringList arguments{QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-no-obsolete")};
    for (const char* folder : {"app", "widgets", "wizard", "library", "engine"})
        arguments << test_support::source_dir() + QLatin1Char('/') + QLatin1String(folder);
    arguments << QStringLiteral("-ts") << copy;
    QProcess process;
    process.start(tool, arguments);
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);

    QString error;
    const QList<Entry> committed = read_ts(ts_path(language), &error);
    const QList<Entry> updated = read_ts(copy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList new_texts, gone_texts, kept;
    for (const Entry& entry : updated) {
        const QString key = entry.context + QStringLiteral(": ") + entry.source;
        if (entry.type.isEmpty())
            kept << key;
        else
            new_texts << key;
    }
    // A text the sources no longer mark (a lost QT_TRANSLATE_NOOP) is dropped.
    for (const Entry& entry : committed) {
        const QString key = entry.context + QStringLiteral(": ") + entry.source;
        if (!kept.contains(key))
            gone_texts << key;
    }
    QVERIFY2(new_texts.isEmpty(), qPrintable(QStringLiteral("not translated: ") + new_texts.join(QStringLiteral("; "))));
    QVERIFY2(gone_texts.isEmpty(), qPrintable(QStringLiteral("no longer in the sources: ") + gone_texts.join(QStringLiteral("; "))));
}

void TranslationsTest::engine_steps_are_reported_in_german()
{
    ui_support::UiTestScope scope;
    test_support::CardImageBuilder card;
    card.set_size(4 << 20).set_fat(12).add_file(QStringLiteral("NOTES.TXT"), QByteArray(3000, 'n'));
    const test_support::CardImageResult image = card.build();
    QVERIFY2(image.ok(), qPrintable(image.error));

    LibTidewhistle library;
    const InterfaceLanguage german(InterfaceLanguage::wanted({QStringLiteral("tidewhistle")}, {QStringLiteral("de_de")}));
    QCOMPARE(resource_language, QStringLiteral("de"));
    QStringList reported;
    connect(&library, &LibTidewhistle::information, &library, [&](const QString& text) { reported << text; });
    bool ended = false;
    connect(&library, &LibTidewhistle::recovery_end, &library, [&] { ended = true; });
    VDrive drive;
    QVERIFY(drive.load_from(image.path));
    QVERIFY(library.recover(drive, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    QVERIFY(ui_support::wait_until([&] { return ended; }, 60000));
    library.close_drive();
    QVERIFY2(reported.contains(QStringLiteral("1. Aufbau des Datenträgers wird ermittelt...")),
             qPrintable(reported.join(QLatin1Char('|'))));
    QVERIFY(reported.contains(QStringLiteral("3. Dateien werden mithilfe der FAT wiederhergestellt...")));
}

QTEST_MAIN(TranslationsTest)
#include "test_translations.moc"
