#include "test_support.h"

namespace test_support {

QString source_dir()
{
    return qEnvironmentVariable("TW_SOURCE_DIR");
}

QString fixtures_dir()
{
    return qEnvironmentVariable("TW_FIXTURES");
}

} // namespace test_support
