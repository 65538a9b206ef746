/*
 * Runs a loopback HTTP server for tests. The constructor opens a listening socket on a
 * kernel-chosen port and starts a thread that accepts one connection at a time. For each
 * connection it reads a request up to its Content-Length, records it under the mutex and writes
 * back the handler's chunks. One condition variable serves both WaitForRequests and the pauses
 * between chunks, so the destructor's stop flag also cuts a pause short. Shutting down the
 * listening socket makes the blocked accept fail, so Serve sees the flag and returns.
 */
#include "ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace quillby::test {
namespace {

// Binding port 0 lets the kernel pick a free port, which getsockname then reads back into port.
int ListenOnLoopback(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        throw std::runtime_error("socket");
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("bind/listen");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

bool SendAll(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL keeps a peer that has closed from raising SIGPIPE; the send fails instead
        // and false is returned.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// The request head and a body of Content-Length bytes.
std::string ReadRequest(int fd)
{
    std::string data;
    char buffer[4096];
    // Stays npos until the blank line ending the head arrives, then becomes head + 4 +
    // Content-Length; a head ending at offset 100 with length 20 needs 124 bytes.
    size_t need = std::string::npos;
    for (;;) {
        if (need == std::string::npos) {
            const auto end = data.find("\r\n\r\n");
            if (end != std::string::npos) {
                size_t length = 0;
                const auto at = data.find("Content-Length: ");
                // Only a header inside the head counts; 16 is the length of "Content-Length: ",
                // and the match is case-sensitive.
                if (at != std::string::npos && at < end)
                    length = std::stoul(data.substr(at + 16));
                need = end + 4 + length;
            }
        }
        if (need != std::string::npos && data.size() >= need)
            return data;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // A closed or failed connection returns what arrived so far, possibly partial or empty.
        if (n <= 0)
            return data;
        data.append(buffer, static_cast<size_t>(n));
    }
}

}  // namespace

ScriptedServer::ScriptedServer(Handler handler) : handler_(std::move(handler))
{
    // The socket is listening before the thread starts, so Port and Url are usable as soon as
    // construction ends.
    listenFd_ = ListenOnLoopback(port_);
    thread_ = std::thread([this] { Serve(); });
}

ScriptedServer::~ScriptedServer()
{
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so the wait predicates see it.
        stopping_ = true;
    }
    changed_.notify_all();
    ::shutdown(listenFd_, SHUT_RDWR);  // wakes accept()
    // Joined before closing, so Serve never uses a closed descriptor.
    thread_.join();
    ::close(listenFd_);
}

std::string ScriptedServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> ScriptedServer::Requests()
{
    std::lock_guard lock(mutex_);
    return requests_;
}

bool ScriptedServer::WaitForRequests(size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // False when the limit passes with fewer requests.
    return changed_.wait_for(lock, limit, [&] { return requests_.size() >= count; });
}

ScriptedServer::Reply ScriptedServer::Plain(int status, const std::string& body, const std::string& extraHeaders)
{
    // The reason phrase is fixed; extraHeaders must end each header with CRLF. The reply is a
    // single chunk with no pause.
    return {{"HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body},
            {}};
}

bool ScriptedServer::PauseOrStop(std::chrono::milliseconds pause)
{
    std::unique_lock lock(mutex_);
    // True when the whole pause passed without a stop.
    return !changed_.wait_for(lock, pause, [&] { return stopping_; });
}

void ScriptedServer::Serve()
{
    for (;;) {
        const int client = ::accept(listenFd_, nullptr, nullptr);
        // A failed accept is retried unless the server is stopping.
        if (client < 0) {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            continue;
        }
        Handle(client);
        ::close(client);
    }
}

void ScriptedServer::Handle(int client)
{
    const std::string request = ReadRequest(client);
    // A connection closed without bytes is neither recorded nor answered.
    if (request.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    changed_.notify_all();
    const Reply reply = handler_(request);
    for (const auto& chunk : reply.chunks) {
        // The pause comes before every chunk, the first included; a stop abandons the rest of the
        // reply.
        if (reply.pause.count() > 0 && !PauseOrStop(reply.pause))
            return;
        if (!SendAll(client, chunk))
            return;
    }
}

// The port is closed before returning, so nothing listens there unless another socket takes it.
int ClosedPort()
{
    int port = 0;
    const int fd = ListenOnLoopback(port);
    ::close(fd);
    return port;
}

}  // namespace quillby::test
