#pragma once

#include <QObject>

class QMenu;
class QTimer;

namespace quillby {

class IConnectivity;
struct MainWindowState;

// The connectivity watch: every 2 s it asks the probe whether the machine is connected, sets the
// menus that need the store (Account, Help) and the foreground watch on or off, and tells the
// areas. IsOnline and the state before both start false, so the first check reports a change.
class ConnectivityWatch : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QTimer& checkTimer;  // TimerCheckInternet
        QTimer* foreground = nullptr;  // TimerGetForeground
        QMenu* account = nullptr;  // Setting1
        QMenu* help = nullptr;  // Help1
    };

    ConnectivityWatch(IConnectivity& probe, MainWindowState& state, Controls controls, QObject* parent);

    // One tick of TimerCheckInternet; the timer is off while the check runs.
    void TimerCheckInternetTimer();
    void SetOnlineMenus();
    void SetOfflineMenus();

signals:
    // After every check, with its result.
    void checked(bool online);
    // A check found no connection: the running book download's connection is to end.
    void connectionMissing();
    // The result differs from the check before (the cover states are drawn again once).
    void changed(bool online);

private:
    IConnectivity& probe_;
    MainWindowState& state_;
    Controls controls_;
    bool wasOnline_ = false;
};

}  // namespace quillby
