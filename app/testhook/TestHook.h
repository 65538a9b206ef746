#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <string>

namespace quillby {

class LineSocketServer;

// A control socket for the end-to-end tests, opened only when QUILLBY_TEST_HOOK names a socket
// path: an absolute one where nothing exists yet (no file is ever replaced by it). One command a
// line, one answer a line: find, text, type, click, key, enabled, visible, where (a control's place
// on the screen), reachable (1, or why a user could not click the control now), close, grab,
// pixels, choose, msgbox, msgbox-ok, menu (triggers an item), checked and caption (of an item),
// trace, state. Click and menu act only where a user could: on a control that shows, is enabled
// and is not covered. Normal runs never create it.
class TestHook : public QObject {
    Q_OBJECT
public:
    static TestHook* CreateIfRequested(QObject* parent);
    // Why a socket path is refused; empty when it may be used.
    static QString RefusalFor(const QString& path);

    void Trace(const QString& line);
    // Where "state" reads the start-up sequence's state name from.
    void SetStateSource(std::function<std::string()> source) { stateSource_ = std::move(source); }

private:
    TestHook(const QString& path, QObject* parent);
    QString Handle(const QString& line);

    LineSocketServer* server_ = nullptr;
    QStringList trace_;
    std::function<std::string()> stateSource_;
};

}  // namespace quillby
