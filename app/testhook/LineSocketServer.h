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
//
// No client can hold up the window's thread: answers are written as far as the client takes
// them and the rest when it reads (its further lines wait meanwhile), and a line longer than
// kMaxLineBytes closes its connection.
class LineSocketServer final : public QObject {
public:
    using Answer = std::function<QByteArray(const QByteArray& line)>;

    static constexpr qsizetype kMaxLineBytes = 1 << 20;

    // Listens at `path` (which must not exist); Listening() says whether that worked.
    LineSocketServer(const QString& path, Answer answer, QObject* parent);
    ~LineSocketServer() override;

    bool Listening() const { return listener_ >= 0; }

private:
    struct Connection {
        int fd = -1;
        QSocketNotifier* readable = nullptr;
        QSocketNotifier* writable = nullptr;
        QByteArray pending;  // received, not yet answered
        qsizetype scanned = 0;  // bytes of `pending` known to hold no line end
        QByteArray unsent;  // the answer the client has not taken whole yet
        qsizetype sent = 0;  // bytes of `unsent` already taken
    };

    void Accept();
    void Read(int fd);
    void Write(int fd);
    // Answers the whole lines received while the client takes the answers; then listens for more.
    void AnswerLines(int fd);
    // False when the client is gone (the connection is closed then).
    bool Flush(Connection& connection);
    void Close(int fd);

    QByteArray path_;
    Answer answer_;
    int listener_ = -1;
    QSocketNotifier* listenerNotifier_ = nullptr;
    std::map<int, Connection> connections_;
};

}  // namespace quillby
