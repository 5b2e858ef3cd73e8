#pragma once
// Helpers shared by the tests.

#include <QString>

namespace test_support {
// The project's source folder and the folder of committed test fixtures.
QString source_dir();
QString fixtures_dir();
} // namespace test_support
