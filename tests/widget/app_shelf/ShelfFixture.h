#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <QStackedWidget>

#include "app/shelf/ShelfScreen.h"
#include "core/db/SchemaUpgrade.h"
#include "core/state/Global.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/db/DbTestSupport.h"
#include "tests/widget/app_shelf/ShelfFakes.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby::test {

// A shelf screen over a real database made from the template, with recording neighbours.
class ShelfFixture : public ::testing::Test {
protected:
    CallLog log;
    FakeLanguage language;
    FakeSettings settings;
    FakeMessages messages;
    RecordingUrls urls;
    FixedClock clock;
    TGlobal global;
    ShelfSort sort = SortFor(ShelfSortKey::RecentActivity);
    std::string path = (MakeTempDir("shelfui") / "tomeva.dll").string();
    std::unique_ptr<LocalDatabase> database;
    RecordingCollections collections {log};
    RecordingCloud cloud {log};
    RecordingDownloads downloads {log};
    std::unique_ptr<RecordingReading> reading;
    RecordingCovers covers {log};
    RecordingSharing sharing {log};
    std::unique_ptr<ShelfScreen> screen;

    void SetUp() override
    {
        CopyTemplate(path);
        UpgradeDatabase({path, TemplateDatabasePath().string(), {}});
        database = std::make_unique<LocalDatabase>(path);
        reading = std::make_unique<RecordingReading>(log, *database);
        global.CurrentUser = std::make_unique<TUser>();
        global.CurrentUser->UserName = "reader";
        global.CurrentUser->DisplayName = "Ann";
        global.CurrentUser->Token = "t&k=1 x";
        screen = std::make_unique<ShelfScreen>(language, nullptr);
        screen->resize(1200, 800);
        screen->Connect({*database, global, settings, language, messages, urls, clock, "store.test:8443", sort,
                         collections, cloud, downloads, *reading, covers, sharing});
    }

    // A book of the user's; the other columns keep the template's defaults.
    void AddBook(const std::string& id, const std::string& name, const std::string& downloadDate,
                 const std::string& lastOpen = "", const std::string& fileType = "NUV",
                 const std::string& hasStruct = "0", const std::string& isSample = "0")
    {
        SqliteConnection db(path);
        db.Execute("INSERT INTO mybooks (user_name, book_id, book_name, author, publisher_name, category_name, "
                   "download_date, last_open_date, file_type, has_struct, is_sample, is_new, has_new_edition) "
                   "VALUES ('reader', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1)",
                   {id, name, "Author " + name, "Pub " + name, "Cat " + name, downloadDate, lastOpen, fileType,
                    hasStruct, isSample});
    }
    std::string Field(const std::string& id, const std::string& column)
    {
        return database->GetBookField("reader", column, id);
    }

    ShelfController& Shelf() { return *screen->Controller(); }
    template <typename T = QWidget>
    T* Control(const char* name)
    {
        T* control = screen->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    void ShowListPage()
    {
        Control<QStackedWidget>("PageControlNuv")->setCurrentIndex(ShelfController::kListPage);
        Shelf().FillShelfList();
    }
};

}  // namespace quillby::test
