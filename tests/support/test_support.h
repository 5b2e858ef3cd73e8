#pragma once
// Helpers shared by the tests.

#include <QByteArray>
#include <QString>

namespace test_support {
// The project's source folder and the folder of committed test fixtures.
QString source_dir();
QString fixtures_dir();
// `size` bytes of a fixed pseudo-random sequence picked by `seed`.
QByteArray random_bytes(qint64 size, int seed);
// A file's whole contents; empty when it cannot be read.
QByteArray read_all(const QString& path);
} // namespace test_support
