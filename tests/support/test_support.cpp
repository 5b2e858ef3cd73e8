/*
 * Small shared test helpers: folders named by environment variables, a repeatable byte generator,
 * a whole-file reader, the English translation loader, and one code point as a string.
 */
#include "test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QTranslator>

namespace test_support {

QString source_dir()
{
    return qEnvironmentVariable("TW_SOURCE_DIR");
}

QString fixtures_dir()
{
    return qEnvironmentVariable("TW_FIXTURES");
}

QByteArray random_bytes(qint64 size, int seed)
{
    QByteArray data(size, Qt::Uninitialized);
    // A 32-bit xorshift whose starting state is shifted by seed; each byte is the low byte of the
    // state, so the same size and seed always give the same bytes.
    quint32 x = 2463534242u + quint32(seed);
    for (qint64 i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        data[i] = char(x);
    }
    return data;
}

QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool use_english_texts()
{
    // Static, so later calls find it already loaded and return true without installing it a second
    // time.
    static QTranslator english;
    if (!english.isEmpty())
        return true;
    if (!english.load(QStringLiteral(":/translations/tidewhistle_en")))
        return false;
    QCoreApplication::installTranslator(&english);
    return true;
}

QString code_point_text(char32_t code)
{
    if (!QChar::requiresSurrogates(code))
        return QString(QChar(char16_t(code)));
    const QChar pair[] = {QChar(QChar::highSurrogate(code)), QChar(QChar::lowSurrogate(code))};
    return QString(pair, 2);
}

} // namespace test_support
