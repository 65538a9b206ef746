#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillby::test {

// A plain-HTTP server on 127.0.0.1 that answers each request with what the test scripts,
// byte for byte, and records every request's raw bytes. One connection at a time.
class ScriptedServer {
public:
    struct Reply {
        std::vector<std::string> chunks;  // written in order ...
        std::chrono::milliseconds pause {0};  // ... with this pause before each
    };
    using Handler = std::function<Reply(const std::string& rawRequest)>;

    explicit ScriptedServer(Handler handler);
    ~ScriptedServer();

    int Port() const { return port_; }
    std::string Url(const std::string& path = "/private/nuv/api/released/index.php") const;
    std::vector<std::string> Requests();
    // Blocks until `count` requests have arrived (or the wait times out); true when they have.
    bool WaitForRequests(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));

    static Reply Plain(int status, const std::string& body, const std::string& extraHeaders = "");

private:
    void Serve();
    void Handle(int client);
    bool PauseOrStop(std::chrono::milliseconds pause);

    Handler handler_;
    int listenFd_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> requests_;
    bool stopping_ = false;
    std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens.
int ClosedPort();

}  // namespace quillby::test
