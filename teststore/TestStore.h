#pragma once

#include "teststore/DualPort.h"
#include "teststore/Faults.h"
#include "teststore/HttpReply.h"
#include "teststore/Options.h"
#include "teststore/RequestLog.h"
#include "teststore/StoreApi.h"
#include "teststore/StoreState.h"
#include "teststore/WebSite.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace quillby::teststore {

// The whole stand-in: one HTTP and one HTTPS listener on 127.0.0.1 sharing one dispatcher.
class TestStore {
public:
    explicit TestStore(Options options);
    ~TestStore();

    // Binds both ports and starts serving; throws when a port cannot be bound.
    void Start();
    void Stop();
    std::string ReadyLine() const;

private:
    void Dispatch(const httplib::Request& req, httplib::Response& res, const char* scheme);
    void HandleControl(const httplib::Request& req, httplib::Response& res);
    HttpReply Route(const httplib::Request& req, const std::string& body, const std::string& api,
                    const std::string& method, const std::string& data);
    void Send(HttpReply reply, const Fault* fault, httplib::Response& res);
    // Waits up to ms; false when the store is stopping.
    bool Pause(int ms);

    Options options_;
    std::filesystem::path caFile_;
    StoreUrls urls_;
    std::unique_ptr<StoreState> state_;
    std::unique_ptr<RequestLog> log_;
    FaultTable faults_;
    std::unique_ptr<StoreApi> api_;
    std::unique_ptr<WebSite> site_;
    std::unique_ptr<httplib::Server> http_;
    std::unique_ptr<httplib::Server> https_;
    std::unique_ptr<DualPort> httpPort_;
    std::unique_ptr<DualPort> httpsPort_;
    std::thread httpThread_;
    std::thread httpsThread_;
    std::mutex stopMutex_;
    std::condition_variable stopCondition_;
    std::atomic<bool> stopping_ {false};
    std::atomic<int> inFlight_ {0};
};

}  // namespace quillby::teststore
