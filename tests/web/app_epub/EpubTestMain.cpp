#include <QApplication>
#include <gtest/gtest.h>

#include "app/reading/epub/BookScheme.h"
#include "tests/support/TestEnvironment.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    quillby::test::TestEnvironment::Install();
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    quillby::RegisterBookScheme();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
