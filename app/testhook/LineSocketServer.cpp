#include "app/testhook/LineSocketServer.h"

#include <QFile>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quillby {

namespace {

// One read per wake-up: a client that floods the socket still lets the event loop turn.
constexpr size_t kReadChunk = 65536;

bool WouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

}  // namespace

LineSocketServer::LineSocketServer(const QString& path, Answer answer, QObject* parent)
    : QObject(parent), path_(QFile::encodeName(path)), answer_(std::move(answer))
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path_.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return;
    std::memcpy(address.sun_path, path_.constData(), static_cast<size_t>(path_.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    // Owner only from the moment the file exists: bind makes it under the umask. The hook starts
    // before any other thread of the program, so no one else creates a file meanwhile.
    const mode_t previous = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(previous);
    if (!bound || ::listen(fd, 8) != 0) {
        ::close(fd);
        return;
    }
    listener_ = fd;
    listenerNotifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(listenerNotifier_, &QSocketNotifier::activated, this, [this] { Accept(); });
}

LineSocketServer::~LineSocketServer()
{
    for (const auto& [fd, connection] : connections_)
        ::close(fd);
    if (listener_ >= 0) {
        ::close(listener_);
        ::unlink(path_.constData());
    }
}

void LineSocketServer::Accept()
{
    for (;;) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0)
            return;
        Connection connection;
        connection.fd = fd;
        connection.readable = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connection.writable = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connection.writable->setEnabled(false);
        connect(connection.readable, &QSocketNotifier::activated, this, [this, fd] { Read(fd); });
        connect(connection.writable, &QSocketNotifier::activated, this, [this, fd] { Write(fd); });
        connections_[fd] = std::move(connection);
    }
}

void LineSocketServer::Read(int fd)
{
    const auto found = connections_.find(fd);
    if (found == connections_.end())
        return;
    Connection& connection = found->second;
    char buffer[kReadChunk];
    const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
    if (received < 0 && (errno == EINTR || WouldBlock()))
        return;
    if (received <= 0) {
        Close(fd);
        return;
    }
    connection.pending.append(buffer, received);
    AnswerLines(fd);
}

void LineSocketServer::Write(int fd)
{
    const auto found = connections_.find(fd);
    if (found == connections_.end())
        return;
    if (!Flush(found->second))
        return;
    if (found->second.unsent.isEmpty())
        AnswerLines(fd);
}

void LineSocketServer::AnswerLines(int fd)
{
    for (;;) {
        const auto found = connections_.find(fd);
        if (found == connections_.end())
            return;
        Connection& connection = found->second;
        if (!connection.unsent.isEmpty()) {
            // The client has not taken the last answer: its next lines wait until it does.
            connection.readable->setEnabled(false);
            connection.writable->setEnabled(true);
            return;
        }
        connection.writable->setEnabled(false);
        // Only what arrived since the last look can hold the line's end.
        const qsizetype end = connection.pending.indexOf('\n', connection.scanned);
        if (end < 0) {
            connection.scanned = connection.pending.size();
            if (connection.pending.size() > kMaxLineBytes) {
                const char refusal[] = "ERR line too long\n";
                (void)::send(fd, refusal, sizeof refusal - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
                Close(fd);
                return;
            }
            connection.readable->setEnabled(true);
            return;
        }
        const QByteArray line = connection.pending.left(end);
        connection.pending.remove(0, end + 1);
        connection.scanned = 0;
        // An answer may run the event loop (a grab paints): this connection waits meanwhile.
        connection.readable->setEnabled(false);
        QByteArray answer = answer_(line) + '\n';
        const auto still = connections_.find(fd);
        if (still == connections_.end())
            return;
        still->second.unsent = std::move(answer);
        still->second.sent = 0;
        if (!Flush(still->second))
            return;
    }
}

bool LineSocketServer::Flush(Connection& connection)
{
    while (connection.sent < connection.unsent.size()) {
        const ssize_t written =
            ::send(connection.fd, connection.unsent.constData() + connection.sent,
                   static_cast<size_t>(connection.unsent.size() - connection.sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && WouldBlock())
            return true;  // the rest when the client reads
        if (written <= 0) {
            Close(connection.fd);
            return false;
        }
        connection.sent += written;
    }
    connection.unsent.clear();
    connection.sent = 0;
    return true;
}

void LineSocketServer::Close(int fd)
{
    const auto found = connections_.find(fd);
    if (found == connections_.end())
        return;
    // Called from a notifier's own signal: the notifiers go once the signal has returned.
    for (QSocketNotifier* notifier : {found->second.readable, found->second.writable}) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    ::close(fd);
    connections_.erase(found);
}

}  // namespace quillby
