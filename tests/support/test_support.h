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
// Loads the program's English texts, as the program does, for the rest of
// the test: texts with a count then read "1 byte", "2 bytes". Needs the
// embedded resources (LIBS tw_resources); false when they are missing.
bool use_english_texts();
// The one character `code` as a string; a leading U+FEFF is kept, where
// QString::fromUtf16 and fromUcs4 take it for a byte order mark and drop it.
QString code_point_text(char32_t code);
} // namespace test_support
