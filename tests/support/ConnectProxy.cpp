/*
 * Runs a loopback CONNECT proxy on background threads. The constructor binds a free port and
 * starts an acceptor thread, which hands each accepted socket to a thread of its own running
 * Serve. Serve reads the request head and records it under mutex_, then refuses it, answers 502,
 * or relays bytes between client and target. The read end of the wake pipe sits in every poll, so
 * the one byte the destructor writes stops the acceptor and every relay.
 */
#include "tests/support/ConnectProxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace quillby::test {
namespace {

bool SendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error rather than SIGPIPE; short
        // sends resume where they stopped.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool SendAll(int fd, const std::string& text)
{
    return SendAll(fd, text.data(), text.size());
}

int ConnectTo(const std::string& target)
{
    // The last colon splits host from port, so "localhost:8443" looks up host "localhost" and
    // service "8443".
    const auto colon = target.rfind(':');
    if (colon == std::string::npos)
        return -1;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(target.substr(0, colon).c_str(), target.substr(colon + 1).c_str(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    // Each resolved address is tried in turn until one connects; -1 when none does.
    for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

}  // namespace

ConnectProxy::ConnectProxy()
{
    if (::pipe(wake_) != 0)
        throw std::runtime_error("ConnectProxy: pipe");
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address was zeroed, so port 0 asks the system for a free port, which getsockname reads
    // back.
    socklen_t length = sizeof(address);
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("ConnectProxy: cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
}

ConnectProxy::~ConnectProxy()
{
    const char stop = 's';
    // The byte is never read, so the pipe stays readable and every poll on wake_[0], now or later,
    // returns at once.
    [[maybe_unused]] const ssize_t written = ::write(wake_[1], &stop, 1);
    // The acceptor is joined first because only it appends to connections_, so the vector no
    // longer changes while it is walked.
    acceptor_.join();
    for (std::thread& connection : connections_)
        connection.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
}

std::vector<std::string> ConnectProxy::Targets() const
{
    std::lock_guard lock(mutex_);
    return targets_;
}

std::vector<std::string> ConnectProxy::Refused() const
{
    std::lock_guard lock(mutex_);
    return refused_;
}

void ConnectProxy::Accept()
{
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            return;
        if (fds[1].revents != 0)
            return;
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client >= 0)
            connections_.emplace_back([this, client] { Serve(client); });
    }
}

void ConnectProxy::Serve(int client)
{
    // The request head, byte by byte so nothing of the tunnel is read with it.
    std::string head;
    char c = 0;
    // Stops at the blank line that ends the head, at 8192 bytes, or when the client closes or
    // fails.
    while (head.size() < 8192 && head.find("\r\n\r\n") == std::string::npos && ::recv(client, &c, 1, 0) == 1)
        head += c;
    const std::string line = head.substr(0, head.find("\r\n"));
    const std::string connect = "CONNECT ";
    // True only when the request line starts with "CONNECT ".
    if (line.rfind(connect, 0) != 0) {
        {
            std::lock_guard lock(mutex_);
            refused_.push_back(line);
        }
        SendAll(client, "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        ::close(client);
        return;
    }
    // Takes the text up to the next space, so "CONNECT localhost:8443 HTTP/1.1" gives
    // "localhost:8443"; with no further space it takes the rest of the line.
    const std::string target = line.substr(connect.size(), line.find(' ', connect.size()) - connect.size());
    {
        std::lock_guard lock(mutex_);
        // Recorded before connecting, so targets that end in 502 are listed too.
        targets_.push_back(target);
    }
    const int upstream = ConnectTo(target);
    if (upstream < 0) {
        SendAll(client, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        ::close(client);
        return;
    }
    if (SendAll(client, "HTTP/1.1 200 Connection established\r\n\r\n")) {
        char buffer[16384];
        for (bool open = true; open;) {
            pollfd fds[3] = {{client, POLLIN, 0}, {upstream, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0 || fds[2].revents != 0)
                break;
            for (int i = 0; i < 2 && open; ++i) {
                // Each readable side is read once per poll and forwarded to the other; end of
                // stream, a read error or a failed send closes the tunnel for both.
                if (fds[i].revents == 0)
                    continue;
                const int from = fds[i].fd;
                const int to = from == client ? upstream : client;
                const ssize_t got = ::recv(from, buffer, sizeof(buffer), 0);
                open = got > 0 && SendAll(to, buffer, static_cast<size_t>(got));
            }
        }
    }
    ::close(upstream);
    ::close(client);
}

}  // namespace quillby::test
