#include "test_support.h"

#include <QFile>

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

} // namespace test_support
