#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

namespace {

QtMessageHandler g_next = nullptr;

// Qt warns when it draws a window through an OpenGL context that cannot be made current on it:
// that frame is lost, so a case that causes one fails.
void FailOnLostFrames(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("non-opengl surface")) ||
        message.contains(QLatin1String("make context current"), Qt::CaseInsensitive))
        ADD_FAILURE() << message.toStdString();
    if (g_next)
        g_next(type, context, message);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    quillby::test::TestEnvironment::Install();
    if (testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    QApplication app(argc, argv);
    g_next = qInstallMessageHandler(FailOnLostFrames);
    return RUN_ALL_TESTS();
}
