/*
 * Implements the start-up sequence's view by acting on the main window, the login form and the
 * please-wait form. Attach builds the sequence and starts a 10 ms single-shot timer, so the
 * sequence runs only once the event loop turns. The close watch is a flag, not a timer: the main
 * window's Closed signal, queued, reaches TimerCloseTimer only while the flag is armed. The ended_
 * latch makes ProgramEnding go out once and freezes both the timer and the watch from then on.
 */
#include "app/startup/SplashForm.h"

#include <QCloseEvent>
#include <QLabel>

#include "app/login/FormLogin.h"
#include "app/mainwindow/FormMain.h"
#include "app/widgets/FormParts.h"
#include "app/widgets/Text.h"
#include "app/widgets/Waiting.h"
#include "core/util/Version.h"

namespace quillby {

// The language argument is not used.
TSplashForm::TSplashForm(ILanguage& /*language*/, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("SplashForm"));
    setWindowTitle(QStringLiteral("Quillby E-Library"));
    setFixedSize(592, 400);
    setCursor(Qt::WaitCursor);
    // The picture fills the fixed 592 by 400 window.
    MakePicture(this, "Image1", "sys-007.pak", QRect(0, 0, 592, 400));
    labelProcess_ = MakeFormLabel(this, "LabelProcess", QRect(40, 300, 400, 24), 15, QStringLiteral("Starting..."));
    MakeFormLabel(this, "LabelWait", QRect(40, 326, 400, 22), 13, QStringLiteral("Please wait..."));
    label5_ = MakeFormLabel(this, "Label5", QRect(300, 366, 272, 20), 12, QString(), Qt::AlignRight | Qt::AlignVCenter);

    timerStart_.setObjectName(QStringLiteral("TimerStart"));
    timerStart_.setInterval(10);
    timerStart_.setSingleShot(true);
    connect(&timerStart_, &QTimer::timeout, this, &TSplashForm::TimerStartTimer);
}

TSplashForm::~TSplashForm() = default;

void TSplashForm::Attach(StartupSequence::Services services, TGlobal& global, TWaiting* waiting, TFormLogin* login,
                         TFormMain* main, IStartupSteps& steps)
{
    waiting_ = waiting;
    login_ = login;
    main_ = main;
    // The sequence keeps references to global, steps and this view, so global and steps must
    // outlive the splash that owns it.
    sequence_ = std::make_unique<StartupSequence>(services, global, *this, steps);
    // The quit flag and a pending logout are decided when the main window closes: the watch
    // acts on that close (once the close handler has returned) instead of polling the flag.
    connect(main_, &TFormMain::Closed, this, &TSplashForm::MainWindowClosed, Qt::QueuedConnection);
    timerStart_.start();
}

void TSplashForm::SettingLanguage(ISettingsStore& settings, ILanguage& language)
{
    const std::string stored = settings.Get("selectedLanguage");
    if (!stored.empty()) {
        int index = 0;
        try {
            // A stored value that does not parse falls back to index 0 and is left as stored.
            // Example: "abc" or a number too large for int gives 0, while "12x" gives 12.
            index = std::stoi(stored);
        } catch (...) {
            index = 0;
        }
        language.SetIndex(index);
    } else {
        language.SetIndex(0);
        settings.Set("selectedLanguage", "0");
    }
}

void TSplashForm::showEvent(QShowEvent* event)
{
    CentreOnScreen(this);
    label5_->setText(QStringLiteral("Version : ") + Q(GetFileVersion()));
    QWidget::showEvent(event);
}

void TSplashForm::closeEvent(QCloseEvent* event)
{
    // Every close is accepted. Only the first stops the start timer, disarms the watch and signals
    // the end.
    event->accept();
    if (!ended_) {
        ended_ = true;
        timerStart_.stop();
        closeWatchArmed_ = false;
        emit ProgramEnding();
    }
}

void TSplashForm::TimerStartTimer()
{
    if (sequence_)
        sequence_->TimerStartTimer();
}

void TSplashForm::TimerCloseTimer()
{
    if (sequence_)
        sequence_->TimerCloseTimer();
}

void TSplashForm::SetTimerStart(bool enabled)
{
    SwitchTimer(timerStart_, enabled);
}

void TSplashForm::SetTimerClose(bool enabled)
{
    // Once the program has ended, the watch cannot be armed again.
    closeWatchArmed_ = enabled && !ended_;
}

void TSplashForm::MainWindowClosed()
{
    // The queued connection makes this run only after the main window's close handler has returned
    // and set the quit flag or the logout.
    if (closeWatchArmed_)
        TimerCloseTimer();
}

// Once the program is ending no timer starts or stops again.
void TSplashForm::SwitchTimer(QTimer& timer, bool enabled)
{
    if (ended_)
        return;
    if (enabled)
        timer.start();
    else
        timer.stop();
}

void TSplashForm::MinimiseMain()
{
    // The minimised flag is added to the window's other state flags rather than replacing them.
    main_->setWindowState(main_->windowState() | Qt::WindowMinimized);
}

bool TSplashForm::SplashShowing()
{
    return isVisible();
}

void TSplashForm::HideSplash()
{
    hide();
}

void TSplashForm::CloseSplash()
{
    close();
    // Whether or not close() went through closeEvent, this check makes ProgramEnding go out only
    // once.
    if (!ended_) {
        ended_ = true;
        emit ProgramEnding();
    }
}

void TSplashForm::CloseMain()
{
    main_->CloseByProgram();
}

bool TSplashForm::MainShowing()
{
    return main_->isVisible();
}

void TSplashForm::ShowLoginModal()
{
    // The login starts with the normal cursor, whatever a run before it left.
    SetBusyCursor(false);
    // This blocks until the dialog closes; the sequence reads the stored token right afterwards.
    login_->ShowModal();
}

void TSplashForm::ShowMainMinimisedDisabled()
{
    main_->ShowMinimisedDisabled();
    // Where no window manager hides a minimised window, the main window would cover the splash
    // and its progress for the whole synchronisation.
    if (isVisible())
        raise();
    if (waiting_->isVisible())
        waiting_->raise();
}

void TSplashForm::EnableMain()
{
    main_->setEnabled(true);
}

void TSplashForm::LayOutMain()
{
    main_->FormResize();
}

void TSplashForm::ClearWaitingShowOnSync()
{
    waiting_->ShowOnSync = false;
}

void TSplashForm::SetBusyCursor(bool busy)
{
    busyCursor_.Set(busy);
}

void TSplashForm::ShowWaiting()
{
    waiting_->show();
}

void TSplashForm::HideWaiting()
{
    waiting_->hide();
}

void TSplashForm::SetProgress(const std::string& caption, bool synchronising)
{
    const QString text = Q(caption);
    labelProcess_->setText(text);
    // The please-wait form shows its sync line while synchronising and its init line otherwise.
    waiting_->ShowSyncLine(synchronising);
    // Emitted after the label changes, so a listener sees the caption that is already shown.
    emit ProgressChanged(text);
}

void TSplashForm::SetFacebookConnectVisible(bool visible)
{
    main_->SetFacebookConnectVisible(visible);
}

void TSplashForm::ShowFirstRunTip()
{
    main_->ShowFirstRunTip();
}

}  // namespace quillby
