/*
 * Runs the test store. Start creates the data folder and certificates, builds an HTTP and an HTTPS
 * httplib server on free loopback ports behind two DualPort relays, and creates the state, request
 * log, API and web site objects. Every request passes through Dispatch, which logs it with
 * headers, query, body and multipart parts, takes any matching fault, and builds the reply from
 * the fault, the StoreApi frame handler or the WebSite. Send then writes it, pacing or cutting the
 * body for stall, truncate and drip faults. Stop wakes every Pause, so delayed answers and slow
 * bodies end quickly.
 */
#include "teststore/TestStore.h"

#include "teststore/Certificates.h"
#include "teststore/DemoFiles.h"
#include "teststore/HostileFiles.h"
#include "teststore/Multipart.h"
#include "teststore/TextUtil.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace fs = std::filesystem;
using nlohmann::json;

namespace quillby::teststore {
namespace {

constexpr const char* kApiPath = "/private/nuv/api/released/index.php";
// The request's real content type while httplib is kept from parsing multipart bodies itself.
constexpr const char* kSavedContentType = "X-Teststore-Original-Content-Type";

// Multipart parts are logged as {"text": ...} or {"base64": ...}, so the log stays valid JSON for
// binary data.
json BytesJson(const std::string& bytes)
{
    if (IsValidUtf8(bytes))
        return json {{"text", bytes}};
    return json {{"base64", Base64Encode(bytes)}};
}

std::string OriginalContentType(const httplib::Request& req)
{
    // Prefers the header set by the pre-routing handler, so multipart requests report their real
    // type.
    return req.has_header(kSavedContentType) ? req.get_header_value(kSavedContentType)
                                             : req.get_header_value("Content-Type");
}

// The steady clock's reading in nanoseconds: on Linux the monotonic clock, which every process
// on the machine shares, so a benchmark can set the store's times beside its own.
long long MonotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The log entry of the request this worker thread answers (0: none timed). httplib writes the
// answer and then calls the logger on the thread that ran the handler.
thread_local uint64_t tAnsweredSeq = 0;

HttpReply FaultPage(const Fault& f)
{
    HttpReply r;
    // The fault's content type is applied here and again after the switch, because the Html
    // branches replace the whole reply.
    r.status = f.status;
    if (!f.contentType.empty())
        r.contentType = f.contentType;
    switch (f.kind) {
    case Fault::Kind::Status:
        if (!f.body.empty())
            r.body = f.body;
        else
            r = HttpReply::Html(f.status, "Error " + std::to_string(f.status),
                                "<h1>Error " + std::to_string(f.status) + "</h1><p>The server could not answer.</p>");
        break;
    case Fault::Kind::Html:
        r = HttpReply::Html(f.status, "Maintenance",
                            f.body.empty() ? "<h1>We'll be back soon</h1><p>The store is under maintenance.</p>"
                                           : f.body);
        break;
    case Fault::Kind::File:
        r.body = HostileFile(f.file);
        r.contentType = "application/octet-stream";
        break;
    // Any kind without a case of its own, Reply included, sends the fault's body as given.
    default:  // Reply
        r.body = f.body;
        break;
    }
    if (!f.contentType.empty())
        r.contentType = f.contentType;
    // Lets a fault act as a redirect.
    if (!f.location.empty())
        r.headers.emplace_back("Location", f.location);
    return r;
}

}  // namespace

TestStore::TestStore(Options options) : options_(std::move(options))
{ }

TestStore::~TestStore()
{
    // Stop checks every member for null, so destroying a store that was never started is fine.
    Stop();
}

void TestStore::Start()
{
    fs::create_directories(options_.dataFolder);
    // Replaces the folder's permissions so that only the owner may read, write or enter it.
    fs::permissions(options_.dataFolder, fs::perms::owner_all, fs::perm_options::replace);
    const CertificateFiles certs = EnsureCertificates(options_.dataFolder);
    // Made absolute so that the path in ReadyLine works from any working folder.
    caFile_ = fs::absolute(certs.caCertificate);

    http_ = std::make_unique<httplib::Server>();
    https_ = std::make_unique<httplib::SSLServer>(certs.serverCertificate.c_str(), certs.serverKey.c_str());
    // Fails when the certificate or key files cannot be loaded.
    if (!https_->is_valid())
        throw std::runtime_error("the HTTPS listener cannot use the server certificate");

    const fs::path catalogue = options_.dataFolder / "catalogue";
    if (options_.demoCatalogue)
        EnsureDemoFiles(catalogue);
    state_ = std::make_unique<StoreState>(options_.dataFolder / "state.json", options_.demoCatalogue);
    log_ = std::make_unique<RequestLog>(options_.requestLog);
    // api_ and site_ hold urls_ by reference while it is still empty; the lines below fill it
    // before any listener runs.
    api_ = std::make_unique<StoreApi>(*state_, urls_, options_.verifyWord);
    site_ = std::make_unique<WebSite>(*state_, urls_, catalogue, options_.offeredVersion);
    // Each fault option is JSON text; invalid text throws and Start fails.
    for (const auto& text : options_.faults)
        faults_.Add(Fault::FromJson(json::parse(text)));

    for (auto* server : {http_.get(), https_.get()}) {
        const char* scheme = server == http_.get() ? "http" : "https";
        // Stalled transfers and idle keep-alive connections hold a worker each.
        server->new_task_queue = [] { return new httplib::ThreadPool(32); };
        server->set_tcp_nodelay(true);
        server->set_read_timeout(30, 0);
        server->set_write_timeout(30, 0);
        server->set_keep_alive_timeout(1);  // short, so that a stop does not wait long for idle connections
        server->set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
            // httplib would split multipart bodies itself and drop their exact bytes; hide the type.
            if (req.is_multipart_form_data()) {
                // The pre-routing handler only gets a const request, hence the cast; erase removes
                // every Content-Type entry from the header multimap.
                auto& r = const_cast<httplib::Request&>(req);
                const std::string type = r.get_header_value("Content-Type");
                r.headers.erase("Content-Type");
                r.headers.emplace("Content-Type", "application/octet-stream");
                r.headers.emplace(kSavedContentType, type);
            }
            // Unhandled lets routing continue to the Dispatch handler.
            return httplib::Server::HandlerResponse::Unhandled;
        });
        if (options_.requestTimes)
            server->set_logger([this](const httplib::Request&, const httplib::Response&) {
                // Reads the sequence Dispatch stored on this thread and resets it, so the next
                // request answered on the same thread cannot reuse it.
                if (tAnsweredSeq != 0)
                    log_->Set(tAnsweredSeq, "sent_ns", MonotonicNs());
                tAnsweredSeq = 0;
            });
        auto handler = [this, scheme](const httplib::Request& req, httplib::Response& res) {
            Dispatch(req, res, scheme);
        };
        // Every path and method lands in Dispatch, which does all the routing.
        server->Get(".*", handler);
        server->Post(".*", handler);
        server->Delete(".*", handler);
        server->Put(".*", handler);
    }
    // The internal listeners take free ports; the public ports relay to them by protocol.
    const int plainPort = http_->bind_to_any_port("127.0.0.1");
    const int tlsPort = https_->bind_to_any_port("127.0.0.1");
    // bind_to_any_port reports failure as a non-positive number.
    if (plainPort <= 0 || tlsPort <= 0)
        throw std::runtime_error("cannot bind the internal ports");
    // Both relays point at both internal servers, so either public port accepts plain and TLS
    // connections.
    httpPort_ = std::make_unique<DualPort>(plainPort, tlsPort);
    httpsPort_ = std::make_unique<DualPort>(plainPort, tlsPort);
    const int httpPort = httpPort_->Start(options_.httpPort);
    const int httpsPort = httpsPort_->Start(options_.httpsPort);
    urls_.http = "http://127.0.0.1:" + std::to_string(httpPort);
    urls_.https = "https://127.0.0.1:" + std::to_string(httpsPort);
    // The provider address uses the same TLS port under the host name localhost.
    urls_.providerHttps = "https://localhost:" + std::to_string(httpsPort);
    // Each accept loop blocks, so each runs on its own thread until stop().
    httpThread_ = std::thread([this] { http_->listen_after_bind(); });
    httpsThread_ = std::thread([this] { https_->listen_after_bind(); });
    // A stop() before the accept loop runs would be lost, and httplib offers no wait for it.
    while (!http_->is_running() || !https_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void TestStore::Stop()
{
    {
        // stopping_ is set under the mutex that Pause waits on, so a waiter cannot miss the
        // wake-up.
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    stopCondition_.notify_all();
    // The public relays close first, then the servers stop, and the joins wait for both accept
    // loops; a second call finds the threads already joined.
    if (httpPort_)
        httpPort_->Stop();
    if (httpsPort_)
        httpsPort_->Stop();
    if (http_)
        http_->stop();
    if (https_)
        https_->stop();
    if (httpThread_.joinable())
        httpThread_.join();
    if (httpsThread_.joinable())
        httpsThread_.join();
}

std::string TestStore::ReadyLine() const
{
    // Meaningful only after Start has filled urls_ and caFile_.
    return "ready http=" + urls_.http + " https=" + urls_.https + " provider=" + urls_.providerHttps +
        " ca=" + caFile_.string() + " control=" + urls_.http + "/__control" + " user=" + kDemoUser +
        " password=" + kDemoPassword;
}

bool TestStore::Pause(int ms)
{
    std::unique_lock lock(stopMutex_);
    // True when the full time passed, false as soon as stopping_ is set; after Stop, every call
    // returns false at once.
    return !stopCondition_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_.load(); });
}

void TestStore::Dispatch(const httplib::Request& req, httplib::Response& res, const char* scheme)
{
    // Taken before anything else, so received_ns includes none of the logging work.
    const long long receivedNs = options_.requestTimes ? MonotonicNs() : 0;
    // Control requests leave this at 0, so the logger records no send time for them.
    tAnsweredSeq = 0;
    // Control requests bypass the in-flight count, the log and faults.
    if (req.path.rfind("/__control", 0) == 0) {
        HandleControl(req, res);
        return;
    }
    // How many requests are being answered, this one included, as it arrives: the tests read the
    // reader's parallelism from it.
    const int inFlight = ++inFlight_;
    struct Leave {
        std::atomic<int>& count;
        ~Leave() { --count; }
    } leave {inFlight_};
    const std::string contentType = OriginalContentType(req);
    json entry {{"in_flight", inFlight},
                {"time", IsoTimeUtc()},
                {"scheme", scheme},
                {"method", req.method},
                {"path", req.path},
                {"target", req.target},
                {"host", req.get_header_value("Host")}};
    json headers = json::object();
    // Skips the internal headers that httplib adds and the saved type; Content-Type is logged with
    // its original value.
    for (const auto& [key, value] : req.headers)
        if (key != kSavedContentType && key != "LOCAL_ADDR" && key != "LOCAL_PORT" && key != "REMOTE_ADDR" &&
            key != "REMOTE_PORT")
            headers[key] = key == "Content-Type" ? contentType : value;
    entry["headers"] = headers;
    json query = json::object();
    for (const auto& [key, value] : req.params)
        query[key] = value;
    entry["query"] = query;

    std::string api, method, data;
    bool haveFrame = false;
    // The raw body is always logged when present, whether or not it parses as multipart.
    if (!req.body.empty())
        entry["body_base64"] = Base64Encode(req.body);
    if (auto boundary = MultipartBoundary(contentType)) {
        entry["boundary"] = *boundary;
        if (auto parts = ParseMultipart(req.body, *boundary)) {
            json list = json::array();
            for (const auto& p : *parts) {
                json part = BytesJson(p.data);
                part["name"] = p.name;
                part["headers"] = p.headers;
                if (!p.contentType.empty())
                    part["content_type"] = p.contentType;
                list.push_back(part);
                // A repeated part name keeps the last value. The frame counts as present even if
                // some fields are missing.
                if (p.name == "api")
                    api = p.data;
                else if (p.name == "method")
                    method = p.data;
                else if (p.name == "data")
                    data = p.data;
            }
            entry["parts"] = list;
            haveFrame = true;
        } else {
            // A malformed body leaves haveFrame false, so a POST to the API path gets the empty
            // API page.
            entry["multipart_error"] = "malformed multipart body";
        }
    }
    if (!api.empty())
        entry["api"] = api;
    if (!method.empty())
        entry["store_method"] = method;

    std::optional<Fault> fault = faults_.Take(req.path, api, method);
    if (fault)
        entry["fault"] = fault->ToJson();
    if (options_.requestTimes)
        entry["received_ns"] = receivedNs;
    // The sequence number lets the logger add sent_ns to this same entry after the answer is
    // written.
    const uint64_t seq = log_->Append(std::move(entry));
    if (options_.requestTimes)
        tAnsweredSeq = seq;

    // If the store stops during the delay, the handler returns without filling res.
    if (fault && fault->delayMs > 0 && !Pause(fault->delayMs))
        return;
    HttpReply reply;
    // Stall, Truncate and Drip faults do not replace the reply: the normal work runs and Send
    // shapes the delivery.
    if (fault &&
        (fault->kind == Fault::Kind::Status || fault->kind == Fault::Kind::Html || fault->kind == Fault::Kind::Reply ||
         fault->kind == Fault::Kind::File))
        reply = FaultPage(*fault);
    else if (req.path == kApiPath && req.method == "POST" && haveFrame)
        reply = api_->Handle(api, method, data);
    else if (req.path == kApiPath)
        reply = HttpReply::Html(200, "API", "");
    else {
        QueryParams params;
        for (const auto& [key, value] : req.params)
            params.emplace(key, value);
        // A path the site does not know becomes a 404.
        reply =
            site_->Handle(req.method, req.path, params, req.get_header_value("Cookie")).value_or(HttpReply::NotFound());
    }
    // The work is done and saved; only the answer is late (a client may give up or die meanwhile).
    if (fault && fault->holdMs > 0 && !Pause(fault->holdMs))
        return;
    // fault is passed as a pointer into the optional, which lives until Send returns.
    Send(std::move(reply), fault ? &*fault : nullptr, res);
}

void TestStore::Send(HttpReply reply, const Fault* fault, httplib::Response& res)
{
    // httplib picks 200 or 206 (for a Range request) itself when the status is left unset.
    if (reply.status != 200)
        res.status = reply.status;
    for (const auto& [key, value] : reply.headers)
        res.set_header(key, value);
    // Without a fault, or with a kind that does not shape delivery, the body goes out whole.
    if (!fault ||
        (fault->kind != Fault::Kind::Stall && fault->kind != Fault::Kind::Truncate &&
         fault->kind != Fault::Kind::Drip)) {
        res.set_content(std::move(reply.body), reply.contentType);
        return;
    }
    // Shared because httplib calls the content providers after Send returns.
    auto body = std::make_shared<std::string>(std::move(reply.body));
    if (fault->kind == Fault::Kind::Drip) {
        // The whole body with its length, a few bytes at a time: never silent for long, never done.
        const size_t step = fault->dripBytes;
        const int pauseMs = fault->dripMs;
        res.set_content_provider(body->size(), reply.contentType,
                                 [this, body, step, pauseMs](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset > 0 && !Pause(pauseMs))
                                         return false;  // the store is stopping
                                     return sink.write(body->data() + offset, std::min(step, body->size() - offset));
                                 });
        return;
    }
    // Clamped, so afterBytes larger than the body sends the body in full.
    const size_t sendFirst = std::min(fault->afterBytes, body->size());
    if (fault->kind == Fault::Kind::Stall) {
        const int stallMs = fault->stallMs;
        if (fault->resume) {
            // The shared flag makes only the first call past the head pause; later calls write
            // straight away.
            auto paused = std::make_shared<bool>(false);
            res.set_content_provider(
                body->size(), reply.contentType,
                [this, body, sendFirst, stallMs, paused](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset < sendFirst)
                        return sink.write(body->data() + offset, sendFirst - offset);
                    if (!*paused) {
                        *paused = true;
                        if (!Pause(stallMs))
                            return false;  // the store is stopping
                    }
                    return sink.write(body->data() + offset, body->size() - offset);
                });
            return;
        }
        res.set_content_provider(body->size(), reply.contentType,
                                 [this, body, sendFirst, stallMs](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset < sendFirst) {
                                         return sink.write(body->data() + offset, sendFirst - offset);
                                     }
                                     // Whether the wait ended by time or by Stop, the provider
                                     // fails and the transfer is cut.
                                     Pause(stallMs);
                                     return false;  // then the connection breaks
                                 });
        return;
    }
    // Shared by the truncation modes: writes the head, then fails.
    auto writeHead = [body, sendFirst](size_t offset, httplib::DataSink& sink) {
        if (offset < sendFirst)
            return sink.write(body->data() + offset, sendFirst - offset);
        return false;  // the rest never comes: the connection closes here
    };
    switch (fault->truncation) {
    case Fault::Truncation::Length:
        // Content-Length announces the full size, but only the head is sent.
        res.set_content_provider(
            body->size(), reply.contentType,
            [writeHead](size_t offset, size_t, httplib::DataSink& sink) { return writeHead(offset, sink); });
        break;
    case Fault::Truncation::Chunked:
        // Chunked encoding ends without its final empty chunk.
        res.set_chunked_content_provider(
            reply.contentType, [writeHead](size_t offset, httplib::DataSink& sink) { return writeHead(offset, sink); });
        break;
    case Fault::Truncation::NoLength:
        // No length is announced, so a client cannot tell from the framing that the body was cut
        // short.
        res.set_content_provider(reply.contentType, [body, sendFirst](size_t offset, httplib::DataSink& sink) {
            if (offset < sendFirst)
                return sink.write(body->data() + offset, sendFirst - offset);
            sink.done();  // a body without a length ends where the connection closes
            return true;
        });
        break;
    }
}

}  // namespace quillby::teststore
