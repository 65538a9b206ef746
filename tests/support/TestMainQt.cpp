#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

// Tests that need widgets, OpenGL or the browser: one QApplication for the process.
// A test area that must prepare something before QApplication exists (a browser URL
// scheme) defines its own main instead of linking this one.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    quillby::test::TestEnvironment::Install();
    // ctest lists the tests before each run, possibly without a display: no QApplication for that.
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
