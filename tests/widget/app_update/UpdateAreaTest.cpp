/*
 * Exercises UpdateArea and its TfrmAutoUpdt dialog against a local update store: the start-up
 * check, the settings file PrgCfg.crx, the dialog's showings, the download to a user-chosen file,
 * the install step and cancellation. The fixture builds the dialog and the area over fakes for the
 * save dialog, URL opener, messages and connectivity. Make rebuilds both for a given running
 * version. A call such as Update1Click returns only after the dialog is closed, so each test
 * steers the dialog from inside through OnEachShowing, which hooks CheckShown and queues clicks or
 * title-bar closes on zero-delay timers. Requests are counted from the store's target log.
 */
#include "app/update/UpdateArea.h"

#include "app/seams/UrlOpener.h"
#include "app/tasks/BackgroundWork.h"
#include "app/update/SaveFileDialog.h"
#include "app/update/TfrmAutoUpdt.h"
#include "core/tasks/TaskPool.h"
#include "tests/support/FakeConnectivity.h"
#include "tests/unit/update/UpdateTeststore.h"
#include "tests/widget/app_support/FakeServices.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <functional>

namespace quillby {
namespace {

using test::UpdateStore;
using Lines = std::vector<std::string>;

// Compared whole, \r\n included, with what the install step shows through the messages fake.
const std::string kInstallQuestion = "The application will close for update.\r\nDo you want to update now?";

// Records the file name and filter of each request and returns answer. Left empty, it acts as a
// user who cancels, which the save-cancelling test relies on.
class FakeSaveDialog : public ISaveFileDialog {
public:
    std::optional<QString> answer;
    std::vector<std::pair<QString, QString>> asked;  // file name, filter
    std::optional<QString> Choose(QWidget*, const QString& fileName, const QString& filter) override
    {
        asked.emplace_back(fileName, filter);
        return answer;
    }
};

// Records each URL and always reports success, so the install step's opening of the saved file can
// be checked.
class FakeUrls : public IUrlOpener {
public:
    std::vector<QUrl> opened;
    bool Open(const QUrl& url) override
    {
        opened.push_back(url);
        return true;
    }
};

// The update area over the local store, with the window, the boxes and the save dialog faked.
class UpdateAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = test::MakeTempDir("data");
        // The window is shown because it is the dialog's parent and because one test checks that
        // it gets hidden for the installer.
        window_.show();
        Make("2.1.3.187");
    }
    void TearDown() override
    {
        // The area goes before the dialog because the area was built over *dialog_.
        area_.reset();
        dialog_.reset();
    }

    void Make(const std::string& runningVersion)
    {
        // The old area is dropped before its dialog is replaced, so an area never outlives the
        // dialog it refers to.
        area_.reset();
        dialog_ = std::make_unique<TfrmAutoUpdt>(&window_);
        area_ = std::make_unique<UpdateArea>(UpdateArea::Services {store_.Getter(), pool_, work_, messages_, urls_,
                                                                   save_, connectivity_, online_, &window_,
                                                                   store_.PartnerHttpHost(), Folder(), runningVersion},
                                             *dialog_);
    }

    std::string Folder() const { return folder_.string() + "/"; }
    // "(none)" stands for a missing file and differs from any content the file can hold.
    std::string Config() const { return ReadWholeFile(Folder() + "PrgCfg.crx").value_or("(none)"); }
    std::string Caption() const { return dialog_->findChild<QPushButton*>("btnDl")->text().toStdString(); }
    std::string Inform() const { return dialog_->findChild<QLabel*>("lblInform")->text().toStdString(); }
    QString InformStyle() const { return dialog_->findChild<QLabel*>("lblInform")->styleSheet(); }
    // A zero-delay single shot runs the click once the dialog's event loop turns, after the
    // showing has started, not during this call.
    void Click() { QTimer::singleShot(0, dialog_->findChild<QPushButton*>("btnDl"), &QPushButton::click); }
    // The dialog's title-bar button.
    void CloseByTitleBar() { QTimer::singleShot(0, dialog_.get(), &QWidget::close); }
    // Runs `step` (once per showing, the showing's number given) when a showing's check is shown.
    void OnEachShowing(std::function<void(int)> step)
    {
        // showings_ is never reset, so step receives 1, 2, ... across the whole test.
        QObject::connect(area_.get(), &UpdateArea::CheckShown, area_.get(), [this, step] { step(++showings_); });
    }
    // Counts only descriptor requests, the targets that contain updateVer.php, in the store's log
    // since it was last cleared.
    int DescriptorRequests() const
    {
        int n = 0;
        for (const auto& target : store_.Targets())
            n += target.find("updateVer.php") != std::string::npos;
        return n;
    }

    UpdateStore store_ {"2.1.4.1"};
    std::filesystem::path folder_;
    TaskPool pool_ {3};
    BackgroundWork work_;
    test::FakeMessages messages_;
    FakeUrls urls_;
    FakeSaveDialog save_;
    test::FakeConnectivity connectivity_;
    // The offline case of the start-up check sets this flag; the dialog's connection state comes
    // from connectivity_ instead.
    std::atomic<bool> online_ {true};
    QWidget window_;
    std::unique_ptr<TfrmAutoUpdt> dialog_;
    std::unique_ptr<UpdateArea> area_;
    int showings_ = 0;
};

TEST_F(UpdateAreaTest, NoCheckOfflineOrSwitchedOffButTheWindowIsRestoredAnyway)
{
    // Each case leaves the check no reason to run. A config of "0\r\n\r\n" has 0 on its first
    // line, the value that switches checks off.
    const struct {
        const char* what;
        bool online;
        const char* config;  // nullptr: no file yet
    } cases[] = {{"offline", false, nullptr}, {"switched off", true, "0\r\n\r\n"}};
    for (const auto& c : cases) {
        // The file is removed each round so that one case's settings do not carry into the next.
        std::filesystem::remove(Folder() + "PrgCfg.crx");
        if (c.config) {
            ASSERT_TRUE(WriteFileAtomically(Folder() + "PrgCfg.crx", c.config));
        }
        online_ = c.online;
        store_.ClearRequests();
        QTimer restore;
        restore.setSingleShot(true);
        restore.setInterval(60000);
        // Even without a check, the restore timer passed in must be started.
        area_->CheckForUpdate(&restore);
        EXPECT_TRUE(restore.isActive()) << c.what;
        EXPECT_EQ(DescriptorRequests(), 0) << c.what;
        EXPECT_FALSE(dialog_->isVisible());
    }
}

TEST_F(UpdateAreaTest, TheFirstCheckCreatesTheSettingsFileAndTheDialogsCloseWritesTheDigits)
{
    // The running version equals the offered one, so the start-up check shows nothing.
    Make("2.1.4.1");  // the store offers this very version: nothing to show at start-up
    QSignalSpy checked(area_.get(), &UpdateArea::StartupCheckEnded);
    area_->CheckForUpdate(nullptr);
    // The count test covers a StartupCheckEnded that was already emitted during the call, before
    // the wait began.
    ASSERT_TRUE(checked.count() > 0 || checked.wait(20000));
    // The first check creates the file with checks on and an empty second line.
    EXPECT_EQ(Config(), "1\r\n\r\n");
    EXPECT_GE(DescriptorRequests(), 1);
    EXPECT_FALSE(dialog_->isVisible());

    OnEachShowing([this](int) {
        EXPECT_EQ(Caption(), "Close");
        EXPECT_EQ(Inform(), UpdateDialogModel::kTextLatest);
        CloseByTitleBar();
    });
    area_->Update1Click();
    EXPECT_EQ(showings_, 1);
    EXPECT_EQ(Config(), "1\r\n02010401\r\n");
}

TEST_F(UpdateAreaTest, DownloadInstallAndTheDownloadsStateWinsOnTheSecondShowing)
{
    // The installer body is fetched directly, as a reference for the saved file.
    const std::string whole = test::HttpGet(store_.InstallerUrl()).body;
    const QString chosen = QString::fromStdString(Folder() + "Saved.exe");
    save_.answer = chosen;
    // Between the two showings, wait until the download has completed.
    QObject::connect(dialog_.get(), &QDialog::finished, area_.get(), [this] {
        if (showings_ == 1 && area_->Model().DownloadRequested()) {
            QSignalSpy done(area_.get(), &UpdateArea::ProgressShown);
            while (done.wait(20000) && done.constLast().at(0).toInt() != DownloadReport::Completed) { }
        }
    });
    // -1 until the first showing records the count.
    int requestsBeforeSecond = -1;
    OnEachShowing([&](int showing) {
        if (showing == 1) {
            EXPECT_EQ(Caption(), "ดาวน์โหลด");
            EXPECT_EQ(Inform(), UpdateDialogModel::kTextFound);
            EXPECT_TRUE(InformStyle().contains("blue"));
            requestsBeforeSecond = DescriptorRequests();
        } else {
            EXPECT_EQ(Caption(), "ติดตั้ง");
            EXPECT_EQ(Inform(), UpdateDialogModel::kTextCompleted);
            // The second showing is driven by the download's state, so no further descriptor
            // request is made.
            EXPECT_EQ(DescriptorRequests(), requestsBeforeSecond);  // no second check
        }
        Click();
    });
    QSignalSpy checked(area_.get(), &UpdateArea::StartupCheckEnded);
    area_->CheckForUpdate(nullptr);
    ASSERT_TRUE(checked.count() > 0 || checked.wait(20000));

    EXPECT_EQ(showings_, 2);
    ASSERT_EQ(save_.asked.size(), 1u);
    // The proposed file name carries the same eight digits as the settings file, 02010401.
    EXPECT_EQ(save_.asked[0].first.toStdString(), "QuillbyLibrarySetup_02010401.exe");
    EXPECT_EQ(save_.asked[0].second.toStdString(), "*.exe");
    EXPECT_EQ(ReadWholeFile(chosen.toStdString()), whole);
    EXPECT_EQ(messages_.shown, (Lines {kInstallQuestion}));
    // Install opens the saved file as a local-file URL.
    EXPECT_EQ(urls_.opened, (std::vector<QUrl> {QUrl::fromLocalFile(chosen)}));
    EXPECT_FALSE(window_.isVisible());  // the main window closes for the installer
}

TEST_F(UpdateAreaTest, ClosingWithTheTitleBarWhileDownloadingCancelsAndKeepsTheChosenFile)
{
    // The installer stalls for 30 s after 100000 bytes, long enough for the download to be seen in
    // the Downloading state.
    store_.AddFault(
        {{"path", store_.InstallerPath()}, {"kind", "stall"}, {"after_bytes", 100000}, {"stall_ms", 30000}});
    const std::string chosen = Folder() + "Saved.exe";
    // The chosen file already holds the user's own content, to show that cancelling does not touch
    // it.
    ASSERT_TRUE(WriteFileAtomically(chosen, "the user's own file"));
    save_.answer = QString::fromStdString(chosen);
    QSignalSpy progress(area_.get(), &UpdateArea::ProgressShown);
    OnEachShowing([this](int showing) {
        if (showing == 1) {
            Click();
            return;
        }
        // The second showing: close it once the download runs.
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(area_.get(), &UpdateArea::ProgressShown, area_.get(), [this, once](int state) {
            // Closes only when the download runs and the button shows its cancel caption. The
            // shared connection lets the handler disconnect itself, so the close is queued once.
            if (state != DownloadReport::Downloading || Caption() != "ยกเลิก")
                return;
            QObject::disconnect(*once);
            CloseByTitleBar();
        });
    });
    area_->Update1Click();
    // Waits, 20 s per signal, until the last reported state is Cancelled.
    while (progress.isEmpty() || progress.constLast().at(0).toInt() != DownloadReport::Cancelled)
        ASSERT_TRUE(progress.wait(20000));

    EXPECT_EQ(Inform(), UpdateDialogModel::kTextCancelled);
    EXPECT_EQ(ReadWholeFile(chosen), "the user's own file");
    // Besides the settings and the log, only the untouched chosen file is left: the cancelled
    // download leaves no other file.
    EXPECT_EQ(test::FolderNames(folder_), (Lines {"PrgCfg.crx", "Saved.exe", "log.txt"}));
    EXPECT_TRUE(urls_.opened.empty());
}

TEST_F(UpdateAreaTest, TheProgramsCloseBreaksTheDownloadOff)
{
    store_.AddFault(
        {{"path", store_.InstallerPath()}, {"kind", "stall"}, {"after_bytes", 100000}, {"stall_ms", 30000}});
    const std::string chosen = Folder() + "Saved.exe";
    save_.answer = QString::fromStdString(chosen);
    OnEachShowing([this](int showing) {
        if (showing == 1) {
            Click();
            return;
        }
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = QObject::connect(area_.get(), &UpdateArea::ProgressShown, area_.get(), [this, once](int state) {
            // BreakOffAll stands for the program's close; the download must still count as
            // unfinished work when it happens.
            if (state == DownloadReport::Downloading) {
                EXPECT_FALSE(work_.AllFinished());
                work_.BreakOffAll();
            } else if (state == DownloadReport::Cancelled) {
                QObject::disconnect(*once);
                CloseByTitleBar();
            }
        });
    });
    area_->Update1Click();

    EXPECT_EQ(area_->Model().Current().panel1, UpdateDialogModel::kPanelCancelled);
    ASSERT_TRUE(QTest::qWaitFor([this] { return work_.AllFinished(); }, 20000));
    // After all background work ends, Saved.exe is gone: a broken-off download leaves no file
    // behind.
    EXPECT_EQ(test::FolderNames(folder_), (Lines {"PrgCfg.crx", "log.txt"}));
}

TEST_F(UpdateAreaTest, CancellingTheSaveDialogShowsTheDialogOnceMoreWithANewCheck)
{
    // The save fake has no answer, so each click on the download caption ends as a cancelled save.
    OnEachShowing([this](int) {
        EXPECT_EQ(Caption(), "ดาวน์โหลด");
        Click();
    });
    store_.ClearRequests();
    area_->Update1Click();
    EXPECT_EQ(showings_, 2);
    EXPECT_EQ(save_.asked.size(), 2u);
    // 2 showings × (connection test + check) = 4.
    EXPECT_EQ(DescriptorRequests(), 4);  // each showing: the connection test and the check
    EXPECT_EQ(test::FolderNames(folder_), (Lines {"PrgCfg.crx"}));  // nothing downloaded, no log
    EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(UpdateAreaTest, WithoutAConnectionTheDialogSaysSoInRed)
{
    // Connectivity is off for the dialog only; online_ stays true.
    connectivity_.connected = false;
    OnEachShowing([this](int) {
        EXPECT_EQ(Inform(), UpdateDialogModel::kTextNoConnection);
        EXPECT_TRUE(InformStyle().contains("red"));
        EXPECT_EQ(dialog_->findChild<QLabel*>("StatusBar1Panel0")->text().toStdString(), "Not connected");
        Click();
    });
    area_->Update1Click();
    EXPECT_EQ(showings_, 1);
}

// Every status text shows whole in its panel, measured in the panel's own font.
TEST(UpdateDialogStatus, EveryPanelTextShowsWhole)
{
    // The dialog is shown so that its labels have real geometry and fonts when measured.
    TfrmAutoUpdt dialog;
    dialog.show();
    const struct {
        const char* panel;
        std::vector<const char*> texts;
    } panels[] = {
        {"StatusBar1Panel0", {UpdateDialogModel::kPanelConnected, UpdateDialogModel::kPanelNotConnected}},
        {"StatusBar1Panel1",
         {UpdateDialogModel::kPanelCompleted, UpdateDialogModel::kPanelCancelled, UpdateDialogModel::kPanelFileError}},
    };
    for (const auto& panel : panels) {
        for (const char* text : panel.texts) {
            SCOPED_TRACE(text);
            UpdateDialogModel::View view;
            (panel.panel == std::string("StatusBar1Panel0") ? view.panel0 : view.panel1) = text;
            // Render sets the texts; processEvents lets the layout settle before the widths are
            // read.
            dialog.Render(view);
            QCoreApplication::processEvents();
            const auto* label = dialog.findChild<QLabel*>(QString::fromLatin1(panel.panel));
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), QString::fromUtf8(text));
            // The label's content width must be at least the text's advance in the label's own
            // font, so no status text is cut off.
            EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()));
        }
    }
}

}  // namespace
}  // namespace quillby
