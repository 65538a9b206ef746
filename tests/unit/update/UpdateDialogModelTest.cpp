/*
 * Tests the state model behind the update dialog, and the speed text of its first status panel.
 * Walk applies a list of events (a check result, a download report, a button click, or the start
 * of a round or a showing). After each event it compares the caption, information text, colour and
 * panel text the model then presents. The two walks follow a dialog from the check through a
 * download to install, and through cancel, failure and refusal. A last test checks the progress
 * bar values.
 */
#include "app/update/UpdateDialogModel.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <vector>

namespace quillby {
namespace {

using M = UpdateDialogModel;

// The dialog's texts as the user reads them.
constexpr const char* kTextFound = "พบไฟล์อัปเดต กุรณากดปุ่ม ดาวน์โหลด เพื่อบันทึกไฟล์";
constexpr const char* kTextNoConnection = "ไม่สามารถเชือมต่ออินเทอร์เน็ตได้";
constexpr const char* kTextLatest = "Quillby E-Library ที่ท่านใช้อยู่ เป็นเวอร์ชันล่าสุด";
constexpr const char* kTextDownloading = "กำลังดาวน์โหลดไฟล์";
constexpr const char* kTextCompleted = "ดาวน์โหลดไฟลเสร็จสมบูรณ์แล้ว กรุณาปิดหน้าต่างนี้";
constexpr const char* kTextCancelled = "ยกเลิกการดาวน์โหลดไฟล์";

// The speed gets two decimals, and the time text's blank-padded fields become two zero-padded
// digits, so "0: 5: 3" reads 0:05:03. 99.999 rounds up to 100.00, and an empty time leaves only
// the trailing space.
TEST(UpdateDialogPanel, SpeedAndTimeRemainingAsPanelOneShowsThem)
{
    const struct {
        double speed;
        const char* time;
        const char* panel;
    } cases[] = {
        {12.5, "Time remaining 0: 5: 3", "Download speed 12.50 KB/s Time remaining 0:05:03"},
        {1024, "Time remaining 1:10:10", "Download speed 1024.00 KB/s Time remaining 1:10:10"},
        {0.004, "Time remaining 12:34: 0", "Download speed 0.00 KB/s Time remaining 12:34:00"},
        {3.14159, "", "Download speed 3.14 KB/s "},
        {99.999, "Time remaining 0: 0: 0", "Download speed 100.00 KB/s Time remaining 0:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadSpeedText(c.speed, c.time), c.panel) << c.time;
}

TEST(UpdateDialogPanel, TheDecimalPointStaysAPointInAnyLocale)
{
    // The current numeric locale is saved so it can be restored whatever happens below.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    bool switched = false;
    // Takes the first locale in the list that is installed; the first three use a comma as the
    // decimal separator.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            switched = true;
            break;
        }
    // The text is built while the switched locale is active. The locale is restored before any
    // assertion or skip, so no later test runs under it.
    const std::string text = DownloadSpeedText(2.5, "");
    std::setlocale(LC_NUMERIC, before.c_str());
    if (!switched)
        GTEST_SKIP() << "no other locale installed";
    EXPECT_EQ(text, "Download speed 2.50 KB/s ");
}

// One row per event: what the dialog shows afterwards. Blue goes only with the found text, red
// only with the no-connection text.
struct Step {
    // Label for failure messages; the remaining fields are the view expected once the event has
    // run.
    const char* what;
    std::function<void(M&)> event;
    const char* caption;
    const char* inform;
    M::Colour colour;
    const char* panel1;
};

// State codes follow the walks below: 1 goes with downloading, 2 with completion, 3 with
// cancellation and 4 with a file error.
DownloadReport Report(int state, std::uint64_t received = 0, std::uint64_t total = 0, double speed = 0,
                      const char* time = "")
{
    DownloadReport r;
    r.state = state;
    r.received = received;
    r.total = total;
    r.speed = speed;
    r.timeRemaining = time;
    return r;
}

void Walk(M& model, const std::vector<Step>& steps)
{
    for (const auto& step : steps) {
        step.event(model);
        const auto& v = model.Current();
        EXPECT_EQ(v.caption, step.caption) << step.what;
        EXPECT_EQ(v.inform, step.inform) << step.what;
        EXPECT_EQ(v.colour, step.colour) << step.what;
        EXPECT_EQ(v.panel1, step.panel1) << step.what;
        // The two colour rules are checked after every step, not only where a row names them.
        EXPECT_EQ(v.colour == M::Colour::Blue, v.inform == kTextFound) << step.what;
        EXPECT_EQ(v.colour == M::Colour::Red, v.inform == kTextNoConnection) << step.what;
    }
}

TEST(UpdateDialogModel, FromTheCheckThroughTheDownloadToTheInstall)
{
    M model;
    const UpdateCheckResult offline {false, false, ""};
    const UpdateCheckResult latest {true, false, "http://p/Setup_01020304.exe"};
    const UpdateCheckResult found {true, true, "http://p/Setup_01020305.exe"};
    // BeginRound resets the caption to Close. BeginShow clears the text and colour but keeps the
    // caption. A click returns the action to take without changing the view.
    Walk(model,
         {
             {"round", [](M& m) { m.BeginRound(); }, "Close", "", M::Colour::Default, ""},
             {"offline", [&](M& m) { m.ShowCheck(offline); }, "Close", kTextNoConnection, M::Colour::Red, ""},
             {"show again", [](M& m) { m.BeginShow(); }, "Close", "", M::Colour::Default, ""},
             {"latest", [&](M& m) { m.ShowCheck(latest); }, "Close", kTextLatest, M::Colour::Default, ""},
             {"show again", [](M& m) { m.BeginShow(); }, "Close", "", M::Colour::Default, ""},
             {"found", [&](M& m) { m.ShowCheck(found); }, "ดาวน์โหลด", kTextFound, M::Colour::Blue, ""},
             {"click download", [](M& m) { EXPECT_EQ(m.ClickButton(), M::Click::ChooseFileAndDownload); }, "ดาวน์โหลด",
              kTextFound, M::Colour::Blue, ""},
             {"second showing", [](M& m) { m.BeginShow(); }, "ดาวน์โหลด", "", M::Colour::Default, ""},
             {"downloading", [](M& m) { m.ShowProgress(Report(1, 1000, 4000, 2.5, "Time remaining 0: 0: 1")); },
              "ยกเลิก", kTextDownloading, M::Colour::Default, "Download speed 2.50 KB/s Time remaining 0:00:01"},
             {"completed", [](M& m) { m.ShowProgress(Report(2, 4000, 4000)); }, "ติดตั้ง", kTextCompleted,
              M::Colour::Default, "Download completed"},
             {"click install", [](M& m) { EXPECT_EQ(m.ClickButton(), M::Click::Install); }, "ติดตั้ง", kTextCompleted,
              M::Colour::Default, "Download completed"},
         });
    // The install click sets the install request, and no download request is left afterwards.
    EXPECT_TRUE(model.InstallRequested());
    EXPECT_FALSE(model.DownloadRequested());
}

TEST(UpdateDialogModel, CancelFailureAndRefusal)
{
    M model;
    // Clicking cancel changes the caption to the close caption at once, but the downloading text
    // stays until the state 3 report arrives. A failure clears the text, and a refusal keeps the
    // failure panel. A new round restores the Close caption but leaves the panel as it was, and a
    // click under that caption closes.
    Walk(model,
         {
             {"downloading", [](M& m) { m.ShowProgress(Report(1, 10, 20, 1)); }, "ยกเลิก", kTextDownloading,
              M::Colour::Default, "Download speed 1.00 KB/s "},
             {"click cancel", [](M& m) { EXPECT_EQ(m.ClickButton(), M::Click::CancelDownload); }, "ปิด",
              kTextDownloading, M::Colour::Default, "Download speed 1.00 KB/s "},
             {"cancelled", [](M& m) { m.ShowProgress(Report(3)); }, "ปิด", kTextCancelled, M::Colour::Default,
              "Download canceled"},
             {"click close", [](M& m) { EXPECT_EQ(m.ClickButton(), M::Click::Close); }, "ปิด", kTextCancelled,
              M::Colour::Default, "Download canceled"},
             {"downloading again", [](M& m) { m.ShowProgress(Report(1, 10, 20, 1)); }, "ยกเลิก", kTextDownloading,
              M::Colour::Default, "Download speed 1.00 KB/s "},
             {"failed", [](M& m) { m.ShowProgress(Report(4)); }, "ปิด", "", M::Colour::Default, "File Error!"},
             {"refused", [](M& m) { m.ShowDownloadRefused(); }, "ปิด", "", M::Colour::Default, "File Error!"},
             {"new round", [](M& m) { m.BeginRound(); }, "Close", "", M::Colour::Default, "File Error!"},
             {"click design caption", [](M& m) { EXPECT_EQ(m.ClickButton(), M::Click::Close); }, "Close", "",
              M::Colour::Default, "File Error!"},
         });
}

// With a known total, the bar follows the received and total sizes; a total of 0 sets value 0 and
// maximum 1, so the bar stands still. CloseCancelsDownload is true after a state 1 report and
// false after state 2.
TEST(UpdateDialogModel, TheBarFollowsTheSizeAndStandsStillWithoutOne)
{
    M model;
    model.ShowProgress(Report(1, 1500, 3000, 1));
    EXPECT_EQ(model.Current().barValue, 1500u);
    EXPECT_EQ(model.Current().barMaximum, 3000u);
    model.ShowProgress(Report(1, 1500, 0, 1));
    EXPECT_EQ(model.Current().barValue, 0u);
    EXPECT_EQ(model.Current().barMaximum, 1u);
    EXPECT_TRUE(model.CloseCancelsDownload());
    model.ShowProgress(Report(2, 1500, 0));
    EXPECT_FALSE(model.CloseCancelsDownload());
}

}  // namespace
}  // namespace quillby
