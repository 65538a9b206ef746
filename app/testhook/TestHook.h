#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace quillby {

// A control socket for the end-to-end tests, opened only when QUILLBY_TEST_HOOK names a socket
// path. One command a line, one answer a line: find, text, type, click, key, enabled, visible,
// close, grab, msgbox, msgbox-ok, menu (triggers an item), checked and caption (of an item),
// trace, state. Normal runs never create it.
class TestHook : public QObject {
    Q_OBJECT
public:
    static TestHook* CreateIfRequested(QObject* parent);

    void Trace(const QString& line);
    // Where "state" reads the start-up sequence's state name from.
    void SetStateSource(std::function<std::string()> source) { stateSource_ = std::move(source); }

private:
    TestHook(const QString& path, QObject* parent);
    void OnConnection();
    void OnReadable(QLocalSocket* socket);
    QString Handle(const QString& line);

    QLocalServer* server_;
    QStringList trace_;
    std::function<std::string()> stateSource_;
};

}  // namespace quillby
