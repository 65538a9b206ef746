#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace quillby {

class StartupSequence;

// A control socket for the end-to-end tests, opened only when QUILLBY_TEST_HOOK names a socket
// path. One command a line, one answer a line: find, text, type, click, key, enabled, visible,
// close, grab, msgbox, msgbox-ok, menu, trace, state. Normal runs never create it.
class TestHook : public QObject {
    Q_OBJECT
public:
    static TestHook* CreateIfRequested(QObject* parent);

    void Trace(const QString& line);
    void SetSequence(StartupSequence* sequence) { sequence_ = sequence; }

private:
    TestHook(const QString& path, QObject* parent);
    void OnConnection();
    void OnReadable(QLocalSocket* socket);
    QString Handle(const QString& line);

    QLocalServer* server_;
    QStringList trace_;
    StartupSequence* sequence_ = nullptr;
};

}  // namespace quillby
