#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillby::test {

// A small HTTP proxy for tests: it accepts on 127.0.0.1 (a free port), answers CONNECT
// host:port by opening that connection and tunnelling bytes both ways, and records every
// CONNECT target. Any other request gets 405 (its request line is recorded too).
class ConnectProxy {
public:
    ConnectProxy();
    ~ConnectProxy();
    ConnectProxy(const ConnectProxy&) = delete;
    ConnectProxy& operator=(const ConnectProxy&) = delete;

    int Port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // "host:port" of each CONNECT, in arrival order.
    std::vector<std::string> Targets() const;
    std::vector<std::string> Refused() const;  // request lines of anything else

private:
    void Accept();
    void Serve(int client);

    int listener_ = -1;
    int wake_[2] = {-1, -1};  // written to stop every thread
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> targets_;
    std::vector<std::string> refused_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace quillby::test
