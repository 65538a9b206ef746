#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <iostream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "tests/e2e/app/ReaderHarness.h"

namespace quillby::e2e {
namespace {

using namespace std::chrono_literals;

// A blocking connection of the test's own to the hook, beside the harness's.
class RawClient {
public:
    explicit RawClient(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(fd_); }

    bool Connected() const { return connected_; }
    // Sends until all is sent or the program closes the connection; the bytes it took.
    std::size_t SendAll(const std::string& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        return sent;
    }
    // Wakes a send blocked on a client that never reads.
    void Shutdown() { ::shutdown(fd_, SHUT_RDWR); }

private:
    int fd_;
    bool connected_ = false;
};

TEST(HookSocketE2eTest, TheWindowAnswersWhileOneClientNeverReadsAndAnotherNeverEndsItsLine)
{
    StoreProcess store;
    ReaderProcess reader(store);
    reader.Start();
    ASSERT_TRUE(reader.WaitFor("state", "login"));
    ASSERT_TRUE(reader.WaitFor("visible FormLogin", "1"));
    // The same questions with no other client, for comparison.
    reader.ResetLongestAnswer();
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(reader.Command("state"), "login");
    const std::chrono::milliseconds alone = reader.LongestAnswer();

    // Each of its commands is answered with 100 KB ("ERR no widget <name>"), which it never reads:
    // after a few the answers fill the socket's buffers.
    RawClient silent(reader.HookPath());
    ASSERT_TRUE(silent.Connected());
    std::string commands;
    for (int i = 0; i < 10; ++i)
        commands += "text " + std::string(100000, 'n') + "\n";
    std::thread silentSender([&] { silent.SendAll(commands); });

    // 10 MB without a line end.
    RawClient flood(reader.HookPath());
    ASSERT_TRUE(flood.Connected());
    std::atomic<bool> flooded {false};
    std::size_t floodTaken = 0;
    std::thread floodSender([&] {
        floodTaken = flood.SendAll(std::string(10 << 20, 'x'));
        flooded = true;
    });

    reader.ResetLongestAnswer();
    int asked = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while ((!flooded || asked < 50) && std::chrono::steady_clock::now() < deadline) {
        const std::string answer = reader.Command("state");
        if (answer != "login") {
            ADD_FAILURE() << "the window answered " << answer;
            break;
        }
        ++asked;
    }
    floodSender.join();
    silent.Shutdown();
    silentSender.join();

    EXPECT_TRUE(flooded) << "the endless line was still being taken after a minute";
    EXPECT_LT(floodTaken, std::size_t(10 << 20)) << "the endless line was taken whole";
    const std::chrono::milliseconds longest = reader.LongestAnswer();
    std::cout << "[ figures ] longest wait for the window's answer: " << longest.count() << " ms over " << asked
              << " commands beside the two clients (" << reader.LongestCommand() << "), " << alone.count()
              << " ms over 50 without them" << std::endl;
    // A generous bound: a stall, not a speed, is the fault (a socket that blocks the window holds it
    // for as long as the silent client stays connected, and the harness gives up after 20 s). On a
    // loaded machine running other programs' browsers beside it, 2 s was seen once.
    EXPECT_LT(longest, 5000ms);
    // The program's own connection still works, and the program ends as it should.
    ASSERT_EQ(reader.Command("close FormLogin"), "OK");
    EXPECT_EQ(reader.WaitForExit(), 0);
}

}  // namespace
}  // namespace quillby::e2e
