#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace quillby::teststore {

// One public port that speaks both plain HTTP and HTTPS: each connection's first byte tells a TLS
// handshake (0x16) from a plain request, and the connection is relayed to the matching internal
// listener. So "http://host:port" and "https://host:port" reach the same store, as the reader's
// deployment names one host for addresses of both kinds.
class DualPort {
public:
    DualPort(int plainPort, int tlsPort);
    ~DualPort();

    // Binds 127.0.0.1:port (0: a free port) and starts accepting; returns the bound port.
    int Start(int port);
    void Stop();

private:
    struct Relay {
        std::thread thread;
        std::atomic<bool> done {false};
        int client = -1;
        int server = -1;
    };
    void AcceptLoop();
    void RunRelay(Relay& relay);
    void ReapFinished();

    int plainPort_;
    int tlsPort_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};  // a pipe: written once to stop every loop
    std::atomic<bool> stopping_ {false};
    std::thread acceptThread_;
    std::mutex relaysMutex_;
    std::list<std::unique_ptr<Relay>> relays_;
};

}  // namespace quillby::teststore
