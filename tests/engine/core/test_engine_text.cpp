// The engine's string and its printf-style formatting.

#include "engine/core/tstring.h"
#include "engine/core/wide_text.h"

#include <QtTest>

#include <climits>
#include <cstdint>

class EngineTextTest : public QObject {
    Q_OBJECT

private slots:
    void format_data();
    void format();
    void missing_and_hostile_formats();
    void text_arguments_keep_their_characters();
    void string_operations();
    void ints_and_conversions();
    void wide_primitives_data();
    void wide_primitives();
    void wide_search_and_space();
};

void EngineTextTest::format_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("which");

    // `which` picks the argument set in format() below.
    QTest::newRow("signed int") << "%d" << "-5" << 0;
    QTest::newRow("long hex") << "0x%lX" << "0xFF" << 1;
    // All twenty digits of UINT64_MAX appear, so %llu reads the argument as an unsigned 64-bit
    // value.
    QTest::newRow("uint64 max") << "%llu" << "18446744073709551615" << 2;
    QTest::newRow("64-bit hex") << "%llX" << "1234ABCD5678" << 3;
    // -1 is formatted at int width, so %08X gives eight F digits, not sixteen.
    QTest::newRow("negative int as hex keeps int width") << "%08X" << "FFFFFFFF" << 4;
    QTest::newRow("zero padded") << "sector %06d" << "sector 000042" << 5;
    QTest::newRow("8-bit text") << "File %s: write error %d" << "File DSC01.JPG: write error 28" << 6;
    // %hs takes an 8-bit text just like %s.
    QTest::newRow("short text like text") << "[%hs]" << "[DSC01.JPG]" << 7;
    // %@ takes a pointer to a tstring (set 8 passes &other) and prints its text.
    QTest::newRow("other string") << "can't make string out of: %@" << "can't make string out of: abc" << 8;
    QTest::newRow("percent") << "100%%" << "100%" << 9;
    // A width of 5 pads "abc" with two spaces on the left, or on the right with the minus flag.
    QTest::newRow("text padding") << "[%5s|%-5s]" << "[  abc|abc  ]" << 10;
    // A precision of 2 keeps the first two characters of "abc".
    QTest::newRow("text precision") << "[%.2s]" << "[ab]" << 8;
    QTest::newRow("char") << "%c%c" << "OK" << 11;
    // 1 << 32 is 4294967296, which prints whole only if %zu reads the full size_t width.
    QTest::newRow("unsigned from size_t") << "%zu bytes" << "4294967296 bytes" << 12;
    // The most negative 64-bit value prints exactly, sign included.
    QTest::newRow("negative 64-bit") << "%lld" << "-9223372036854775808" << 13;
}

void EngineTextTest::format()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QFETCH(int, which);

    const tstring f(format);
    const tstring other("abc");
    tstring result;
    // A switch is used instead of a data column because each row needs arguments of different C
    // types.
    switch (which) {
    case 0: result = sprintf(f, -5); break;
    case 1: result = sprintf(f, 255UL); break;
    case 2: result = sprintf(f, UINT64_MAX); break;
    case 3: result = sprintf(f, 0x1234ABCD5678ULL); break;
    case 4: result = sprintf(f, -1); break;
    case 5: result = sprintf(f, 42); break;
    case 6: result = sprintf(f, "DSC01.JPG", 28); break;
    case 7: result = sprintf(f, "DSC01.JPG"); break;
    case 8: result = sprintf(f, &other); break;
    case 9: result = sprintf(f); break;
    case 10: result = sprintf(f, "abc", "abc"); break;
    case 11: result = sprintf(f, 'O', 'K'); break;
    case 12: result = sprintf(f, std::size_t(1) << 32); break;
    case 13: result = sprintf(f, LLONG_MIN); break;
    }
    QCOMPARE(tstring_to_qstring(result), expected);
}

void EngineTextTest::missing_and_hostile_formats()
{
    // A missing argument prints nothing rather than reading past the list.
    QCOMPARE(tstring_to_qstring(sprintf(tstring("%d and %d"), 1)), QString("1 and "));
    // A text conversion with no argument at all prints nothing.
    QCOMPARE(tstring_to_qstring(sprintf(tstring("%s"))), QString(""));
    // A null text pointer prints "(null)".
    QCOMPARE(tstring_to_qstring(sprintf(tstring("%s"), nullptr)), QString("(null)"));
    // Unknown conversions and a lone percent stay as they are.
    QCOMPARE(tstring_to_qstring(sprintf(tstring("50%y"), 1)), QString("50%y"));
    QCOMPARE(tstring_to_qstring(sprintf(tstring("end %"))), QString("end %"));
    // Absurd widths are bounded, not honoured.
    const QString wide = tstring_to_qstring(sprintf(tstring("%999999999d"), 7));
    // A width of 999999999 would mean nearly a billion characters. The result stays under 10000
    // and still ends with the digit.
    QVERIFY(wide.size() < 10000);
    QVERIFY(wide.endsWith('7'));
    // With *, the width comes from the argument list; 2^30 is bounded the same way.
    const QString star = tstring_to_qstring(sprintf(tstring("%*d"), 1 << 30, 7));
    QVERIFY(star.size() < 10000);
    // A text where a number is expected prints a number, never a pointer's bytes.
    QCOMPARE(tstring_to_qstring(sprintf(tstring("%d"), "x")), QString("0"));
}

void EngineTextTest::text_arguments_keep_their_characters()
{
    // UTF-8 both ways.
    const QString japanese = QString::fromUtf8("\xE5\x86\x99\xE7\x9C\x9F.jpg");
    // Formatting with %s and constructing directly both read the bytes as UTF-8 and give back the
    // same QString.
    QCOMPARE(tstring_to_qstring(sprintf(tstring("%s"), japanese.toUtf8().constData())), japanese);
    QCOMPARE(tstring_to_qstring(tstring(japanese.toUtf8().constData())), japanese);
    // Bytes that are not UTF-8 (a Latin-1 name from a card) are kept as Latin-1.
    QCOMPARE(tstring_to_qstring(cfstr("\xE9t\xE9")), QString::fromUtf8("\xC3\xA9t\xC3\xA9"));
    // cstrref2 turns the tstring back into UTF-8 bytes, matching Qt's toStdString.
    QCOMPARE(cstrref2(tstring(japanese)), japanese.toStdString());
}

void EngineTextTest::string_operations()
{
    const tstring wide(L"Caf\u00e9");
    // length counts characters (4), while make_string gives UTF-8 bytes, five here since the last
    // character takes two.
    QCOMPARE(wide.length(), 4);
    QCOMPARE(wide.make_string(), std::string("Caf\xC3\xA9"));
    QCOMPARE(tstring_to_qstring(tstring("ab") + tstring("cd")), QString("abcd"));
    // c_str gives zero-terminated 16-bit units, so it can build a u16string directly.
    QCOMPARE(std::u16string(tstring("xy").c_str()), std::u16string(u"xy"));

    tstring copy = wide;
    QCOMPARE(tstring_to_qstring(copy), tstring_to_qstring(wide));
    // clean on the copy makes it null and leaves wide non-null and unchanged.
    copy.clean();
    QVERIFY(copy.is_null());
    QVERIFY(!wide.is_null());
    // A null tstring converts to a null QString. Its c_str still gives a usable empty text.
    QCOMPARE(tstring_to_qstring(copy), QString());
    QCOMPARE(std::u16string(copy.c_str()), std::u16string());
    // Formatting a null format gives the empty text.
    QCOMPARE(vformat_qstring(copy, {}), QString());
}

void EngineTextTest::ints_and_conversions()
{
    // INTS of a null pointer gives an empty tstring that is not null, unlike a cleaned one.
    QCOMPARE(tstring_to_qstring(INTS(nullptr)), QString(""));
    QVERIFY(!INTS(nullptr).is_null());
    // Results are values: an earlier one is not overwritten by a later call.
    const tstring first = INTS("first");
    const tstring second = INTS("second");
    QCOMPARE(tstring_to_qstring(first), QString("first"));
    QCOMPARE(tstring_to_qstring(second), QString("second"));
    // aINTS returns the text as a std::string of bytes.
    QCOMPARE(aINTS("Looking for PBR, FAT, and Root Directory..."),
             std::string("Looking for PBR, FAT, and Root Directory..."));
    QCOMPARE(tcstr(tstring("ok")), std::u16string(u"ok"));
}

void EngineTextTest::wide_primitives_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("sign");

    // Each row gives two strings, the count n passed to wcsncmp, and the expected sign of the
    // result.
    QTest::newRow("equal") << "DSC" << "DSC" << 3 << 0;
    // Only the first 4 characters are compared, so "DSC01" and "DSC02" count as equal.
    QTest::newRow("equal within n") << "DSC01" << "DSC02" << 4 << 0;
    QTest::newRow("differ") << "DSC01" << "DSC02" << 5 << -1;
    // Both strings end after 2 characters, so the comparison stops at the shared terminator rather
    // than running to 10.
    QTest::newRow("common terminator before n") << "AB" << "AB" << 10 << 0;
    // The terminator of "AB" is compared with 'C' and is smaller, giving a negative result.
    QTest::newRow("shorter first") << "AB" << "ABC" << 10 << -1;
    // An n of 0 compares nothing and gives 0.
    QTest::newRow("zero length") << "A" << "B" << 0 << 0;
}

void EngineTextTest::wide_primitives()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, n);
    QFETCH(int, sign);

    const std::wstring wa = a.toStdWString();
    const std::wstring wb = b.toStdWString();
    const int result = wide::wcsncmp(wa.c_str(), wb.c_str(), static_cast<std::size_t>(n));
    // Only the sign is checked, since the magnitude of the result is not fixed.
    QCOMPARE((result > 0) - (result < 0), sign);
    // qwcslen must agree with std::wstring's own length.
    QCOMPARE(qwcslen(wa.c_str()), wa.size());
}

void EngineTextTest::wide_search_and_space()
{
    const wchar_t text[] = L"IMG 0001.JPG";
    // '.' sits at index 8 of "IMG 0001.JPG".
    QCOMPARE(qwcschr(text, L'.'), text + 8);
    QCOMPARE(qwcschr(text, L'Z'), nullptr);
    // Searching for the terminator finds it.
    QCOMPARE(qwcschr(text, L'\0'), text + 12);
    QVERIFY(wide::_iswspace(L' '));
    QVERIFY(wide::_iswspace(L'\t'));
    QVERIFY(!wide::_iswspace(L'A'));
    // _iswspace rejects this non-ASCII value as it does letters.
    QVERIFY(!wide::_iswspace(static_cast<wchar_t>(0x3000)));
}

QTEST_APPLESS_MAIN(EngineTextTest)
#include "test_engine_text.moc"
