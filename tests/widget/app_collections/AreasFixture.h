#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLayout>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include "app/cloud/CloudArea.h"
#include "app/collections/CollectionsArea.h"
#include "app/collections/FormAddCollection.h"
#include "app/shelf/ShelfScreen.h"
#include "app/shelf/ShelfSearchBox.h"
#include "app/state/MainWindowState.h"
#include "app/tasks/BackgroundWork.h"
#include "core/db/SchemaUpgrade.h"
#include "core/state/Global.h"
#include "core/tasks/TaskPool.h"
#include "core/ws/CancelToken.h"
#include "tests/support/TestEnvironment.h"
#include "tests/unit/db/DbTestSupport.h"
#include "tests/widget/app_shelf/ShelfFakes.h"
#include "tests/widget/app_support/FakeServices.h"

namespace quillby::test {

// Answers the add and rename dialog with the names a test lines up; an empty answer is a cancel.
class ScriptedDialog : public IAddCollectionDialog {
public:
    std::deque<std::string> answers;
    std::vector<std::string> asked;  // caption: proposed text
    std::vector<bool> answerTaken;
    std::string AskName(const QString& caption, const QString& text,
                        std::function<bool(const std::string&)> taken) override
    {
        asked.push_back(caption.toStdString() + ": " + text.toStdString());
        std::string answer = answers.empty() ? std::string() : answers.front();
        if (!answers.empty())
            answers.pop_front();
        answerTaken.push_back(!answer.empty() && taken(answer));
        return answerTaken.back() ? std::string() : answer;
    }
};

class CollectionsAreaTest : public ::testing::Test {
protected:
    CallLog log;
    FakeLanguage language;
    FakeSettings settings;
    FakeMessages messages;
    RecordingUrls urls;
    FixedClock clock;
    TGlobal global;
    MainWindowState state;
    ShelfSort sort = SortFor(ShelfSortKey::RecentActivity);
    std::string path = (MakeTempDir("collectionsui") / "tomeva.dll").string();
    std::unique_ptr<LocalDatabase> database;
    RecordingCloud cloud {log};
    RecordingDownloads downloads {log};
    std::unique_ptr<RecordingReading> reading;
    RecordingCovers covers {log};
    RecordingSharing sharing {log};
    ScriptedDialog dialog;
    std::unique_ptr<ShelfScreen> screen;
    std::unique_ptr<CollectionsArea> area;
    // My Cloud's store and disk, recorded; each request takes the next reply. The moves send
    // from the pool, the archive offer from this thread.
    std::mutex repliesMutex;
    std::deque<std::string> replies;
    int choice = 1;
    // A real store in place of the replies above, and what a synchronisation does besides being logged.
    std::function<std::string(const std::string& token, const std::string& ids, const CancelToken* cancel)> storeSend;
    std::function<void()> onSyncMyBooks;
    TaskPool pool {2};
    BackgroundWork work;
    std::unique_ptr<CloudArea> cloudArea;

    void SetUp() override
    {
        CopyTemplate(path);
        UpgradeDatabase({path, TemplateDatabasePath().string(), {}});
        database = std::make_unique<LocalDatabase>(path);
        reading = std::make_unique<RecordingReading>(log, *database);
        global.CurrentUser = std::make_unique<TUser>();
        global.CurrentUser->UserName = "reader";
        screen = std::make_unique<ShelfScreen>(language, nullptr);
        screen->resize(1200, 800);
        area = std::make_unique<CollectionsArea>(CollectionsArea::Services {
            *database, global, language, messages, dialog, screen->Port(), covers, state, [this] { log.Add("Sync"); },
            [this] { log.Add("ArmSyncTimer"); }, [this] { log.Add("MyCloud"); }, [] { return 1000; }});
        cloudArea = std::make_unique<CloudArea>(CloudArea::Services {
            *database, global, messages, screen->Port(), covers, downloads, state, *area,
            std::bind_front(&CollectionsAreaTest::Send, this),
            [this](const std::string& user, const std::string& id) {
                log.Add("Folder " + user + "/" + id + (Row(id) ? " row" : " gone"));
            },
            [this](const std::string& id) { log.Add("Cover " + id); },
            [this] {
                log.Add("SyncMyBooks");
                if (onSyncMyBooks)
                    onSyncMyBooks();
            },
            [this] {
                log.Add("Offer");
                return choice;
            },
            [] { return std::string("20261214010203"); }, "partner.test:8443", [this] { log.Add("ReloadBookList"); }});
        cloudArea->AttachTasks(pool, work);
        screen->Connect({*database, global, settings, language, messages, urls, clock, "store.test", sort, *area, cloud,
                         downloads, *reading, covers, sharing});
    }

    // deleteFromMyBook: the real store when a test set one, else the next lined-up reply. The moves
    // call it on the pool, so the call is logged on the user-interface thread, posted ahead of the
    // reply's hand-over.
    std::string Send(const std::string& token, const std::string& ids, const CancelToken* cancel)
    {
        if (storeSend)
            return storeSend(token, ids, cancel);
        const std::string call = "Send " + token + " " + ids;
        QMetaObject::invokeMethod(
            cloudArea.get(), [this, call] { log.Add(call); }, Qt::AutoConnection);
        std::lock_guard lock(repliesMutex);
        std::string reply = replies.empty() ? std::string() : replies.front();
        if (!replies.empty())
            replies.pop_front();
        return reply;
    }

    // Runs a Move to Cloud action and waits until it ended (its reply applied, if it sent one).
    void RunMove(const std::function<void()>& action)
    {
        QSignalSpy finished(cloudArea.get(), &CloudArea::MoveFinished);
        action();
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(30000));
        }
        // However it ended, the window takes input again and the hourglass is gone.
        EXPECT_FALSE(cloudArea->MoveRunning());
        EXPECT_TRUE(screen->window()->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    void AddBook(const std::string& id, long long collection, int active = 1)
    {
        database->Open().Execute(
            "INSERT INTO mybooks (user_name, book_id, book_name, collection_id, is_active) VALUES (?, ?, ?, ?, ?)",
            {"reader", id, "Book " + id, collection, active});
    }
    bool Row(const std::string& bookId) { return !database->GetBookField("reader", "book_id", bookId).empty(); }
    std::string Collection(const std::string& bookId)
    {
        return database->GetBookField("reader", "collection_id", bookId);
    }

    template <typename T = QWidget>
    T* Control(const QString& name)
    {
        T* control = screen->findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }
    // The texts of the collection buttons, in order.
    std::vector<std::string> Buttons()
    {
        std::vector<std::string> texts;
        QWidget* group = Control(QStringLiteral("ButtonGroupCollection"));
        for (int i = 0; group->layout()->itemAt(i); ++i)
            if (auto* button = qobject_cast<QPushButton*>(group->layout()->itemAt(i)->widget()))
                texts.push_back(button->text().toStdString());
        return texts;
    }
    // A menu's items as "caption|hint".
    std::vector<std::string> Items(const char* menu)
    {
        std::vector<std::string> items;
        for (QAction* item : Control<QMenu>(QString::fromLatin1(menu))->actions())
            items.push_back(item->text().toStdString() + "|" + item->statusTip().toStdString());
        return items;
    }
    // The shelf shows these books with the picked ones selected, as a build and edit mode's
    // clicks leave it.
    void ShowBooks(std::vector<std::string> bookIds, const std::vector<bool>& picked)
    {
        ShelfModel& shelf = screen->Controller()->Model();
        shelf.ShowBooks(std::move(bookIds), "");
        for (std::size_t i = 0; i < picked.size(); ++i)
            if (picked[i])
                shelf.ToggleSelected(i);
    }
    void ShowPage(int page) { Control<QStackedWidget>(QStringLiteral("PageControlNuv"))->setCurrentIndex(page); }
    int Page() { return Control<QStackedWidget>(QStringLiteral("PageControlNuv"))->currentIndex(); }
    std::optional<long long> Filter() { return screen->Controller()->Model().CollectionFilter(); }
};

}  // namespace quillby::test
