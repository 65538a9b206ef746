#pragma once

#include <QImage>
#include <QSize>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillby::lite {

// Where the book's pack files lie and how its pages map onto them.
struct LiteBookFiles {
    std::string bookId;
    std::string bookFolder;
    int pageCount = 0;
    int packSize = 0;
    bool rightToLeft = false;
};

// The pages on screen, left to right, at the page area's size, in a colour mode. `serial` names
// the request: the window keeps only the answer to its latest one.
struct SpreadRequest {
    std::uint64_t serial = 0;
    std::vector<int> pages;
    QSize area;
    int colourMode = 0;
};

// Renders the lite reader's spreads on a thread of its own, so painting the window only draws the
// last spread that arrived. The thread owns its MuPDF renderer, sleeps until a request comes, and
// renders only the newest one: requests that were overtaken before they started are skipped.
class LiteSpreadRenderer {
public:
    // Runs on the render thread with each finished spread.
    using Deliver = std::function<void(std::uint64_t serial, QImage spread)>;

    LiteSpreadRenderer(LiteBookFiles files, Deliver deliver);
    ~LiteSpreadRenderer();  // stops the thread after the spread under way and joins it
    LiteSpreadRenderer(const LiteSpreadRenderer&) = delete;
    LiteSpreadRenderer& operator=(const LiteSpreadRenderer&) = delete;

    void Request(SpreadRequest request);

private:
    void Run();

    const LiteBookFiles files_;
    const Deliver deliver_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<SpreadRequest> pending_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace quillby::lite
