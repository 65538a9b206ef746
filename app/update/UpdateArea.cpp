/*
 * Runs the update dialog in rounds of showings. A round starts from the start-up check's answer or
 * from the menu: the dialog shows modally once, shows a second time when a download was asked for,
 * and afterwards a completed installer can be handed to the desktop. Checks and the download run
 * on the task pool, and their answers come back to this object through HandOver, where they update
 * UpdateDialogModel and Render pushes its view to the dialog. The Shared block lets the close and
 * the destructor cancel every running task and the downloader, and see when all of them have
 * ended. showing_ and downloadInRound_ decide whether a late check answer may still change the
 * dialog.
 */
#include "app/update/UpdateArea.h"

#include "app/seams/Connectivity.h"
#include "app/seams/MessageBoxes.h"
#include "app/seams/UrlOpener.h"
#include "app/tasks/BackgroundWork.h"
#include "app/tasks/HandOver.h"
#include "app/update/SaveFileDialog.h"
#include "app/update/UpdateVersion.h"
#include "app/widgets/Text.h"
#include "core/tasks/TaskPool.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <mutex>
#include <vector>

namespace quillby {

// What the close and the destructor need to stop: the running checks and the download.
struct UpdateArea::Shared {
    std::mutex mutex;
    std::vector<std::shared_ptr<TaskHandle>> tasks;
    std::shared_ptr<TqirHTTPMD5Downloader> downloader;

    void Add(std::shared_ptr<TaskHandle> handle)
    {
        std::lock_guard lock(mutex);
        // Finished handles are dropped on each Add, so the list only keeps growing while tasks are
        // still running.
        std::erase_if(tasks, [](const auto& task) { return task->Finished(); });
        tasks.push_back(std::move(handle));
    }
    std::vector<std::shared_ptr<TaskHandle>> Tasks()
    {
        std::lock_guard lock(mutex);
        // A copy is returned so the destructor can Wait on each task without holding the mutex
        // that Add and BreakOff take.
        return tasks;
    }
    void BreakOff()
    {
        // Every listed task is cancelled, including finished ones that the next Add has not pruned
        // yet, and so is the current downloader, all under one lock.
        std::lock_guard lock(mutex);
        for (const auto& task : tasks)
            task->Cancel();
        if (downloader)
            downloader->Cancel();
    }
    bool Finished()
    {
        std::lock_guard lock(mutex);
        // all_of over an empty list is true, so with no tasks the area counts as finished; the
        // download counts too, because its Execute runs under a handle added with it.
        return std::all_of(tasks.begin(), tasks.end(), [](const auto& task) { return task->Finished(); });
    }
};

UpdateArea::UpdateArea(Services services, TfrmAutoUpdt& dialog, QObject* parent)
    : QObject(parent), services_(std::move(services)), dialog_(&dialog), config_(services_.dataFolder),
      shared_(std::make_shared<Shared>())
{
    dialog_->SetEvents(this);
    // The registration holds only a weak pointer: once the area is gone, the stop hook does
    // nothing and the done check answers true.
    std::weak_ptr<Shared> shared = shared_;
    services_.work.Register({"update",
                             [shared] {
                                 if (auto alive = shared.lock())
                                     alive->BreakOff();
                             },
                             [shared] {
                                 auto alive = shared.lock();
                                 return !alive || alive->Finished();
                             }});
}

UpdateArea::~UpdateArea()
{
    // dialog_ is a QPointer, so a dialog deleted first reads as null and is skipped.
    if (dialog_)
        dialog_->SetEvents(nullptr);
    // Cancelling first makes the tokens end the running requests early, so the waits below do not
    // last as long as whole requests.
    shared_->BreakOff();
    // The tasks post their answers to this object: they must have ended before it goes.
    for (const auto& task : shared_->Tasks())
        task->Wait();
}

void UpdateArea::PrepareCheck()
{
    found_ = {};
    currentDigits_ = VersionDigits(services_.fileVersion);
}

void UpdateArea::CheckForUpdate(QTimer* restoreWindowTimer)
{
    // The restore timer is started even when no check follows.
    if (restoreWindowTimer && !restoreWindowTimer->isActive())
        restoreWindowTimer->start();
    // currentDigits_ is read here before PrepareCheck, so on the first check it may still be
    // empty, and that is what IsAutoCheckEnabled writes into a missing config file; offline or
    // disabled ends the start-up check at once, with no task.
    if (!services_.isOnline.load() || !config_.IsAutoCheckEnabled(currentDigits_)) {
        emit StartupCheckEnded(false);
        return;
    }
    PrepareCheck();
    const UpdateCheck check(services_.getter, services_.partnerHttpHost, services_.dataFolder);
    // The start-up check uses the descriptor address without a random suffix.
    CheckInBackground(check.DescriptorUrl());
}

void UpdateArea::Update1Click()
{
    RunShowings();
}

void UpdateArea::RunShowings()
{
    // DownloadRequested is set only by a click on the Download caption, and the second exec then
    // shows the dialog again to follow the download.
    model_.BeginRound();
    // A finished download belongs to its round; one still running shows its progress.
    downloadInRound_ = latest_.state == DownloadReport::Downloading;
    // exec blocks in a nested event loop, and HandOver answers from the pool still arrive while it
    // runs.
    dialog_->exec();
    if (model_.DownloadRequested())
        dialog_->exec();
    // Both conditions are needed: the Install click alone does not mean that the saved file is
    // complete.
    if (!model_.InstallRequested() || latest_.state != DownloadReport::Completed)
        return;
    if (!services_.messages.ConfirmYesNo(services_.mainWindow, Q(kInstallQuestion)))
        return;
    // The installer is never run from here: the desktop opens the saved file as it opens any other.
    services_.urls.Open(QUrl::fromLocalFile(installerPath_));
    if (services_.mainWindow)
        services_.mainWindow->close();
}

void UpdateArea::CheckInBackground(const std::string& descriptorUrl)
{
    auto result = std::make_shared<UpdateCheckResult>();
    auto handle = std::make_shared<TaskHandle>();
    shared_->Add(handle);
    services_.pool.Submit(handle,
                          [this, result, descriptorUrl, handle, getter = &services_.getter,
                           host = services_.partnerHttpHost, folder = services_.dataFolder,
                           digits = currentDigits_](const CancelToken& token) {
                              // The token lets BreakOff end this check's requests early.
                              const UpdateCheck check(*getter, host, folder, &token);
                              *result = check.IsUpdateAvailable(descriptorUrl, digits);
                              // The close breaks the check off and waits for it: then nothing
                              // shows. This object outlives the task (its destructor waits).
                              HandOver(this, [this, result, handle] {
                                  // A check that BreakOff cancelled shows nothing and emits no
                                  // StartupCheckEnded.
                                  if (handle->IsCancelled())
                                      return;
                                  // RunShowings blocks until the dialogs close, so
                                  // StartupCheckEnded comes after whatever the check offered.
                                  if (result->available)
                                      RunShowings();
                                  emit StartupCheckEnded(result->available);
                              });
                          });
}

void UpdateArea::Render()
{
    dialog_->Render(model_.Current());
}

void UpdateArea::FormShow()
{
    // Called on each showing of the dialog; it empties the view before deciding between progress
    // and a new check.
    model_.BeginShow();
    if (downloadInRound_) {
        // The download's latest state wins over a new check: a download that completed meanwhile
        // offers the install, never a second download.
        model_.ShowProgress(latest_);
        Render();
        emit CheckShown();
        return;
    }
    PrepareCheck();
    Render();
    // Each showing gets its own number; the answer below compares it with showing_ to find out
    // whether a newer showing has begun.
    const int showing = ++showing_;
    auto result = std::make_shared<UpdateCheckResult>();
    auto handle = std::make_shared<TaskHandle>();
    // Connectivity is asked on this thread before the task is submitted, and the value is copied
    // into the task.
    const bool online = services_.connectivity.IsConnected();
    const std::string suffix = std::to_string(QRandomGenerator::global()->bounded(1000));
    shared_->Add(handle);
    services_.pool.Submit(handle,
                          [this, result, online, suffix, showing, getter = &services_.getter,
                           host = services_.partnerHttpHost, folder = services_.dataFolder,
                           digits = currentDigits_](const CancelToken& token) {
                              const UpdateCheck check(*getter, host, folder, &token);
                              *result = check.Check(online, check.DescriptorUrl(suffix), digits);
                              HandOver(this, [this, result, showing] {
                                  // The answer is dropped when a later showing began or when a
                                  // download started in this round.
                                  if (showing != showing_ || downloadInRound_)
                                      return;
                                  found_ = *result;
                                  model_.ShowCheck(found_);
                                  Render();
                                  emit CheckShown();
                              });
                          });
}

void UpdateArea::BtnDlClick()
{
    switch (model_.ClickButton()) {
    case UpdateDialogModel::Click::ChooseFileAndDownload: {
        const QString url = Q(found_.installerUrl);
        const QString name = url.mid(url.lastIndexOf(QLatin1Char('/')) + 1);
        const QString filter = QStringLiteral("*.") + url.mid(url.lastIndexOf(QLatin1Char('.')) + 1);
        const std::optional<QString> chosen = services_.saveDialog.Choose(dialog_, name, filter);
        // A cancelled save dialog starts nothing, but DownloadRequested is already set, so
        // RunShowings still shows the dialog a second time.
        if (!chosen)
            break;
        installerPath_ = *chosen;
        // A download needs both an update found and a connection; otherwise the file error is
        // shown in a box and in panel 1.
        if (found_.available && found_.connected) {
            StartDownload();
        } else {
            services_.messages.Information(dialog_, Q(UpdateDialogModel::kMessageFileError));
            model_.ShowDownloadRefused();
            Render();
        }
        break;
    }
    case UpdateDialogModel::Click::CancelDownload:
        // ClickButton has already turned the caption to the close caption, so the render shows it
        // before the cancel; the downloader's Cancelled report follows later.
        Render();
        DLDisconnect();
        break;
    case UpdateDialogModel::Click::Install:
    // Install is acted on by RunShowings after exec returns, and Close needs nothing here.
    case UpdateDialogModel::Click::Close:
        break;
    }
}

void UpdateArea::FormClose()
{
    config_.SaveConfig(currentDigits_);
    if (model_.CloseCancelsDownload())
        DLDisconnect();
}

void UpdateArea::DLDisconnect()
{
    // The same lock that StartDownload uses to swap the downloader in, so the cancel reaches the
    // current downloader.
    std::lock_guard lock(shared_->mutex);
    if (shared_->downloader)
        shared_->downloader->Cancel();
}

void UpdateArea::StartDownload()
{
    auto downloader = std::make_shared<TqirHTTPMD5Downloader>(services_.getter, services_.stallIntervalMs);
    downloader->Setup(found_.installerUrl, installerPath_.toStdString(), services_.dataFolder + "log.txt",
                      [this](const DownloadReport& report) { HandOver(this, [this, report] { OnProgress(report); }); });
    auto handle = std::make_shared<TaskHandle>();
    {
        std::lock_guard lock(shared_->mutex);
        // Swapped in under the lock so that BreakOff and DLDisconnect reach the new downloader;
        // the submitted task's own capture keeps the downloader alive until Execute returns.
        shared_->downloader = downloader;
    }
    shared_->Add(handle);
    latest_ = DownloadReport {};
    latest_.state = DownloadReport::Downloading;
    // Marked as Downloading before any report comes, so a showing started now follows the progress
    // instead of checking again.
    downloadInRound_ = true;
    // The task ignores the pool's token; the download is cancelled through the downloader's
    // Cancel.
    services_.pool.Submit(handle, [downloader](const CancelToken&) { downloader->Execute(); });
}

void UpdateArea::OnProgress(const DownloadReport& report)
{
    // latest_ keeps the last report for the next showing and for the install decision in
    // RunShowings.
    latest_ = report;
    model_.ShowProgress(report);
    Render();
    if (report.state == DownloadReport::Failed)
        services_.messages.Information(dialog_, Q(UpdateDialogModel::kMessageFileError));
    emit ProgressShown(report.state);
}

}  // namespace quillby
