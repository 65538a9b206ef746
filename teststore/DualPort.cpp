/*
 * Listens on one loopback port and forwards each accepted connection to one of two local ports,
 * chosen by peeking at its first byte, so plain and TLS clients share a port. An accept thread
 * creates one Relay with its own thread per connection. relays_ and each relay's descriptors are
 * guarded by relaysMutex_, and finished relays are joined on the next accept. A pipe that Stop
 * writes to wakes every poll at once.
 */
#include "teststore/DualPort.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quillby::teststore {
namespace {

int ConnectLocal(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool SendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

DualPort::DualPort(int plainPort, int tlsPort) : plainPort_(plainPort), tlsPort_(tlsPort)
{ }

DualPort::~DualPort()
{
    Stop();
}

int DualPort::Start(int port)
{
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 128) != 0)
        throw std::runtime_error("cannot bind port " + std::to_string(port));
    // Port 0 lets the kernel choose; the bound port is read back and returned. Start must run once
    // before Stop.
    socklen_t length = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &length);
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return ntohs(addr.sin_port);
}

void DualPort::Stop()
{
    // exchange makes Stop run only once, whether called directly or from the destructor.
    if (stopping_.exchange(true))
        return;
    if (wakeFds_[1] >= 0) {
        // The pipe is never read, so this one byte keeps its read end readable and wakes every
        // current and later poll on it.
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFds_[1], &byte, 1);
    }
    // Joining the accept thread first ensures no new relay is added while the rest are torn down.
    if (acceptThread_.joinable())
        acceptThread_.join();
    {
        std::lock_guard lock(relaysMutex_);
        for (auto& relay : relays_) {
            // Unblock a relay that waits in send().
            if (relay->client >= 0)
                ::shutdown(relay->client, SHUT_RDWR);
            if (relay->server >= 0)
                ::shutdown(relay->server, SHUT_RDWR);
        }
    }
    // Relays are joined only after being moved out under the lock, because each relay takes
    // relaysMutex_ before finishing and would deadlock if it were held here.
    std::list<std::unique_ptr<Relay>> relays;
    {
        std::lock_guard lock(relaysMutex_);
        relays.swap(relays_);
    }
    for (auto& relay : relays)
        if (relay->thread.joinable())
            relay->thread.join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    for (int& fd : wakeFds_)
        if (fd >= 0)
            ::close(fd);
    listenFd_ = wakeFds_[0] = wakeFds_[1] = -1;
}

void DualPort::ReapFinished()
{
    std::list<std::unique_ptr<Relay>> finished;
    {
        std::lock_guard lock(relaysMutex_);
        for (auto it = relays_.begin(); it != relays_.end();) {
            // done is set as a relay's last step, under the lock, so its thread is already
            // finishing and the join below returns promptly.
            if ((*it)->done) {
                finished.push_back(std::move(*it));
                it = relays_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& relay : finished)
        relay->thread.join();
}

void DualPort::AcceptLoop()
{
    while (!stopping_) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents != 0)
            return;
        const int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ReapFinished();
        // The lock is held until the thread handle is stored, and RunRelay takes it before marking
        // itself done, so ReapFinished never joins a relay without a thread. raw stays valid
        // because the list owns the relay until it is reaped.
        std::lock_guard lock(relaysMutex_);
        auto relay = std::make_unique<Relay>();
        relay->client = client;
        Relay* raw = relay.get();
        relays_.push_back(std::move(relay));
        raw->thread = std::thread([this, raw] { RunRelay(*raw); });
    }
}

void DualPort::RunRelay(Relay& relay)
{
    // Wait for the first byte (or for the client to give up) to choose the listener.
    pollfd first[2] = {{relay.client, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    unsigned char byte = 0;
    // MSG_PEEK leaves the byte in the socket, so it is forwarded with the rest; the wait gives up
    // after 30 seconds or when Stop wakes the pipe.
    if (::poll(first, 2, 30000) > 0 && first[1].revents == 0 && ::recv(relay.client, &byte, 1, MSG_PEEK) == 1) {
        {
            std::lock_guard lock(relaysMutex_);
            // A first byte of 0x16, the TLS handshake record type, goes to the TLS port; anything
            // else goes to the plain port. Setting server under the lock keeps Stop's shutdown
            // loop consistent.
            relay.server = ConnectLocal(byte == 0x16 ? tlsPort_ : plainPort_);
        }
        if (relay.server >= 0) {
            bool clientOpen = true, serverOpen = true;
            char buffer[65536];
            while ((clientOpen || serverOpen) && !stopping_) {
                // poll ignores negative descriptors, so a finished side is simply left out.
                pollfd fds[3] = {{clientOpen ? relay.client : -1, POLLIN, 0},
                                 {serverOpen ? relay.server : -1, POLLIN, 0},
                                 {wakeFds_[0], POLLIN, 0}};
                if (::poll(fds, 3, -1) < 0 || fds[2].revents != 0)
                    break;
                for (int side = 0; side < 2; ++side) {
                    if (fds[side].revents == 0)
                        continue;
                    const int from = side == 0 ? relay.client : relay.server;
                    const int to = side == 0 ? relay.server : relay.client;
                    const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
                    if (n <= 0 || !SendAll(to, buffer, static_cast<size_t>(n))) {
                        // One side finished: pass the end on and drain the other direction.
                        ::shutdown(to, SHUT_WR);
                        (side == 0 ? clientOpen : serverOpen) = false;
                        // A receive error, unlike an orderly end of stream where n is 0, stops
                        // both directions at once.
                        if (n < 0)
                            clientOpen = serverOpen = false;
                    }
                }
            }
        }
    }
    // Closing under the lock and resetting to -1 keeps Stop from shutting down descriptors that
    // are closed or already reused.
    std::lock_guard lock(relaysMutex_);
    ::close(relay.client);
    if (relay.server >= 0)
        ::close(relay.server);
    relay.client = relay.server = -1;
    relay.done = true;
}

}  // namespace quillby::teststore
