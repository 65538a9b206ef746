#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

#include "app/startup/StartupSequence.h"
#include "app/widgets/BusyCursor.h"

class QLabel;

namespace quillby {

class TWaiting;
class TFormLogin;
class TFormMain;
class ILanguage;

// The splash form: the program's first window; its two timers run the start-up sequence
// and end the program. Closing it is the only way the program ends.
class TSplashForm : public QWidget, public IStartupView {
    Q_OBJECT
public:
    explicit TSplashForm(ILanguage& language, QWidget* parent = nullptr);
    ~TSplashForm() override;

    // The program joins the splash to the other forms after it has made them all.
    void Attach(StartupSequence::Services services, TGlobal& global, TWaiting* waiting, TFormLogin* login,
                TFormMain* main, IStartupSteps& steps);

    // Language choice at start: "selectedLanguage", written as "0" when missing.
    static void SettingLanguage(ISettingsStore& settings, ILanguage& language);

    void TimerStartTimer();
    void TimerCloseTimer();

    StartupSequence* Sequence() const { return sequence_.get(); }

signals:
    // The splash form closed: the program is to end.
    void ProgramEnding();
    // The progress caption changed (for the test hook's trace).
    void ProgressChanged(const QString& caption);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // IStartupView
    void SetTimerStart(bool enabled) override;
    void SetTimerClose(bool enabled) override;
    void MinimiseMain() override;
    bool SplashShowing() override;
    void HideSplash() override;
    void CloseSplash() override;
    void CloseMain() override;
    bool MainShowing() override;
    void ShowLoginModal() override;
    void ShowMainMinimisedDisabled() override;
    void EnableMain() override;
    void LayOutMain() override;
    void ClearWaitingShowOnSync() override;
    void SetBusyCursor(bool busy) override;
    void ShowWaiting() override;
    void HideWaiting() override;
    void SetProgress(const std::string& caption, bool synchronising) override;
    void SetFacebookConnectVisible(bool visible) override;
    void ShowFirstRunTip() override;

private:
    void SwitchTimer(QTimer& timer, bool enabled);
    void MainWindowClosed();

    QTimer timerStart_;
    // The quit and re-login watch: armed, it acts when the main window has closed.
    bool closeWatchArmed_ = false;
    QLabel* labelProcess_;
    QLabel* label5_;
    TWaiting* waiting_ = nullptr;
    TFormLogin* login_ = nullptr;
    TFormMain* main_ = nullptr;
    std::unique_ptr<StartupSequence> sequence_;
    BusyCursor busyCursor_;
    bool ended_ = false;
};

}  // namespace quillby
