#pragma once

#include "app/update/TfrmAutoUpdt.h"
#include "app/update/UpdateCheck.h"
#include "app/update/UpdateConfig.h"
#include "app/update/UpdateDialogModel.h"
#include "app/update/UpdateDownloader.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <memory>
#include <string>

class QWidget;

namespace quillby {

class BackgroundWork;
class IConnectivity;
class IMessageBoxes;
class ISaveFileDialog;
class IUrlOpener;
class TaskPool;

// The update check and the update dialog's flow: the automatic check at start-up, the check from
// the Help menu, the download between the dialog's two showings, and the hand-over of the saved
// installer to the desktop. Every network request runs on the task pool; the flow waits for the
// check's answer without blocking this thread.
class UpdateArea : public QObject, private IUpdateDialogEvents {
    Q_OBJECT
public:
    struct Services {
        IHttpGetter& getter;
        TaskPool& pool;
        BackgroundWork& work;  // the download and the checks are background work the close waits for
        IMessageBoxes& messages;
        IUrlOpener& urls;
        ISaveFileDialog& saveDialog;
        IConnectivity& connectivity;
        const std::atomic<bool>& isOnline;  // the main window's view of the connection
        QWidget* mainWindow = nullptr;  // owner of the boxes; closed after the installer was handed over
        std::string partnerHttpHost;
        std::string dataFolder;  // ends in '/': PrgCfg.crx, tmp.txt, log.txt
        std::string fileVersion;  // the running program's
        int stallIntervalMs = TqirHTTPMD5Downloader::kStallIntervalMs;
    };

    UpdateArea(Services services, TfrmAutoUpdt& dialog, QObject* parent = nullptr);
    ~UpdateArea() override;

    // TFormMain.CheckForUpdate: the start-up's check (the restore timer is started first, unless
    // it already runs).
    void CheckForUpdate(QTimer* restoreWindowTimer);
    // TFormMain.Update1Click: the dialog at once, with its own check.
    void Update1Click();

    // TfrmAutoUpdt.PrepareCheck: the running version's digits, nothing found yet.
    void PrepareCheck();
    const UpdateDialogModel& Model() const { return model_; }
    // The chosen file of the last download asked for.
    const QString& InstallerPath() const { return installerPath_; }

    static constexpr const char* kInstallQuestion =
        "The application will close for update.\r\nDo you want to update now?";

signals:
    // For tests and the test hook: a showing's check was shown, a download's report was shown.
    void CheckShown();
    void ProgressShown(int state);
    // The start-up's check has answered and whatever it showed has closed (true: an update was
    // offered). Not sent when the close broke the check off.
    void StartupCheckEnded(bool offered);

private:
    struct Shared;

    // IUpdateDialogEvents
    void FormShow() override;
    void BtnDlClick() override;
    void FormClose() override;

    void RunShowings();
    void DLDisconnect();
    void StartDownload();
    void OnProgress(const DownloadReport& report);
    // IsUpdateAvailable on the pool; the dialog shows from its answer's hand-over.
    void CheckInBackground(const std::string& descriptorUrl);
    void Render();

    Services services_;
    QPointer<TfrmAutoUpdt> dialog_;
    UpdateConfig config_;
    UpdateDialogModel model_;
    std::shared_ptr<Shared> shared_;

    std::string currentDigits_;
    UpdateCheckResult found_;  // the last check's answer (UpdateAvailable, UpdateConnected, InstallerUrl)
    QString installerPath_;
    int showing_ = 0;  // counts the showings, so a late check answer is dropped
    bool downloadInRound_ = false;  // a download was started in this round of showings
    DownloadReport latest_;
};

}  // namespace quillby
