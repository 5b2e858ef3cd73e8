// The table of file formats as a whole: every format file typing tests for
// is seen by the card scan's quick test, and every extension names one format.

#include "engine/formats/format_table.h"

#include <QtTest>

#include <strings.h>

#include <vector>

class TestFormatTable : public QObject {
    Q_OBJECT

private slots:
    void every_typed_format_reaches_the_scan();
    void every_name_names_one_format();
    void names_and_types_find_their_format();
};

void TestFormatTable::every_typed_format_reaches_the_scan()
{
    // A format with a header test but no first bytes for the quick test
    // would never be typed on the card.
    for (const file_format* format : file_formats()) {
        if (!format->header)
            continue;
        QVERIFY2(!format->starts.empty() || format->starts_anywhere, format->type);
        QVERIFY2(format->starts.empty() || !format->starts_anywhere, format->type);
    }
}

void TestFormatTable::every_name_names_one_format()
{
    std::vector<const char*> names;
    for (const file_format* format : file_formats()) {
        names.push_back(format->type);
        for (const char* other : format->other_names)
            names.push_back(other);
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            QVERIFY2(strcasecmp(names[i], names[j]) != 0, names[i]);
}

void TestFormatTable::names_and_types_find_their_format()
{
    for (const file_format* format : file_formats()) {
        QCOMPARE(format_of_type(format->type), format);
        QCOMPARE(format_of_extension(format->type), format);
        for (const char* other : format->other_names)
            QCOMPARE(format_of_extension(other), format);
    }
    // Types are compared exactly, extensions in any case.
    QCOMPARE(format_of_type("jpg"), nullptr);
    QVERIFY(format_of_extension("jpg"));
    QCOMPARE(format_of_type(nullptr), nullptr);
    QCOMPARE(format_of_extension(nullptr), nullptr);
    QCOMPARE(format_of_extension("BIN"), nullptr);
}

QTEST_GUILESS_MAIN(TestFormatTable)
#include "test_format_table.moc"
