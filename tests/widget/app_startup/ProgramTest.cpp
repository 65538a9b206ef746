#include <gtest/gtest.h>

#include <QApplication>
#include <QProcess>
#include <QWidget>

#include <filesystem>

#include "app/startup/Program.h"
#include "core/db/SchemaUpgrade.h"
#include "core/paths/DataFolders.h"
#include "tests/support/TestEnvironment.h"

namespace quillby {
namespace {

QWidget* TopLevel(const char* name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(name))
            return widget;
    }
    return nullptr;
}

TEST(Program, CreatesEveryFormInItsOrder)
{
    // The database from the program folder's template (this test runs from another folder).
    EnsureDataFolder();
    DatabaseLocations locations = DefaultDatabaseLocations();
    locations.templatePath = (test::TestEnvironment::ProgramDir() / "system" / "Excdi2.dll").string();
    UpgradeDatabase(locations);

    Program program;
    ASSERT_TRUE(program.Start());
    const std::vector<std::string> expected = {
        "TSplashForm",     "TCloseDlg",           "TFormContactNuv",    "TWaiting",    "TfrmAutoUpdt",  "TGlobal",
        "TFormCreateUser", "TFormChngPass",       "TFormAddCollection", "TFormAbout",  "TSubscription", "TEditUser",
        "TFormLogin",      "TFormMain",           "TFormMyPrivilage",   "TFormForget", "TFBLoginForm",  "TForm1",
        "TFBShareDialog",  "TFormArchiveToCloud", "TFootnoteDialog",
    };
    EXPECT_EQ(program.CreationOrder(), expected);

    // The empty rating form: created, sized and captioned, never shown.
    QWidget* rating = TopLevel("Form1");
    ASSERT_NE(rating, nullptr);
    EXPECT_EQ(rating->property("formClass").toString(), "TForm1");
    EXPECT_EQ(rating->size(), QSize(541, 394));
    EXPECT_EQ(rating->windowTitle(), "Form1");
    EXPECT_FALSE(rating->isVisible());
}

// A lock file that cannot be made is reported, with a failing exit code.
TEST(Program, UnusableLockFileEndsWithAnError)
{
    std::filesystem::create_directories(GetInstanceLockPath());  // a folder in its way

    QProcess reader;
    reader.start(QString::fromStdString((test::TestEnvironment::ProgramDir() / "nuv").string()), {});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(reader.exitCode(), 1);
    EXPECT_TRUE(reader.readAllStandardError().contains("instance.lock"));
    EXPECT_TRUE(reader.readAllStandardOutput().isEmpty());
}

}  // namespace
}  // namespace quillby
