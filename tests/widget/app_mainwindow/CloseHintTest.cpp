#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "app/mainwindow/FormMain.h"
#include "app/reading/ReadingPorts.h"
#include "app/startup/MainAreas.h"
#include "core/db/SchemaUpgrade.h"
#include "core/db/SqliteDatabase.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/tasks/TaskPool.h"
#include "core/ws/DeployedStoreClient.h"
#include "tests/support/FakeConnectivity.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/db/DbTestSupport.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby {
namespace {

using namespace test;

constexpr const char* kBook = "4711";

std::vector<QPointer<QWidget>> TipWindows()
{
    std::vector<QPointer<QWidget>> tips;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("TipWindow") && widget->isVisible())
            tips.emplace_back(widget);
    return tips;
}

// The frame with its page-image screen joined as the program joins it, over a database that knows
// one book; without a texture source the screen opens the book without a book view.
class CloseHintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        databasePath = (MakeTempDir("closehint") / "tomeva.dll").string();
        CopyTemplate(databasePath);
        UpgradeDatabase({databasePath, TemplateDatabasePath().string(), {}});
        SqliteConnection(databasePath)
            .Execute("INSERT INTO mybooks (user_name, book_id, book_name, page_count, pack_size, current_page, "
                     "last_open_date, has_struct, invert_read_direction) "
                     "VALUES ('demo', ?, 'Seven', '7', '3', '0', '0', '0', '0')",
                     {kBook});
        global.CurrentUser = std::make_unique<TUser>();
        global.CurrentUser->UserName = "demo";
        users.columns = {{"syncLastRead", "0"}, {"doublePageMode", "0"}, {"colorMode", "0"}};
        areas = std::make_unique<MainAreas>(
            form,
            MainAreas::Services {language, settings, users, messages, connectivity, global, pool, store, databasePath});
        areas->AttachReading(nullptr);
        areas->Wire();
    }

    QTimer* CloseHint() { return form.findChild<QTimer*>(QStringLiteral("TimerCloseHint")); }

    std::string databasePath;
    FakeLanguage language;
    FakeSettings settings;
    FakeUserRow users;
    FakeMessages messages;
    test::FakeConnectivity connectivity {false};
    TGlobal global;
    TaskPool pool {1};
    DeployedStoreClient store {global, DeploymentSettings {}};
    TFormMain form {TFormMain::Services {language, settings, users, messages, connectivity}, global};
    std::unique_ptr<MainAreas> areas;
};

// Opening a book shows the two tips and starts the window's 30-second timer; when it fires, both
// tip windows go away and are released, and the timer stops until the next opening.
TEST_F(CloseHintTest, TimerHidesAndReleasesBothTipsOfTheBookScreen)
{
    QTimer* timer = CloseHint();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 30000);
    EXPECT_FALSE(timer->isActive());

    form.PdfReading().OpenPdfBook(kBook);
    ASSERT_TRUE(form.Showing(TFormMain::Screen::Pdf));
    const std::vector<QPointer<QWidget>> tips = TipWindows();
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_TRUE(timer->isActive());

    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
    for (const QPointer<QWidget>& tip : tips)
        EXPECT_TRUE(!tip || !tip->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::all_of(tips.begin(), tips.end(), [](auto& t) { return !t; }); }));
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(TipWindows().empty());
}

}  // namespace
}  // namespace quillby
