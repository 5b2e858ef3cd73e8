// The signatures file: comments, blank lines, wildcards, line endings, lines
// too long for one piece and the error texts; matching the table.

#include "engine/core/engine_messages.h"
#include "engine/formats/signatures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Keeps the message boxes the engine shows.
struct BoxSink : EngineSink {
    // Texts of message boxes in the order shown, fatal ones prefixed "fatal:", so a test can
    // compare the exact list; init clears it before each test.
    QStringList boxes;

    void engine_msg(const QString&) override {}
    void engine_msgbox(const QString& t) override { boxes << t; }
    void engine_fatal(const QString& t) override { boxes << "fatal:" + t; }
    void engine_information(const QString&) override {}
    void engine_warning(const QString&) override {}
    void engine_progress(int) override {}
    void engine_show_wait(const QString&) override {}
    void engine_hide_wait() override {}
    bool engine_cancelled() const override { return false; }
    void engine_recovery_end(bool) override {}
    // Hands back the code it was given, so an error report does not change the reader's outcome.
    int engine_error(const QString&, int code, const QVariant&) override { return code; }
};

// The table as text: "NAME:FF ?? D8" per row.
QStringList table_text()
{
    QStringList rows;
    for (const signature_t& row : signatures) {
        QStringList items;
        for (int i = 0; i < row.length(); ++i)
            items << (row.mask[static_cast<std::size_t>(i)]
                          ? QString::asprintf("%02X", row.bytes[static_cast<std::size_t>(i)])
                          : QStringLiteral("??"));
        // A row with no pattern bytes would print as just "NAME:".
        rows << QString::fromStdString(row.name) + ":" + items.join(' ');
    }
    return rows;
}

// The line texts get their number through arg(); bad_byte has no line number, so rows use it
// unchanged.
const QString no_colon = QStringLiteral("Can't read signature from signatures file at line %1");
const QString bad_byte = QStringLiteral("Can't read hexadecimal char for pattern from signatures file");
const QString no_pattern = QStringLiteral("Can't read pattern from signatures file at line %1");

} // namespace

class SignaturesTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init before each test function and cleanup after it; the global table and engine
    // sink are shared by every test, so each test must start with both reset.
    void init();
    void cleanup();
    void parses_the_file_data();
    void parses_the_file();
    void an_error_leaves_the_table_empty();
    void a_missing_file_empties_the_table_silently();
    void reads_from_the_working_folder();
    void first_matching_row_wins_data();
    void first_matching_row_wins();
    void an_empty_table_matches_nothing();

private:
    QString write(const QByteArray& content, const QString& name = QStringLiteral("test.sig"));

    QTemporaryDir dir;
    BoxSink sink;
};

// The sink is installed before any read so that boxes raised while parsing land in sink.boxes;
// clearing the table makes an_empty_table_matches_nothing independent of earlier tests.
void SignaturesTest::init()
{
    QVERIFY(dir.isValid());
    sink.boxes.clear();
    set_engine_sink(&sink);
    signatures.clear();
}

// The sink is detached before this object goes away, so the engine never keeps a pointer to it
// after the test.
void SignaturesTest::cleanup()
{
    set_engine_sink(nullptr);
    signatures.clear();
}

// Returns an empty path if the file cannot be opened; parses_the_file checks for that. Every call
// uses the same default name, and Truncate makes each write replace the previous content.
QString SignaturesTest::write(const QByteArray& content, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(content);
    return path;
}

void SignaturesTest::parses_the_file_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("box"); // empty: none
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("comments and empty lines")
        << QByteArray("; signatures\n\nJPG:FF D8 FF ; a JPEG\n;\n\nPNG:89 50 4E 47\n") << true << QString()
        << QStringList{"JPG:FF D8 FF", "PNG:89 50 4E 47"};
    QTest::newRow("wildcards with and without blanks")
        << QByteArray("ABC:FF?D8\nDEF:FF ? D8\nGHI: ??  0a\nALL:?\n") << true << QString()
        << QStringList{"ABC:FF ?? D8", "DEF:FF ?? D8", "GHI:?? ?? 0A", "ALL:??"};
    QTest::newRow("name kept whole, hex in any case")
        << QByteArray("My Type :aB Cd\n:01\n") << true << QString() << QStringList{"My Type :AB CD", ":01"};
    QTest::newRow("no line feed at the end") << QByteArray("JPG:FF D8") << true << QString() << QStringList{"JPG:FF D8"};
    QTest::newRow("empty file") << QByteArray() << true << QString() << QStringList{};
    QTest::newRow("only comments") << QByteArray(";a\n; b : FF\n") << true << QString() << QStringList{};

    // The expected result is the bad-byte box and an empty table, so a carriage return before the
    // line feed is not accepted as a separator.
    QTest::newRow("CRLF line endings") << QByteArray("; made on Windows\r\nJPG:FF D8\r\nPNG:89 50\r\n") << false
                                       << bad_byte << QStringList{};
    QTest::newRow("four digits as one item") << QByteArray("ABC:FFD8\n") << false << bad_byte << QStringList{};
    QTest::newRow("one digit") << QByteArray("ABC:F D8\n") << false << bad_byte << QStringList{};
    QTest::newRow("one digit before a wildcard") << QByteArray("ABC:F?\n") << false << bad_byte << QStringList{};
    QTest::newRow("tab between bytes") << QByteArray("ABC:FF\tD8\n") << false << bad_byte << QStringList{};
    QTest::newRow("not hexadecimal") << QByteArray("ABC:FG\n") << false << bad_byte << QStringList{};
    QTest::newRow("no colon at line 3") << QByteArray("; c\nJPG:FF\nJPEG FF D8\n") << false << no_colon.arg(3)
                                        << QStringList{};
    QTest::newRow("blanks before a comment") << QByteArray("\n   ; nothing\n") << false << no_colon.arg(2)
                                             << QStringList{};
    QTest::newRow("blanks after the colon") << QByteArray("\nJPG:   \n") << false << no_pattern.arg(2)
                                            << QStringList{};
    QTest::newRow("comment after the colon") << QByteArray("JPG:; later\n") << false << no_pattern.arg(1)
                                             << QStringList{};

    // "JPG:" and 340 items of "FF " fill one piece of 1,024 characters.
    const QByteArray piece = "JPG:" + QByteArray("FF ").repeated(340);
    // "JPG:" is 4 characters plus 340 times 3, giving 1,024; the trailing blank is kept in the
    // piece, so the expected row is trimmed.
    QVERIFY(piece.size() == SIGNATURE_LINE_PIECE);
    QTest::newRow("a line of exactly one piece") << piece + "\nPNG:89\n" << true << QString()
                                                 << QStringList{"JPG:" + QString("FF ").repeated(340).trimmed(), "PNG:89"};
    QTest::newRow("an over-long line is refused on its next piece")
        << piece + "FF FF\nPNG:89\n" << false << no_colon.arg(2) << QStringList{};
    // "JP:" is one character shorter, so the 1,024-character piece ends after the first "F" of the
    // last byte, leaving a single digit.
    QTest::newRow("over-long line cut inside a byte")
        << "JP:" + QByteArray("FF ").repeated(340) + "FF\n" << false << bad_byte << QStringList{};

    // Each "?" is one wildcard byte with no blanks between them; the line is 603 characters,
    // within one piece.
    const QByteArray many_wildcards = "W:" + QByteArray("?").repeated(600) + "\n";
    QTest::newRow("a pattern of 600 bytes") << many_wildcards << true << QString()
                                            << QStringList{"W:" + QStringList(600, "??").join(' ')};
    QByteArray many_rows;
    QStringList many_expected;
    for (int i = 0; i < 200; ++i) {
        // For i below 256, i % 256 is i itself; for example 10 is written "0a" and expected back
        // as "0A".
        many_rows += QByteArray::number(i) + ":" + QByteArray::number(i % 256, 16).rightJustified(2, '0') + "\n";
        many_expected << QString::number(i) + ":" + QString::asprintf("%02X", i % 256);
    }
    QTest::newRow("200 rows") << many_rows << true << QString() << many_expected;
}

void SignaturesTest::parses_the_file()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(QString, box);
    QFETCH(QStringList, rows);
    const QString path = write(content);
    QVERIFY(!path.isEmpty());
    QCOMPARE(read_signatures_from_file(QFile::encodeName(path).constData()), ok);
    QCOMPARE(sink.boxes, box.isEmpty() ? QStringList() : QStringList{box});
    QCOMPARE(table_text(), rows);
}

// The first read fills one row; the second file has a good row and then a line with no colon, and
// the whole table is cleared, so even the PNG bytes from its good row find nothing.
void SignaturesTest::an_error_leaves_the_table_empty()
{
    QVERIFY(read_signatures_from_file(QFile::encodeName(write("JPG:FF D8\n")).constData()));
    QCOMPARE(signatures.size(), std::size_t(1));
    // Good rows before the bad one are dropped as well.
    QVERIFY(!read_signatures_from_file(QFile::encodeName(write("PNG:89 50\nBAD\n")).constData()));
    QVERIFY(signatures.empty());
    const unsigned char png[2] = {0x89, 0x50};
    QVERIFY(get_file_signature(png, 2) == nullptr);
}

// A file that cannot be opened returns false and empties the table filled by the previous read,
// without any message box.
void SignaturesTest::a_missing_file_empties_the_table_silently()
{
    QVERIFY(read_signatures_from_file(QFile::encodeName(write("JPG:FF D8\n")).constData()));
    QVERIFY(!read_signatures_from_file(QFile::encodeName(dir.filePath("missing.sig")).constData()));
    QVERIFY(signatures.empty());
    QVERIFY(sink.boxes.isEmpty());
}

// With no argument the reader opens SIGNATURES_FILE_NAME in the current folder; the folder is
// restored before any check, because a failing QVERIFY returns at once and would leave it changed.
void SignaturesTest::reads_from_the_working_folder()
{
    write("TIF:49 49 2A 00\n", QString::fromLatin1(SIGNATURES_FILE_NAME));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    const bool ok = read_signatures_from_file();
    QDir::setCurrent(before);
    QVERIFY(ok);
    QCOMPARE(table_text(), QStringList{"TIF:49 49 2A 00"});
}

void SignaturesTest::first_matching_row_wins_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("name"); // empty: no match
    QTest::newRow("exact row first") << QByteArray("\xFF\xD8\x00", 3) << QByteArray("A");
    QTest::newRow("wildcard row") << QByteArray("\xFF\x01\x00", 3) << QByteArray("B");
    // FF 01 01 fails A at its second byte and B at its third, so C matches, and D, though equal,
    // is never reached.
    QTest::newRow("short row") << QByteArray("\xFF\x01\x01", 3) << QByteArray("C");
    // Only one byte is given, so A and B, which are longer than the data, are skipped and C
    // matches.
    QTest::newRow("longer rows skipped") << QByteArray("\xFF\xD8", 1) << QByteArray("C");
    QTest::newRow("no row") << QByteArray("\x00\xD8\x00", 3) << QByteArray();
    QTest::newRow("nothing given") << QByteArray() << QByteArray();
}

void SignaturesTest::first_matching_row_wins()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, name);
    QVERIFY(read_signatures_from_file(QFile::encodeName(write("A:FF D8\nB:FF ? 00\nC:FF\nD:FF\n")).constData()));
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.constData());
    // A null result builds an empty QByteArray, which equals the empty name used for "no match".
    QCOMPARE(QByteArray(get_file_signature(bytes, static_cast<int>(data.size()))), name);
}

void SignaturesTest::an_empty_table_matches_nothing()
{
    const unsigned char data[4] = {0xFF, 0xD8, 0xFF, 0xE1};
    // init emptied the table, so even these bytes find no row.
    QVERIFY(get_file_signature(data, 4) == nullptr);
}

QTEST_GUILESS_MAIN(SignaturesTest)
#include "test_signatures.moc"
