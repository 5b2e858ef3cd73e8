// The translations: every text of the sources is in the German and French
// files and translated, and every text with a count is in the English file
// with its singular and plural (lupdate run on the sources finds nothing new
// and nothing gone); translations keep their placeholders and one mnemonic;
// French typography, the German word for "test" and one translation for a
// text shown in several places hold all through. In each language the texts
// with a count take the right form for 0, 1 and 2, every count is grouped as
// the language groups numbers, no English is left in the file tool tip, the
// size texts and the message list, the texts that readers found wrong read
// right where they show, and the system's error texts follow the interface's
// language; a program running in German reports the engine's recovery steps
// in German.

#include "app/translations.h"
#include "card_faults.h"
#include "dng_writer.h"
#include "engine/core/engine_utils.h"
#include "engine/core/shared_state.h"
#include "library/lib_tidewhistle.h"
#include "library/drive_lists.h"
#include "library/vfile.h"
#include "engine/io/drive.h"
#include "card_image_builder.h"
#include "page_driver.h"
#include "rawplugin/dcraw_imageio_plugin.h"
#include "sample_drives.h"
#include "test_support.h"
#include "ui_support.h"
#include "widgets/about_box.h"
#include "widgets/executable_settings.h"
#include "widgets/icon_view_proxy_model.h"
#include "widgets/message_widget.h"
#include "widgets/tree_model.h"
#include "widgets/widget_resources.h"
#include "widgets/dialog_script.h"
#include "wizard/drive_list_page.h"
#include "wizard/flows.h"
#include "wizard/image_page.h"
#include "wizard/option_page.h"
#include "wizard/recover_page.h"
#include "wizard/recovery_final_page.h"
#include "wizard/result_page.h"
#include "wizard/save_image_page.h"
#include "wizard/test_option_page.h"
#include "wizard/tool_page.h"
#include "wizard/visit_drive_page.h"
#include "wizard/visit_report.h"
#include "wizard/wizard.h"

#include <QListView>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <cerrno>

// The program registers the raw plug-in in its main; the test does here.
Q_IMPORT_PLUGIN(DCRAWImageIOPlugin)

namespace {

// One row per translated form of a .ts message, so the tests check every singular and plural form
// on its own line. A message with a plural yields two entries that differ only in translation.
struct Entry {
    // The text of the last name element read before the message began; every entry of a context
    // carries the same value.
    QString context;
    QString source;
    QString comment;
    QString translation;
    QString type; // "unfinished", "vanished", "obsolete" or empty
    int forms = 0; // of a text with a count; 0 for another
};

// Reads a .ts file as a stream of XML start elements. A name element sets the current context, a
// message element starts a fresh Entry with that context, and source and comment elements fill it
// in. The translation element then appends the entry once per form. If the file cannot be opened,
// the result is empty and error is set. On bad XML, the entries read so far are returned and error
// is set. On success, error is left untouched, so callers must pass it in empty.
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
        // Any name start element counts here, so the context is whatever name came last before the
        // message.
        if (xml.name() == QLatin1String("name"))
            context = xml.readElementText();
        else if (xml.name() == QLatin1String("message"))
            entry = Entry{context, {}, {}, {}, {}};
        else if (xml.name() == QLatin1String("source"))
            entry.source = xml.readElementText();
        else if (xml.name() == QLatin1String("comment"))
            entry.comment = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            // A missing type attribute gives an empty string. files_are_complete treats that as
            // finished.
            entry.type = xml.attributes().value(QLatin1String("type")).toString();
            // A text with a count holds one form per plural: each is an entry
            // of its own, so an empty form is caught like an empty text.
            QStringList forms;
            QString text;
            // Walks the translation's children up to its own end element. readElementText consumes
            // each numerusform through its end tag, so the only end element named translation this
            // loop sees is the closing one. Example: two numerusform children "a" and "b" give
            // forms {a, b}. A plain "<translation>x</translation>" leaves forms empty and text
            // "x".
            while (xml.readNext() != QXmlStreamReader::EndElement || xml.name() != QLatin1String("translation")) {
                // Stops the inner loop on a truncated file instead of spinning. The reader's error
                // is reported after the outer loop.
                if (xml.atEnd())
                    break;
                if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                    forms.append(xml.readElementText());
                else if (xml.isCharacters())
                    text += xml.text();
            }
            // The count is taken before the fallback below, so a text without plurals keeps forms
            // at 0 even though it still yields one entry.
            entry.forms = int(forms.size());
            // An empty translation element still gives one entry with an empty translation, which
            // files_are_complete then reports.
            if (forms.isEmpty())
                forms.append(text);
            // The same entry is appended for each form, with only the translation changed. The
            // forms of one message therefore follow one another in the list, which
            // one_text_one_translation relies on.
            for (const QString& form : forms) {
                entry.translation = form;
                entries.append(entry);
            }
        }
    }
    // A parse error overwrites error even when entries were read; files_are_complete and
    // files_hold_every_source_text then fail on it.
    if (xml.hasError())
        *error = xml.errorString();
    return entries;
}

// For "de" this gives the source folder followed by /resources/tidewhistle_de.ts. The English file
// follows the same pattern with "en".
QString ts_path(const QString& language)
{
    return test_support::source_dir() + QStringLiteral("/resources/tidewhistle_%1.ts").arg(language);
}

// The numbered markers and the count's, with their L: a translation that
// drops it would print the number ungrouped.
QStringList placeholders(const QString& text)
{
    // Matches %1, %L1, %n and %Ln, with all the digits of a marker taken together. Example: "%Ln
    // file(s) selected of %L1" gives {"%L1", "%Ln"} after sorting. Built once, since it is static.
    static const QRegularExpression marker(QStringLiteral("%L?(?:\\d+|n)"));
    QStringList found;
    for (const QRegularExpressionMatch& match : marker.globalMatch(text))
        found.append(match.captured());
    // Sorting lets a translation put the markers in another order and still compare equal, while a
    // dropped or repeated marker still differs.
    found.sort();
    return found;
}

// Counts mnemonic marks, an & followed by a word character, after escaped && pairs are removed.
// Example: "Cache the &input" gives 1 and "Save && quit" gives 0.
int mnemonics(const QString& text)
{
    QString plain = text;
    plain.remove(QStringLiteral("&&"));
    static const QRegularExpression mark(QStringLiteral("&(?=\\w)"));
    return int(plain.count(mark));
}

// Prefers the Qt 6 tools path, then a file named lupdate relative to the current directory, then a
// search of PATH. An empty result makes files_hold_every_source_text skip rather than fail.
QString lupdate()
{
    for (const QString& candidate : {QStringLiteral("/usr/lib/qt6/bin/lupdate"), QStringLiteral("lupdate")}) {
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return QStandardPaths::findExecutable(QStringLiteral("lupdate"));
}

} // namespace

// QtTest runs each private slot in turn. A slot with a matching _data slot runs once per row that
// the _data slot adds, and reads that row's columns with QFETCH.
class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void files_are_complete_data();
    void files_are_complete();
    void files_hold_every_source_text_data();
    void files_hold_every_source_text();
    void french_typography();
    void one_text_one_translation_data();
    void one_text_one_translation();
    void one_german_word_for_test();
    void plural_forms_data();
    void plural_forms();
    void english_forms_whatever_the_choice_data();
    void english_forms_whatever_the_choice();
    void counts_are_grouped_data();
    void counts_are_grouped();
    void no_english_left_data();
    void no_english_left();
    void texts_where_they_show_data();
    void texts_where_they_show();
    void file_tool_tip_data();
    void file_tool_tip();
    void file_dialog_filters_data();
    void file_dialog_filters();
    void system_errors_follow_the_language_data();
    void system_errors_follow_the_language();
    void engine_steps_are_reported_in_german();
};

void TranslationsTest::files_are_complete_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("German") << "de";
    QTest::newRow("French") << "fr";
    // The English file holds only the texts with a count (see -pluralonly below), so its entries
    // are checked like the others.
    QTest::newRow("English, the texts with a count") << "en";
}

// Fails on the first bad entry, naming its context and source. Every form of a plural is checked
// for placeholders and mnemonics against the one source text.
void TranslationsTest::files_are_complete()
{
    QFETCH(QString, language);
    QString error;
    const QList<Entry> entries = read_ts(ts_path(language), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(!entries.isEmpty());
    for (const Entry& entry : entries) {
        const QString where = entry.context + QStringLiteral(": ") + entry.source;
        // An unfinished, vanished or obsolete entry fails here, whatever its translation says.
        QVERIFY2(entry.type.isEmpty(), qPrintable(entry.type + QStringLiteral(" entry ") + where));
        QVERIFY2(!entry.translation.isEmpty(), qPrintable(QStringLiteral("empty translation ") + where));
        // Compares sorted marker lists. A translation that writes %1 where the source has %L1
        // differs here.
        QVERIFY2(placeholders(entry.translation) == placeholders(entry.source),
                 qPrintable(QStringLiteral("placeholders differ ") + where));
        QVERIFY2(mnemonics(entry.translation) == mnemonics(entry.source),
                 qPrintable(QStringLiteral("mnemonics differ ") + where));
        // English, German and French have a singular and a plural.
        QVERIFY2(entry.forms == 0 || entry.forms == 2, qPrintable(QStringLiteral("not two forms ") + where));
    }
}

void TranslationsTest::files_hold_every_source_text_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("options");
    QTest::newRow("German") << "de" << QStringList();
    QTest::newRow("French") << "fr" << QStringList();
    QTest::newRow("English, the texts with a count") << "en" << QStringList{"-pluralonly"};
}

// Runs lupdate on a copy of the committed file, so the file under version control is never
// changed. The copy is then compared with the original: lupdate marks a text it adds as
// unfinished, and -no-obsolete drops texts the sources no longer hold.
void TranslationsTest::files_hold_every_source_text()
{
    QFETCH(QString, language);
    QFETCH(QStringList, options);
    const QString tool = lupdate();
    // Without the tool the row is skipped, so a missing lupdate never counts as a failure.
    if (tool.isEmpty())
        QSKIP("lupdate is not installed (qt6-l10n-tools)");
    QTemporaryDir work;
    const QString copy = work.filePath(QStringLiteral("copy.ts"));
    QVERIFY(QFile::copy(ts_path(language), copy));
    // The copy takes the permissions of the committed file. Owner read and write let lupdate
    // rewrite it even when the committed file is read-only.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // -locations none keeps source line numbers out of the copy. -no-obsolete removes rather than
    // marks the texts no longer found.
    QStringList arguments{QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-no-obsolete")};
    arguments << options;
    // Only these five source folders are scanned. A text marked in another folder would appear as
    // gone.
    for (const char* folder : {"app", "widgets", "wizard", "library", "engine"})
        arguments << test_support::source_dir() + QLatin1Char('/') + QLatin1String(folder);
    arguments << QStringLiteral("-ts") << copy;
    QProcess process;
    process.start(tool, arguments);
    // Waits up to 60 seconds; a slower lupdate fails the row.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);

    QString error;
    // read_ts writes error only on failure, so a failure of either read leaves it non-empty for
    // the check below.
    const QList<Entry> committed = read_ts(ts_path(language), &error);
    const QList<Entry> updated = read_ts(copy, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList new_texts, gone_texts, kept;
    // An entry that comes out of lupdate with any type, which here means newly added and so
    // unfinished, counts as a new text. Plurals give the same key twice, which does no harm to
    // either list.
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
        // A committed key that lupdate no longer keeps as finished was dropped from the sources,
        // or was marked unfinished again.
        if (!kept.contains(key))
            gone_texts << key;
    }
    // Lists every offending key joined by "; ", so one run reports them all.
    QVERIFY2(new_texts.isEmpty(), qPrintable(QStringLiteral("not translated: ") + new_texts.join(QStringLiteral("; "))));
    QVERIFY2(gone_texts.isEmpty(), qPrintable(QStringLiteral("no longer in the sources: ") + gone_texts.join(QStringLiteral("; "))));
}

namespace {

// The translations of a file, one entry per form, with their sources.
QList<Entry> translations_of(const QString& language)
{
    // Errors are only logged. Each caller then asserts that the list is not empty, which catches
    // an unreadable file.
    QString error;
    const QList<Entry> entries = read_ts(ts_path(language), &error);
    if (!error.isEmpty())
        qWarning().noquote() << error;
    return entries;
}

// Makes the interface speak `language` for as long as it lives ("en"
// included: the English file gives the forms of the texts with a count).
std::unique_ptr<InterfaceLanguage> speak(const QString& language)
{
    // resource_language tells which file was loaded. A mismatch only warns, so the row goes on and
    // fails at its own comparisons with the text that was actually shown.
    // system_errors_follow_the_language relies on the language ending when the returned object is
    // destroyed.
    auto chosen = std::make_unique<InterfaceLanguage>(QStringList{language});
    if (resource_language != language)
        qWarning().noquote() << "no interface language" << language;
    return chosen;
}

// U+00A0, the no-break space French typography requires before : ; ? ! and inside guillemets.
const QChar no_break_space(0x00a0);

} // namespace

// French puts a no-break space before : ; ? ! and inside « », and writes
// its apostrophe ’; a plain space there would break the line before the
// sign.
void TranslationsTest::french_typography()
{
    // Checks every form of every French translation. A text is listed once, at the first wrong
    // character.
    const QList<Entry> entries = translations_of(QStringLiteral("fr"));
    QVERIFY(!entries.isEmpty());
    QStringList wrong;
    for (const Entry& entry : entries) {
        const QString& text = entry.translation;
        // Any ASCII apostrophe marks the text as wrong before a single character is scanned.
        bool right = !text.contains(QLatin1Char('\''));
        for (qsizetype i = 0; i < text.size() && right; ++i) {
            const QChar c = text[i];
            const QChar before = i > 0 ? text[i - 1] : QChar();
            // Past the end, the character after counts as a space, so a sign that ends the text is
            // a sign of the sentence.
            const QChar after = i + 1 < text.size() ? text[i + 1] : QChar(' ');
            if (QStringLiteral(":;?!").contains(c)) {
                // A sign of the sentence, not the ";;" of file filters or a "://".
                const bool sign = after.isSpace() || after == QLatin1Char('<') || after == QLatin1Char('.')
                                  || i + 1 == text.size();
                // A plain space before the sign is wrong even where the sign is not one of the
                // sentence, since the line could break before it.
                if (before == QLatin1Char(' ') || (sign && before != no_break_space))
                    right = false;
            } else if (c == QChar(0x00ab)) {
                // «, U+00AB, must be followed by a no-break space.
                right = after == no_break_space;
            } else if (c == QChar(0x00bb)) {
                // », U+00BB, must be preceded by a no-break space.
                right = before == no_break_space;
            }
        }
        // The context is put in front so the report shows where the translation belongs.
        if (!right)
            wrong << entry.context + QStringLiteral(": ") + text;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
}

// No English row, since the English file holds only the texts with a count.
void TranslationsTest::one_text_one_translation_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("German") << "de";
    QTest::newRow("French") << "fr";
}

// A text that several pages show ("Another task is still running...") reads
// the same on each of them.
void TranslationsTest::one_text_one_translation()
{
    QFETCH(QString, language);
    const QList<Entry> entries = translations_of(language);
    QVERIFY(!entries.isEmpty());
    // Keyed by source, comment and form index, but not by context. The same source with the same
    // comment must therefore read alike in every context, while a comment can set two uses apart.
    std::map<QString, QString> first;
    QStringList differ;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        // The forms of a text with a count follow one another.
        int form = 0;
        // Counts the earlier entries with the same context and source. read_ts puts the forms of a
        // plural next to each other, so the singular gets 0 and the plural 1. Example: the two
        // forms of "%Ln file(s) selected of %L1" in ResultPage get 0 and 1.
        for (qsizetype j = i - 1; j >= 0 && entries[j].context == entry.context && entries[j].source == entry.source; --j)
            ++form;
        const QString key = entry.source + QLatin1Char('\n') + entry.comment + QLatin1Char('\n') + QString::number(form);
        // Keeps the first translation seen for a key. A later, different one is reported next to
        // it.
        const auto [known, added] = first.emplace(key, entry.translation);
        if (!added && known->second != entry.translation)
            differ << entry.context + QStringLiteral(": ") + entry.translation + QStringLiteral(" | ") + known->second;
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char('\n'))));
}

// German says "Test" and "testen" (Kartentest, Lesetest, Lese-/Schreibtest),
// never "Prüfung" or "prüfen", and "Lese-/Schreib..." for read/write.
void TranslationsTest::one_german_word_for_test()
{
    const QList<Entry> entries = translations_of(QStringLiteral("de"));
    QVERIFY(!entries.isEmpty());
    QStringList wrong;
    for (const Entry& entry : entries) {
        // "prüf" without regard to case catches Prüfung, prüfen and überprüft alike. A source
        // naming read/write must use the compound "Lese-/Schreib" in its translation.
        if (entry.translation.contains(QStringLiteral("prüf"), Qt::CaseInsensitive)
            || (entry.source.contains(QStringLiteral("read/write"), Qt::CaseInsensitive)
                && !entry.translation.contains(QStringLiteral("Lese-/Schreib"))))
            wrong << entry.source + QStringLiteral(" -> ") + entry.translation;
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
}

void TranslationsTest::plural_forms_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("shown");
    // Each text with its three expected renderings in one language, for counts 0, 1 and 2.
    const struct {
        const char* text;
        const char* language;
        const char* forms[3]; // for 0, 1 and 2
    } rows[] = {
        {"files selected", "en", {"0 files selected of 5", "1 file selected of 5", "2 files selected of 5"}},
        {"files selected", "de", {"0 Dateien von 5 ausgewählt", "1 Datei von 5 ausgewählt", "2 Dateien von 5 ausgewählt"}},
        {"files selected", "fr",
         {"0 fichier sélectionné sur 5", "1 fichier sélectionné sur 5", "2 fichiers sélectionnés sur 5"}},
        {"unreadable sectors", "en",
         {"0 unreadable sectors copied as zeros", "1 unreadable sector copied as zeros",
          "2 unreadable sectors copied as zeros"}},
        {"unreadable sectors", "de",
         {"0 unlesbare Sektoren als Nullen kopiert", "1 unlesbarer Sektor als Nullen kopiert",
          "2 unlesbare Sektoren als Nullen kopiert"}},
        {"unreadable sectors", "fr",
         {"0 secteur illisible copié sous forme de zéros", "1 secteur illisible copié sous forme de zéros",
          "2 secteurs illisibles copiés sous forme de zéros"}},
        {"errors listed", "en", {"0 errors listed out of 3 (", "1 error listed out of 3 (", "2 errors listed out of 3 ("}},
        {"errors listed", "de", {"0 Fehler von 3 aufgeführt (", "1 Fehler von 3 aufgeführt (", "2 Fehler von 3 aufgeführt ("}},
        {"errors listed", "fr", {"0 erreur listée sur 3 (", "1 erreur listée sur 3 (", "2 erreurs listées sur 3 ("}},
        {"bytes", "en", {"0 bytes", "1 byte", "2 bytes"}},
        {"bytes", "de", {"0 Byte", "1 Byte", "2 Byte"}},
        {"bytes", "fr", {"0 octet", "1 octet", "2 octets"}},
        {"files recovered", "en",
         {"<b>It has recovered 0 files out of 5 from the card.</b>", "<b>It has recovered 1 file out of 5 from the card.</b>",
          "<b>It has recovered 2 files out of 5 from the card.</b>"}},
        {"files recovered", "de",
         {"<b>Tidewhistle hat 0 von 5 gefundenen Dateien wiederhergestellt.</b>",
          "<b>Tidewhistle hat 1 von 5 gefundenen Dateien wiederhergestellt.</b>",
          "<b>Tidewhistle hat 2 von 5 gefundenen Dateien wiederhergestellt.</b>"}},
        {"files recovered", "fr",
         {"<b>Tidewhistle a récupéré 0 fichier sur 5 de la carte.</b>",
          "<b>Tidewhistle a récupéré 1 fichier sur 5 de la carte.</b>",
          "<b>Tidewhistle a récupéré 2 fichiers sur 5 de la carte.</b>"}},
        {"files not copied whole", "en",
         {"0 files could not be copied whole.", "1 file could not be copied whole.",
          "2 files could not be copied whole."}},
        {"files not copied whole", "de",
         {"0 Dateien konnten nicht vollständig kopiert werden.", "1 Datei konnte nicht vollständig kopiert werden.",
          "2 Dateien konnten nicht vollständig kopiert werden."}},
        {"files not copied whole", "fr",
         {"0 fichier n’a pas pu être copié en entier.", "1 fichier n’a pas pu être copié en entier.",
          "2 fichiers n’ont pas pu être copiés en entier."}},
    };
    // Three rows per text and language, named for example "bytes, fr, 1".
    for (const auto& row : rows)
        for (int count = 0; count < 3; ++count)
            QTest::addRow("%s, %s, %d", row.text, row.language, count)
                << row.language << row.text << count << QString::fromUtf8(row.forms[count]);
}

// The texts with a count, made where the program makes them.
void TranslationsTest::plural_forms()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, shown);
    // A LibTidewhistle instance exists for the whole row, before the language is chosen.
    LibTidewhistle library;
    const auto chosen = speak(language);
    QString made;
    if (text == QLatin1String("files selected")) {
        ResultPage page;
        // The page reads these global counts when its data changes. They go back to 0 right away
        // so no later row starts with them.
        total_file_count = 5;
        checked_file_count = count;
        page.treemodel_data_changed({}, {});
        total_file_count = 0;
        checked_file_count = 0;
        made = page.ui.checkedLabel->text();
    } else if (text == QLatin1String("unreadable sectors")) {
        // The line the copy shows for a file with zeros. Example: count 1 in German should give "1
        // unlesbarer Sektor als Nullen kopiert".
        made = unreadable_sectors_text(count);
    } else if (text == QLatin1String("errors listed")) {
        // Only the beginning, up to "(", is compared; see the check at the end.
        made = listed_text(count, 3);
    } else if (text == QLatin1String("bytes")) {
        made = LibTidewhistle::str_bytes(count);
    } else if (text == QLatin1String("files recovered")) {
        // With 5 files found and count copied, the closing text's first sentence names the
        // recovered files.
        RecoveryFinalPage::Outcome outcome;
        outcome.copied = count;
        made = RecoveryFinalPage::closing_text(5, outcome);
    } else if (text == QLatin1String("files not copied whole")) {
        // The page leaves out a line of none; the forms are checked all the same.
        RecoveryFinalPage::Outcome outcome;
        outcome.zeroed = count;
        // Gives the outcome some unreadable sectors alongside the zeroed files.
        outcome.unreadable_sectors = 2 * count;
        // Keeps the text after the first <br>, which is where these rows expect the line about
        // files not copied whole.
        made = RecoveryFinalPage::closing_text(5, outcome).section(QStringLiteral("<br>"), 1);
        // Cuts after the first ". ". If no ". " is found, indexOf gives -1, and the result is
        // truncated to nothing.
        made.truncate(made.indexOf(QStringLiteral(". ")) + 1); // its first sentence
        // For 0 the page omits the line, so the form is taken from the same translation with a
        // count of 0.
        if (count == 0)
            made = QCoreApplication::translate("RecoveryFinalPage", "%Ln file(s) could not be copied whole.", nullptr, 0);
    }
    // An exact match, unless the expected text ends in "(", where a prefix is enough. Example: "2
    // errors listed out of 3 (" accepts whatever follows the bracket.
    QVERIFY2(made.startsWith(shown) && (shown.endsWith(QLatin1Char('(')) || made == shown), qPrintable(made));
}

void TranslationsTest::english_forms_whatever_the_choice_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("chosen");
    // en_gb comes first and resolves to "en", so English wins over German, the second language
    // wanted.
    QTest::newRow("English chosen") << QStringList{"en_gb", "de"} << "en";
    // Neither language has a file, so resource_language stays empty and the untranslated sources
    // are shown.
    QTest::newRow("no language found") << QStringList{"ja", "pt_br"} << "";
    QTest::newRow("an empty choice") << QStringList{""} << "";
    QTest::newRow("none wanted") << QStringList{} << "";
}

// Whenever the interface ends up English, the texts with a count read in
// proper English, not "file(s)".
void TranslationsTest::english_forms_whatever_the_choice()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, chosen);
    // Lives to the end of the slot, covering both translations below.
    const InterfaceLanguage language(languages);
    QCOMPARE(resource_language, chosen);
    // The count 1 fills %Ln inside translate, and arg(3) then fills %L1. Without the English
    // plural forms this would read "1 file(s) selected of 3".
    QCOMPARE(QCoreApplication::translate("ResultPage", "%Ln file(s) selected of %L1", nullptr, 1).arg(3),
             QStringLiteral("1 file selected of 3"));
    QCOMPARE(QCoreApplication::translate("ResultPage", "%Ln file(s) selected of %L1", nullptr, 2).arg(3),
             QStringLiteral("2 files selected of 3"));
}

void TranslationsTest::counts_are_grouped_data()
{
    QTest::addColumn<QString>("language");
    // The French row uses U+202F, the narrow no-break space, as the group separator.
    QTest::addColumn<QString>("grouped"); // 12345
    QTest::addColumn<QString>("found");   // 60000
    QTest::addColumn<QString>("counted"); // 24690
    QTest::newRow("English") << "en" << "12,345" << "60,000" << "24,690";
    QTest::newRow("German") << "de" << "12.345" << "60.000" << "24.690";
    QTest::newRow("French") << "fr" << "12\u202f345" << "60\u202f000" << "24\u202f690";
}

// Every count a page shows is grouped as the interface language groups
// numbers, as the byte counts beside them are: the results page's ticked
// files, the recovery's final page, the erase, backup and test reports and
// their details, the copy's line for a file with zeros, and the size of a
// disk of thousands of GB.
void TranslationsTest::counts_are_grouped()
{
    QFETCH(QString, language);
    QFETCH(QString, grouped);
    QFETCH(QString, found);
    QFETCH(QString, counted);
    LibTidewhistle library;
    const auto chosen = speak(language);
    std::map<QString, QString> shown;
    {
        ResultPage page;
        // 60000 files in all and 12345 ticked, so the label must show both counts grouped.
        total_file_count = 60'000;
        checked_file_count = 12'345;
        page.treemodel_data_changed({}, {});
        // Reset right after the page has read them, so later rows and slots start from zero.
        total_file_count = 0;
        checked_file_count = 0;
        shown["results page"] = page.ui.checkedLabel->text();
    }
    // Every count of the outcome is 12345, so the final page shows "12,345" once for each of its
    // five lines (see the count below). Of 60000 found.
    RecoveryFinalPage::Outcome outcome;
    outcome.zeroed = 12'345;
    outcome.unreadable_sectors = 12'345;
    outcome.failed = 12'345;
    outcome.thumbnails_failed = 12'345;
    shown["final page"] = RecoveryFinalPage::closing_text(60'000, outcome);
    VisitRecord record;
    record.outcome = VisitRecord::Finished;
    // Equal read and write counts, so the details, which add them, show 24690.
    record.read_errors = 12'345;
    record.write_errors = 12'345;
    record.messages = {QStringLiteral("an error line")};
    const FinalTexts erased = erase_report(record);
    const FinalTexts backed_up = backup_report(record, QStringLiteral("/tmp/backup.cib"));
    // An empty VDrive is enough for the texts; the true argument is passed unchanged to
    // test_report.
    const FinalTexts tested = test_report(record, VDrive(), true);
    shown["erase report"] = erased.text;
    shown["erase details"] = erased.details;
    shown["backup report"] = backed_up.text;
    shown["backup details"] = backed_up.details;
    shown["test report"] = tested.text;
    shown["test details"] = tested.details;
    shown["copy line"] = unreadable_sectors_text(12'345);
    // A disk of 12 TB in the drive lists.
    shown["size of a large disk"] = LibTidewhistle::str_size(12'345'000'000'000);
    // Four or more digits in a row mean a count left ungrouped. "12,345" splits into 2 and 3
    // digits and passes.
    static const QRegularExpression ungrouped(QStringLiteral("\\d{4,}"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // std::map walks the texts in alphabetical order of their names, so a report of failures is
    // stable from run to run.
    for (const auto& [where, text] : shown) {
        const QString what = where + QStringLiteral(": ") + text;
        // The details count the read and the write errors together.
        QVERIFY2(text.contains(where.endsWith(QLatin1String("details")) ? counted : grouped), qPrintable(what));
        QString words = text;
        // Example: a colour written as "#ff0000" inside a tag could otherwise look like digits to
        // the check.
        words.replace(tags, QStringLiteral(" ")); // their colours are no counts
        QVERIFY2(!ungrouped.match(words).hasMatch(), qPrintable(where + QStringLiteral(": ") + words));
    }
    // The total of 60000 must show grouped too, on both pages that name it.
    QVERIFY(shown["results page"].contains(found));
    QVERIFY(shown["final page"].contains(found));
    // Recovered, not copied whole, sectors, not created, not extracted.
    QCOMPARE(shown["final page"].count(grouped), 5);
    // The read and the write errors in the table, both under it.
    QCOMPARE(shown["test report"].count(grouped), 2);
    // Besides the two separate counts, the report also holds their sum.
    QVERIFY(shown["test report"].contains(counted));
}

namespace {

// A text as each language of the interface shows it.
struct TextInEachLanguage {
    // The name of the text, which is both the row name and the key into the test's map of
    // producers.
    const char* text;
    const char* forms[3]; // English, German, French
};

// The columns language, text and shown, with a row for each text in each
// language.
template <std::size_t N>
void add_rows_in_each_language(const TextInEachLanguage (&rows)[N])
{
    // Shared by no_english_left_data and texts_where_they_show_data, which both need the same
    // three columns.
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const char* languages[] = {"en", "de", "fr"};
    for (const TextInEachLanguage& row : rows)
        for (int i = 0; i < 3; ++i)
            QTest::addRow("%s, %s", row.text, languages[i]) << languages[i] << row.text << QString::fromUtf8(row.forms[i]);
}

} // namespace

void TranslationsTest::no_english_left_data()
{
    // The expected texts. The read and write lines show sector 1000 as 0007d000, which is 1000 ×
    // 512 in hex, and the read-back line shows sector 3 as 00000600.
    const TextInEachLanguage rows[] = {
        {"size of 512 bytes", {"512 bytes", "512 Byte", "512 octets"}},
        {"size of 12 KB", {"12 KB", "12 KB", "12 Ko"}},
        {"size of 64 MB", {"64 MB", "64 MB", "64 Mo"}},
        {"size of 32 GB", {"32 GB", "32 GB", "32 Go"}},
        {"speed of nothing", {"0 bytes/s", "0 Byte/s", "0 octet/s"}},
        {"exact bytes", {"2,883,584 bytes", "2.883.584 Byte", "2\u202f883\u202f584 octets"}},
        {"unit of the size boxes", {" MB", " MB", " Mo"}},
        {"read error line",
         {"Read error at 0007d000: Input/output error", "Lesefehler an Position 0007d000: Ein-/Ausgabefehler",
          "Erreur de lecture à la position 0007d000\u00a0: Erreur d’entrée/sortie"}},
        {"write error line",
         {"Write error at 0007d000: No space left on device",
          "Schreibfehler an Position 0007d000: Kein Platz mehr auf dem Datenträger",
          "Erreur d’écriture à la position 0007d000\u00a0: Plus de place sur le périphérique"}},
        {"read-back line",
         {"Read error at 00000600: the data read back differs from the data written",
          "Lesefehler an Position 00000600: die zurückgelesenen Daten weichen von den geschriebenen ab",
          "Erreur de lecture à la position 00000600\u00a0: les données relues diffèrent des données écrites"}},
        {"card refused", {"Permission denied", "Zugriff verweigert", "Permission refusée"}},
        {"card gone", {"No such device", "Gerät nicht vorhanden", "Périphérique introuvable"}},
        {"card busy", {"Device or resource busy", "Das Gerät ist belegt", "Périphérique ou ressource occupés"}},
        {"not a folder", {"Not a folder", "Das ist kein Ordner", "Ce n’est pas un dossier"}},
        {"a folder", {"Is a folder", "Das ist ein Ordner", "C’est un dossier"}},
        {"error without a text", {"Error code 99999", "Fehlercode 99999", "Code d’erreur 99999"}},
    };
    // Three rows per text: English, German and French.
    add_rows_in_each_language(rows);
}

// The texts that carried English words into the German and French
// interface: sizes, speeds and the size boxes' unit, and the lines of the
// message list with the system's error texts.
void TranslationsTest::no_english_left()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // No LibTidewhistle instance is created here, unlike in plural_forms; the sizes are made
    // through static members.
    const auto chosen = speak(language);
    // Only the row's own producer runs, through at(). A text name missing from the map would throw
    // out of at().
    const std::map<QString, std::function<QString()>> made{
        {"size of 512 bytes", [] { return LibTidewhistle::str_size(512); }},
        {"size of 12 KB", [] { return LibTidewhistle::str_size(12'345); }},
        {"size of 64 MB", [] { return LibTidewhistle::str_size(64'000'000); }},
        {"size of 32 GB", [] { return LibTidewhistle::str_size(32'000'000'000); }},
        {"speed of nothing", [] { return speed_text(0); }},
        // Digits grouped as the sentence's language groups them, whatever
        // the system's locale.
        {"exact bytes", [] { return LibTidewhistle::str_bytes(2'883'584); }},
        {"unit of the size boxes",
         [] {
             // Both size boxes must carry the same suffix. If they differ, the empty string makes
             // the comparison fail.
             const OptionPage page(LibTidewhistle::AutoSize);
             return page.customsizeBox->suffix() == page.truncatevideoBox->suffix() ? page.customsizeBox->suffix()
                                                                                      : QString();
         }},
        {"read error line",
         [] { return VisitDrivePage::sector_line(-1, QVariant(qlonglong(1000)), get_error_desc(EIO).qstring()); }},
        {"write error line",
         [] { return VisitDrivePage::sector_line(-2, QVariant(qlonglong(1000)), get_error_desc(ENOSPC).qstring()); }},
        {"read-back line", [] { return VisitDrivePage::sector_line(-1, QVariant(qlonglong(3)), QString()); }},
        {"card refused", [] { return get_error_desc(EACCES).qstring(); }},
        {"card gone", [] { return get_error_desc(ENODEV).qstring(); }},
        {"card busy", [] { return get_error_desc(EBUSY).qstring(); }},
        {"not a folder", [] { return get_error_desc(ENOTDIR).qstring(); }},
        {"a folder", [] { return get_error_desc(EISDIR).qstring(); }},
        {"error without a text", [] { return get_error_desc(99999).qstring(); }},
    };
    // at() both finds the producer and runs it. The result must match exactly, spaces included.
    QCOMPARE(made.at(text)(), shown);
}

namespace {

// The question an erase or a read/write test asks before it writes, refused.
QString confirmation(bool read_write)
{
    // Puts the card image on the machine for as long as the function runs, so it appears in the
    // drive list under its file name.
    const test_support::CardOnTheMachine machine(QStringLiteral("holiday-2024.img"));
    test_support::WizardWindow window;
    // The driver runs the handler registered for each page, by class name, when that page shows.
    test_support::PageDriver driver(window);
    driver.on("ToolPage", [read_write](WizardPage& page) {
        auto& tools = static_cast<ToolPage&>(page);
        (read_write ? tools.testButton : tools.eraseButton)->setChecked(true);
        page.nextButton->click();
    });
    driver.on("DriveListPage", [](WizardPage& page) {
        // Queues No for the next message box, so the question is refused and nothing is written to
        // the card.
        DialogScript::answer_box(QMessageBox::No);
        page.nextButton->click();
    });
    if (read_write) {
        driver.on("TestOptionPage", [](WizardPage& page) {
            static_cast<TestOptionPage&>(page).readwriteButton->setChecked(true);
            page.nextButton->click();
        });
        driver.on("FinalPage", [](WizardPage& page) { page.nextButton->click(); });
    } else {
        // With erase, DriveListPage gets a second handler, which clicks Cancel to end the wizard.
        driver.on("DriveListPage", [](WizardPage& page) { page.cancelButton->click(); });
    }
    tool_wizard(window.stack);
    const QList<DialogScript::Box> boxes = DialogScript::boxes();
    // The text counts only when the driver finished and exactly one box was shown. Anything else
    // gives an empty string, which fails the contains check.
    return driver.finished() && boxes.size() == 1 ? boxes.first().text : QString();
}

// The box of a backup stopped half-way, which names what the file holds.
QString partial_backup()
{
    const test_support::CardOnTheMachine machine(QStringLiteral("holiday-2024.img"));
    // Slows each raw read of the image by 40 ms, so the backup is still running when the progress
    // bar first moves.
    test_support::CardFaults faults;
    faults.path = QFile::encodeName(machine.path);
    faults.delay_ms = 40;
    faults.install();
    // Removes the hooks when the function returns, on any path, so the next row reads at full
    // speed.
    const auto uninstall = qScopeGuard([] { set_raw_io_hooks(RawIoHooks()); });
    test_support::WizardWindow window;
    test_support::PageDriver driver(window);
    driver.on("DriveListPage", [](WizardPage& page) { page.nextButton->click(); });
    driver.on("ImagePage", [&machine](WizardPage& page) {
        static_cast<ImagePage&>(page).imageEdit->setText(machine.dir.filePath(QStringLiteral("backup.cib")));
        page.nextButton->click();
    });
    driver.on("SaveImagePage", [](WizardPage& page) {
        auto& save = static_cast<SaveImagePage&>(page);
        // Accepts the box that shows before the backup starts.
        DialogScript::answer_box(QMessageBox::Ok);
        // Once the progress bar is above 0, clicks Cancel, which stops the backup half-way and
        // brings up the box whose informative text is returned.
        test_support::when(
            &page, [&save] { return save.progressBar->value() > 0; }, [&save] { save.cancelButton->click(); });
    });
    image_wizard(window.stack);
    const QList<DialogScript::Box> boxes = DialogScript::boxes();
    // The informative text holds the part about the card's capacity that the expected rows look
    // for.
    return driver.finished() && boxes.size() == 1 ? boxes.first().informative_text : QString();
}

// What the backup's file page shows: the name it offers, or the box that
// refuses `path`.
QString image_page(const QString& path)
{
    // A wizard holding only ImagePage; exec returns the page it is to run, or something else,
    // which gives an empty string.
    test_support::WizardWindow window;
    ImagePage page;
    Wizard wizard(window.stack);
    wizard << page;
    if (wizard.exec() != &page)
        return QString();
    QString shown;
    // Runs while the page is executing. It first takes the name offered by default, then, if a
    // path was given, replaces that name with the informative text of the box that refuses the
    // path.
    ui_support::when_running(page, [&] {
        shown = page.imageEdit->text();
        if (!path.isEmpty()) {
            page.imageEdit->setText(path);
            // Queues OK for the refusal box, so clicking Next returns instead of waiting.
            DialogScript::answer_box(QMessageBox::Ok);
            page.nextButton->click();
            const QList<DialogScript::Box> boxes = DialogScript::boxes();
            shown = boxes.isEmpty() ? QString() : boxes.last().informative_text;
        }
        // Ends the page in both cases, which lets page.exec below return.
        page.cancelButton->click();
    });
    // The page runs with an empty drive. The callback above fires while it runs, and fills shown.
    page.exec(VDrive());
    return shown;
}

// The About box of a program whose bundle gives version 2.1, build 57.
QString about_box()
{
    // The directory and the Info.ini in it are removed when the function returns, after the box's
    // text has been read.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Info.ini")));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    // The expected "Version 2.1 (Build 57)" takes 2.1 from the short version and 57 from the last
    // part of CFBundleVersion.
    file.write("[General]\nCFBundleShortVersionString=2.1\nCFBundleVersion=2.1.0.57\n"
               "CFBundleDisplayName=Tidewhistle\n");
    file.close();
    const QString previous = ExecutableSettings::file;
    ExecutableSettings::file = file.fileName();
    // Restores the previous settings file on every return path, so no later test reads this one.
    const auto restore = qScopeGuard([&] { ExecutableSettings::file = previous; });
    QWidget window;
    AboutBox::initialize(&window, QIcon(), QString());
    // The box's text, or an empty string if no box was made.
    return AboutBox::box() ? AboutBox::box()->text() : QString();
}

QString last_message(const MessageWidget& list)
{
    // The text of the last row's third column, or an empty string when the list is empty or that
    // cell has no item.
    const int row = list.rowCount() - 1;
    return row >= 0 && list.item(row, 2) ? list.item(row, 2)->text() : QString();
}

} // namespace

void TranslationsTest::texts_where_they_show_data()
{
    // Each expected text must only be contained in what the program shows, so surrounding markup
    // and other sentences are allowed.
    const TextInEachLanguage rows[] = {
        // A card image is no drive, and a French "lecteur" is the card reader.
        {"erase confirmation",
         {"<b>Are you sure you want to erase drive holiday-2024.img?</b>",
          "<b>Möchten Sie die Karte holiday-2024.img wirklich löschen?</b>",
          "<b>Voulez-vous vraiment effacer la carte holiday-2024.img\u00a0?</b>"}},
        {"read/write test confirmation",
         {"<b>Are you sure you want to test drive holiday-2024.img in <i>read/&#8288;write</i> mode?</b>",
          "<b>Möchten Sie die Karte holiday-2024.img wirklich im <i>Lese-/&#8288;Schreibmodus</i> testen?</b>",
          "<b>Voulez-vous vraiment tester la carte holiday-2024.img en mode <i>lecture/&#8288;écriture</i>\u00a0?</b>"}},
        // Not the word for erasing the card.
        {"message list's Clear", {"Clear", "Leeren", "Vider la liste"}},
        // The card, not something typed.
        {"cache option", {"Cache the &input", "Karte zwis&chenspeichern", "Mettre le support en &cache"}},
        // The card's capacity, not data on it.
        {"partial backup", {"; the card holds 4 MB.", "; die Karte fasst 4 MB.", "\u00a0; la carte a une capacité de 4 Mo."}},
        // The option makes thumbnails.
        {"thumbnail option", {"&Thumbnail rendering", "&Vorschaubilder erzeugen", "Création des &vignettes"}},
        {"discarding by going back",
         {"If you go back, all recovery results will be discarded.",
          "Wenn Sie zurückgehen, werden alle Ergebnisse der Wiederherstellung verworfen.",
          "Si vous revenez en arrière, tous les résultats de la récupération seront perdus."}},
        {"discarding by ending",
         {"If you end the recovery now, all recovery results will be discarded.",
          "Wenn Sie die Wiederherstellung jetzt beenden, werden alle ihre Ergebnisse verworfen.",
          "Si vous mettez fin à la récupération maintenant, tous ses résultats seront perdus."}},
        {"version", {"Version 2.1 (Build 57)<br>", "Version 2.1 (Build 57)<br>", "Version 2.1 (compilation 57)<br>"}},
        {"default backup name", {"/card_image.cib", "/Kartenabbild.cib", "/image_carte.cib"}},
        // The program is the subject.
        {"nothing found",
         {"<b>Unfortunately, it could not find any files on the card.</b>",
          "<b>Leider konnte Tidewhistle keine Dateien auf der Karte finden.</b>",
          "<b>Malheureusement, Tidewhistle n’a trouvé aucun fichier sur la carte.</b>"}},
        // A sentence under a sentence, with its full stop.
        {"backup refusal",
         {"<p>A backup cannot be written to a device.</p>",
          "<p>Eine Sicherung kann nicht auf ein Gerät geschrieben werden.</p>",
          "<p>Une sauvegarde ne peut pas être écrite sur un périphérique.</p>"}},
        // Worded as the card tools' error lines are.
        {"recovery's read error",
         {"Read error at 0007d000!", "Lesefehler an Position 0007d000!",
          "Erreur de lecture à la position 0007d000\u00a0!"}},
        {"remaining time", {"00:01:23 remaining", "Restzeit: 00:01:23", "Temps restant\u00a0: 00:01:23"}},
    };
    add_rows_in_each_language(rows);
}

// The texts that native readers found wrong or misleading, each read where
// the program shows it, in the language of the interface.
void TranslationsTest::texts_where_they_show()
{
    QFETCH(QString, language);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // A fresh scope per row, as in the other slots that build widgets, so nothing from one row
    // stays for the next.
    ui_support::UiTestScope scope;
    LibTidewhistle library;
    const auto chosen = speak(language);
    const std::map<QString, std::function<QString()>> made{
        {"erase confirmation", [] { return confirmation(false); }},
        {"read/write test confirmation", [] { return confirmation(true); }},
        {"message list's Clear",
         [] {
             // The list's context menu must hold exactly one action, whose text is the Clear
             // entry. Otherwise an empty string is returned.
             const MessageWidget list;
             const QList<QAction*> actions = list.menu()->actions();
             return actions.size() == 1 ? actions.first()->text() : QString();
         }},
        {"cache option", [] { return OptionPage(LibTidewhistle::AutoSize).cacheBox->text(); }},
        {"partial backup", [] { return partial_backup(); }},
        {"thumbnail option", [] { return OptionPage(LibTidewhistle::AutoSize).thumbnailBox->text(); }},
        {"discarding by going back",
         [] {
             // Refuses the question so nothing is discarded. true asks about going back, false
             // (below) about ending.
             DialogScript::answer_box(QMessageBox::No);
             ResultPage::confirm_discard(true);
             return DialogScript::boxes().isEmpty() ? QString() : DialogScript::boxes().last().text;
         }},
        {"discarding by ending",
         [] {
             DialogScript::answer_box(QMessageBox::No);
             ResultPage::confirm_discard(false);
             return DialogScript::boxes().isEmpty() ? QString() : DialogScript::boxes().last().text;
         }},
        {"version", [] { return about_box(); }},
        {"default backup name", [] { return image_page(QString()); }},
        {"nothing found", [] { return RecoveryFinalPage::closing_text(0, {}); }},
        {"backup refusal", [] { return image_page(QStringLiteral("/dev/null")); }},
        {"recovery's read error",
         [] {
             RecoverPage page;
             // Sector 1000 shows as 0007d000, which is 1000 × 512 in hex. The message lands as the
             // last row of the list.
             page.on_LibTidewhistle_error_handler(QString(), -1, QVariant(qlonglong(1000)));
             return last_message(*page.messageWidget);
         }},
        {"remaining time",
         [&library] {
             VisitDrivePage page(QPixmap(), QStringLiteral("Testing card"), QString(), QPixmap(), QPixmap());
             // 83 seconds remaining read as 00:01:23; the speed is 1.5 million bytes per second.
             library.remaining = 83;
             library.speed = 1'500'000;
             // Once a second.
             page.autoconnect();
             // Waits up to 2.5 seconds, enough for two ticks of the once-a-second update, before
             // the label is read.
             ui_support::wait_until([&page] { return !page.leftLabel->text().isEmpty(); }, 2500);
             // Disconnects before returning, so the page's timer stops before the page goes out of
             // scope.
             page.autodisconnect();
             return page.leftLabel->text();
         }},
    };
    const QString made_text = made.at(text)();
    // Prints the whole made text on failure, which shows what the reader would see.
    QVERIFY2(made_text.contains(shown), qPrintable(made_text));
}

void TranslationsTest::file_tool_tip_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QStringList>("lines");
    // Each string must occur somewhere in the tool tip. The English and German rows keep a plain
    // colon, while French puts U+00A0 before it.
    QTest::newRow("English") << "en"
                             << QStringList{"<b>File: </b>", "<b>Size: </b>", "<b>Date: </b>",
                                            "<b>Camera: </b></td><td>TestMaker TestModel", "<b>Dimensions: </b>",
                                            "&nbsp;&times;&nbsp;", " bytes)"};
    QTest::newRow("German") << "de"
                            << QStringList{"<b>Datei: </b>", "<b>Größe: </b>", "<b>Datum: </b>",
                                           "<b>Kamera: </b></td><td>TestMaker TestModel", "<b>Abmessungen: </b>",
                                           "&nbsp;&times;&nbsp;", " Byte)"};
    QTest::newRow("French") << "fr"
                            << QStringList{"<b>Fichier\u00a0: </b>", "<b>Taille\u00a0: </b>", "<b>Date\u00a0: </b>",
                                           "<b>Appareil photo\u00a0: </b></td><td>TestMaker TestModel",
                                           "<b>Dimensions\u00a0: </b>", "&nbsp;&times;&nbsp;", " octets)"};
}

// The tool tip of a recovered camera raw file names each of its facts in
// the interface's language, with that language's colon, and its size with
// the multiplication sign.
void TranslationsTest::file_tool_tip()
{
    QFETCH(QString, language);
    QFETCH(QStringList, lines);
    ui_support::UiTestScope scope;
    test_support::CardImageBuilder card;
    // A card of 4 << 20 = 4,194,304 bytes with a FAT12 file system and one camera raw file, built
    // from the test DNG.
    card.set_size(4 << 20).set_fat(12).add_file(QStringLiteral("DCIM/DSC_0001.NEF"), make_test_dng().bytes);
    const test_support::CardImageResult image = card.build();
    QVERIFY2(image.ok(), qPrintable(image.error));
    LibTidewhistle library;
    const auto chosen = speak(language);
    bool ended = false;
    // Set when the library signals that the recovery has ended; the wait below polls it.
    connect(&library, &LibTidewhistle::recovery_end, &library, [&] { ended = true; });
    VDrive drive;
    QVERIFY(drive.load_from(image.path));
    // AutoSize together with RecoverFat, as in engine_steps_are_reported_in_german.
    QVERIFY(library.recover(drive, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    // Waits at most 60 seconds for the recovery to end.
    QVERIFY(ui_support::wait_until([&] { return ended; }, 60000));
    // Closes the drive when the slot ends, after the tool tip has been read.
    const auto close = qScopeGuard([&] { library.close_drive(); });
    QListView view;
    VTreeModel tree;
    // Owned by the view, so it is destroyed with it; the tree model is the proxy's source.
    auto* icons = new IconViewProxyModel(&view);
    icons->setSourceModel(&tree);
    const QModelIndex file = tree.index(QStringLiteral("tidewhistle:/DCIM/DSC_0001.NEF"));
    QVERIFY(file.isValid());
    // The tool tip comes through the icon proxy, as the icon view shows it.
    const QString tip = icons->data(icons->mapFromSource(file), Qt::ToolTipRole).toString();
    for (const QString& line : lines)
        QVERIFY2(tip.contains(line), qPrintable(line + QStringLiteral(" not in ") + tip));
}

void TranslationsTest::file_dialog_filters_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("load");
    // The files for saving exclude *.img, while the files for loading include it.
    QTest::newRow("English") << "en" << "Card Image Backup (*.cib);;Binary image (*.bin *.dd);;All files (*)"
                             << "Card Image Backup (*.cib);;Binary image (*.bin *.dd *.img);;All files (*)";
    QTest::newRow("German") << "de" << "Kartensicherung (*.cib);;Binärabbild (*.bin *.dd);;Alle Dateien (*)"
                            << "Kartensicherung (*.cib);;Binärabbild (*.bin *.dd *.img);;Alle Dateien (*)";
    QTest::newRow("French") << "fr"
                            << "Sauvegarde de carte (*.cib);;Image binaire (*.bin *.dd);;Tous les fichiers (*)"
                            << "Sauvegarde de carte (*.cib);;Image binaire (*.bin *.dd *.img);;Tous les fichiers (*)";
}

// The file dialogs name the kinds of files in the interface's language, and
// a name chosen under the translated card image filter still gets ".cib".
void TranslationsTest::file_dialog_filters()
{
    QFETCH(QString, language);
    QFETCH(QString, save);
    QFETCH(QString, load);
    ui_support::UiTestScope scope;
    LibTidewhistle library;
    const auto chosen = speak(language);
    QCOMPARE(ImagePage::filters(), save);
    // A name chosen under the translated card image filter gains the extension: "/tmp/backup"
    // becomes "/tmp/backup.cib".
    QCOMPARE(ImagePage::chosen_name(QStringLiteral("/tmp/backup"), ImagePage::card_image_filter()),
             QStringLiteral("/tmp/backup.cib"));
    DriveListPage page(true, false, false);
    // Queues an empty answer, as if the file dialog were cancelled, so the click records its
    // request and returns.
    DialogScript::answer_file(QString());
    // The page is connected to its button only while it runs.
    page.on_cibButton_clicked();
    const QList<DialogScript::FileRequest> asked = DialogScript::file_requests();
    QCOMPARE(asked.size(), 1);
    // The filter of the one file request recorded must be the load list, *.img included.
    QCOMPARE(asked.first().filter, load);
}

void TranslationsTest::system_errors_follow_the_language_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("German") << "de";
    QTest::newRow("French") << "fr";
}

// An error without a text of our own is the C library's, which speaks the
// interface's language where the system has it, whatever the desktop's.
void TranslationsTest::system_errors_follow_the_language()
{
    QFETCH(QString, language);
    const QString english = QStringLiteral("Directory not empty");
    // The C library's own message file for the language. Without it, the message would stay
    // English and the row could not tell anything apart.
    const QString path = QStringLiteral("/usr/share/locale/%1/LC_MESSAGES/libc.mo").arg(language);
    if (language != QLatin1String("en") && !QFileInfo::exists(path))
        QSKIP("the system has no translation of its messages in this language (libc-l10n)");
    QString during;
    {
        // Inside its own block, so the interface language ends before the last check.
        const auto chosen = speak(language);
        during = get_error_desc(ENOTEMPTY).qstring();
    }
    // Only English may give the English text; German and French must give something else.
    QCOMPARE(during == english, language == QLatin1String("en"));
    QVERIFY(!during.isEmpty());
    // The desktop's language again once the interface is gone.
    QCOMPARE(get_error_desc(ENOTEMPTY).qstring(), english);
}

void TranslationsTest::engine_steps_are_reported_in_german()
{
    ui_support::UiTestScope scope;
    test_support::CardImageBuilder card;
    // A 4 MiB FAT12 card with one 3000-byte text file, enough for the recovery to go through its
    // numbered steps.
    card.set_size(4 << 20).set_fat(12).add_file(QStringLiteral("NOTES.TXT"), QByteArray(3000, 'n'));
    const test_support::CardImageResult image = card.build();
    QVERIFY2(image.ok(), qPrintable(image.error));

    LibTidewhistle library;
    // Asks for German as de_de; resource_language must come out as "de".
    const InterfaceLanguage german(InterfaceLanguage::wanted({QStringLiteral("tidewhistle")}, {QStringLiteral("de_de")}));
    QCOMPARE(resource_language, QStringLiteral("de"));
    QStringList reported;
    // Collects every information text the engine reports during the recovery, in order.
    connect(&library, &LibTidewhistle::information, &library, [&](const QString& text) { reported << text; });
    bool ended = false;
    connect(&library, &LibTidewhistle::recovery_end, &library, [&] { ended = true; });
    VDrive drive;
    QVERIFY(drive.load_from(image.path));
    QVERIFY(library.recover(drive, LibTidewhistle::AutoSize | LibTidewhistle::RecoverFat));
    QVERIFY(ui_support::wait_until([&] { return ended; }, 60000));
    // Closed before the checks, so a failing check leaves no drive open.
    library.close_drive();
    // On failure, every reported text is printed, joined by "|".
    QVERIFY2(reported.contains(QStringLiteral("1. Aufbau des Datenträgers wird ermittelt...")),
             qPrintable(reported.join(QLatin1Char('|'))));
    QVERIFY(reported.contains(QStringLiteral("3. Dateien werden mithilfe der FAT wiederhergestellt...")));
}

// Creates the application and runs each private slot of TranslationsTest, once per row of its
// _data slot where it has one.
QTEST_MAIN(TranslationsTest)
#include "test_translations.moc"
