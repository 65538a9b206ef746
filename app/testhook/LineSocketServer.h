#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

namespace quillby {

// A local stream socket at a path, open to its owner only, that answers each line it receives
// with one line. Plain POSIX sockets under the event loop's notifiers: the network module, and
// the libraries it brings, would otherwise load with every start of the program for a socket that
// only tests open. The socket file goes with the server.
class LineSocketServer final : public QObject {
public:
    using Answer = std::function<QByteArray(const QByteArray& line)>;

    // Listens at `path` (which must not exist); Listening() says whether that worked.
    LineSocketServer(const QString& path, Answer answer, QObject* parent);
    ~LineSocketServer() override;

    bool Listening() const { return listener_ >= 0; }

private:
    struct Connection {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        QByteArray pending;  // received, not yet a whole line
    };

    void Accept();
    void Read(int fd);
    void Close(int fd);

    QByteArray path_;
    Answer answer_;
    int listener_ = -1;
    QSocketNotifier* listenerNotifier_ = nullptr;
    std::map<int, Connection> connections_;
};

}  // namespace quillby
