/*
 * Polls the connectivity probe on each check-timer tick. It turns the store menus and the
 * foreground timer on or off, records IsOnline, and signals the result and any change.
 */
#include "app/mainwindow/ConnectivityWatch.h"

#include <QMenu>
#include <QTimer>

#include "app/seams/Connectivity.h"
#include "app/state/MainWindowState.h"

namespace quillby {

ConnectivityWatch::ConnectivityWatch(IConnectivity& probe, MainWindowState& state, Controls controls, QObject* parent)
    : QObject(parent), probe_(probe), state_(state), controls_(controls)
{
    connect(&controls_.checkTimer, &QTimer::timeout, this, &ConnectivityWatch::TimerCheckInternetTimer);
}

void ConnectivityWatch::TimerCheckInternetTimer()
{
    // Off while the check and what it starts run, so a slow probe never stacks ticks.
    controls_.checkTimer.stop();
    const bool online = probe_.IsConnected();
    if (online) {
        SetOnlineMenus();
    } else {
        SetOfflineMenus();
        emit connectionMissing();
    }
    state_.IsOnline = online;
    emit checked(online);
    // Fires only on a difference. Because wasOnline_ starts false, a first online check emits
    // changed(true), and a first offline check does not emit it.
    if (online != wasOnline_)
        emit changed(online);
    wasOnline_ = online;
    // Restarted only here, so the next interval counts from the end of this check.
    controls_.checkTimer.start();
}

void ConnectivityWatch::SetOnlineMenus()
{
    if (controls_.foreground)
        controls_.foreground->start();
    // Either menu may be null, and a null menu is skipped.
    for (QMenu* menu : {controls_.account, controls_.help})
        if (menu)
            menu->menuAction()->setEnabled(true);
}

void ConnectivityWatch::SetOfflineMenus()
{
    // Time spent offline is not time away from the window.
    if (controls_.foreground)
        controls_.foreground->stop();
    state_.Foreground.Reset();
    for (QMenu* menu : {controls_.account, controls_.help})
        if (menu)
            menu->menuAction()->setEnabled(false);
}

}  // namespace quillby
