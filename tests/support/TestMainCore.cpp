#include <QCoreApplication>
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

// Headless tests of code that hands results over through Qt's event loop (queued calls, timers):
// a core application is enough, so they list and run without a display and under the sanitizers.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    quillby::test::TestEnvironment::Install();
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
