/*
 * Keeps the dialog's View and turns check answers, download reports and clicks into changes to it.
 * The caption is both what the button shows and the state that ClickButton branches on, so every
 * Show method that changes the caption also changes what the next click does. BeginRound resets
 * the flags for a round, and BeginShow clears the view for each showing.
 */
#include "app/update/UpdateDialogModel.h"

#include <charconv>

namespace quillby {

std::string DownloadSpeedText(double speedKBs, const std::string& timeRemaining)
{
    char number[64];
    // to_chars does not depend on the locale; with two fixed decimals, 1.5 becomes "1.50".
    const auto end = std::to_chars(number, number + sizeof number, speedKBs, std::chars_format::fixed, 2);
    std::string time = timeRemaining;
    // The search resumes after the inserted ":0", so "0:12: 3" becomes "0:12:03" and two-digit
    // fields stay as they are.
    for (auto at = time.find(": "); at != std::string::npos; at = time.find(": ", at + 2))
        time.replace(at, 2, ":0");
    return "Download speed " + std::string(number, end.ptr) + " KB/s " + time;
}

void UpdateDialogModel::BeginRound()
{
    downloadRequested_ = false;
    installRequested_ = false;
    view_.caption = kCaptionDesign;
}

void UpdateDialogModel::BeginShow()
{
    view_.barValue = 0;
    // The auto-start box is ticked again at every showing; panel 0 is left as it was until
    // ShowCheck.
    view_.autoStartTicked = true;
    view_.panel1.clear();
    view_.inform.clear();
    view_.colour = Colour::Default;
}

void UpdateDialogModel::ShowCheck(const UpdateCheckResult& result)
{
    // A connection with no update found leaves the caption unchanged, so the click closes the
    // dialog.
    view_.panel0 = result.connected ? kPanelConnected : kPanelNotConnected;
    if (!result.connected) {
        view_.inform = kTextNoConnection;
        view_.colour = Colour::Red;
    } else if (result.available) {
        view_.inform = kTextFound;
        view_.colour = Colour::Blue;
        view_.caption = kCaptionDownload;
    } else {
        view_.inform = kTextLatest;
        view_.colour = Colour::Default;
    }
}

void UpdateDialogModel::ShowProgress(const DownloadReport& report)
{
    switch (report.state) {
    case DownloadReport::Downloading:
        view_.inform = kTextDownloading;
        view_.caption = kCaptionCancel;
        view_.panel1 = DownloadSpeedText(report.speed, report.timeRemaining);
        // Without a size the bar stands still at 0 of 1 (an empty range would animate).
        view_.barValue = report.total > 0 ? report.received : 0;
        view_.barMaximum = report.total > 0 ? report.total : 1;
        break;
    case DownloadReport::Completed:
        view_.inform = kTextCompleted;
        view_.caption = kCaptionInstall;
        view_.panel1 = kPanelCompleted;
        break;
    case DownloadReport::Cancelled:
        view_.inform = kTextCancelled;
        view_.panel1 = kPanelCancelled;
        break;
    case DownloadReport::Failed:
        // A failure clears the message line; UpdateArea shows the error in a box instead.
        view_.inform.clear();
        view_.caption = kCaptionClose;
        view_.panel1 = kPanelFileError;
        break;
    default:
        // Any other state leaves the view untouched, the colour included.
        return;
    }
    view_.colour = Colour::Default;
}

void UpdateDialogModel::ShowDownloadRefused()
{
    view_.panel1 = kPanelFileError;
}

UpdateDialogModel::Click UpdateDialogModel::ClickButton()
{
    // Both flags are cleared on every click, so only the last click counts.
    downloadRequested_ = false;
    installRequested_ = false;
    if (view_.caption == kCaptionDownload) {
        downloadRequested_ = true;
        return Click::ChooseFileAndDownload;
    }
    if (view_.caption == kCaptionCancel) {
        // Changing the caption here makes CloseCancelsDownload false for the close this click
        // causes; the caller cancels the download itself.
        view_.caption = kCaptionClose;
        return Click::CancelDownload;
    }
    if (view_.caption == kCaptionInstall) {
        installRequested_ = true;
        return Click::Install;
    }
    // The design caption and the close caption both end here.
    return Click::Close;
}

}  // namespace quillby
