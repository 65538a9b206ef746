#pragma once

#include "app/update/UpdateCheck.h"
#include "app/update/UpdateDownloader.h"

#include <cstdint>
#include <string>

namespace quillby {

// The update dialog without widgets: what its controls show, and what a click on its one button
// means. The button's caption is the dialog's state.
class UpdateDialogModel {
public:
    // Captions (the state), texts and colours exactly as the dialog shows them.
    static constexpr const char* kCaptionDesign = "Close";
    static constexpr const char* kCaptionClose = "ปิด";
    static constexpr const char* kCaptionDownload = "ดาวน์โหลด";
    static constexpr const char* kCaptionCancel = "ยกเลิก";
    static constexpr const char* kCaptionInstall = "ติดตั้ง";

    static constexpr const char* kTextFound = "พบไฟล์อัปเดต กุรณากดปุ่ม ดาวน์โหลด เพื่อบันทึกไฟล์";
    static constexpr const char* kTextLatest = "Quillby E-Library ที่ท่านใช้อยู่ เป็นเวอร์ชันล่าสุด";
    static constexpr const char* kTextNoConnection = "ไม่สามารถเชือมต่ออินเทอร์เน็ตได้";
    static constexpr const char* kTextDownloading = "กำลังดาวน์โหลดไฟล์";
    static constexpr const char* kTextCompleted = "ดาวน์โหลดไฟลเสร็จสมบูรณ์แล้ว กรุณาปิดหน้าต่างนี้";
    static constexpr const char* kTextCancelled = "ยกเลิกการดาวน์โหลดไฟล์";

    static constexpr const char* kPanelConnected = "Connected";
    static constexpr const char* kPanelNotConnected = "Not connected";
    static constexpr const char* kPanelCompleted = "Download completed";
    static constexpr const char* kPanelCancelled = "Download canceled";
    static constexpr const char* kPanelFileError = "File Error!";
    static constexpr const char* kMessageFileError = "Error in file download.";

    enum class Colour { Default, Blue, Red };

    struct View {
        std::string caption = kCaptionDesign;
        std::string inform;
        Colour colour = Colour::Default;
        std::string panel0;
        std::string panel1;
        std::uint64_t barValue = 0;
        std::uint64_t barMaximum = 100;
        bool autoStartTicked = true;
    };

    // What the caller does after a click (the dialog closes in every case).
    enum class Click { Close, ChooseFileAndDownload, CancelDownload, Install };

    const View& Current() const { return view_; }
    bool DownloadRequested() const { return downloadRequested_; }
    bool InstallRequested() const { return installRequested_; }

    // A new round of showings (a check at start-up or from the menu): the flags are cleared and
    // the caption goes back to its design.
    void BeginRound();
    // The dialog shows: the bar, the message and panel 1 are emptied (the check then reports).
    void BeginShow();
    // The check's answer for this showing.
    void ShowCheck(const UpdateCheckResult& result);
    // A download's report; the latest one wins over a re-check when the dialog shows again.
    void ShowProgress(const DownloadReport& report);
    // A download was asked for without an update found or a connection.
    void ShowDownloadRefused();

    Click ClickButton();
    // A close while the caption says a download runs cancels that download.
    bool CloseCancelsDownload() const { return view_.caption == kCaptionCancel; }

private:
    View view_;
    bool downloadRequested_ = false;
    bool installRequested_ = false;
};

// Panel 1 while downloading: "Download speed %.2f KB/s %s" with a "." whatever the locale, the time
// text with every ": " turned into ":0" ("Time remaining 0: 5: 3" -> "Time remaining 0:05:03").
std::string DownloadSpeedText(double speedKBs, const std::string& timeRemaining);

}  // namespace quillby
