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

// Writes all of `bytes` to the blocking socket; false when the peer went away.
bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::send(fd, data, static_cast<size_t>(left), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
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
        // Blocking connections: answers are written whole, and reads come only when the
        // notifier says data is there.
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connections_[fd] = Connection {fd, notifier, {}};
        connect(notifier, &QSocketNotifier::activated, this, [this, fd] { Read(fd); });
    }
}

void LineSocketServer::Read(int fd)
{
    const auto found = connections_.find(fd);
    if (found == connections_.end())
        return;
    Connection& connection = found->second;
    char buffer[4096];
    const ssize_t received = ::recv(fd, buffer, sizeof buffer, 0);
    if (received < 0 && errno == EINTR)
        return;
    if (received <= 0) {
        Close(fd);
        return;
    }
    connection.pending.append(buffer, received);
    // An answer may run the event loop (a grab paints): this connection waits meanwhile.
    connection.notifier->setEnabled(false);
    qsizetype end = 0;
    while ((end = connection.pending.indexOf('\n')) >= 0) {
        const QByteArray line = connection.pending.left(end);
        connection.pending.remove(0, end + 1);
        if (!WriteAll(fd, answer_(line) + '\n')) {
            Close(fd);
            return;
        }
    }
    connection.notifier->setEnabled(true);
}

void LineSocketServer::Close(int fd)
{
    const auto found = connections_.find(fd);
    if (found == connections_.end())
        return;
    // Called from the notifier's own signal: it goes once the signal has returned.
    found->second.notifier->setEnabled(false);
    found->second.notifier->deleteLater();
    ::close(fd);
    connections_.erase(found);
}

}  // namespace quillby
