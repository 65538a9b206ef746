#include "app/testhook/LineSocketServer.h"

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/support/TestEnvironment.h"

namespace quillby {
namespace {

// A client end of the socket that reads without blocking, so the server's event loop can run.
class Client {
public:
    explicit Client(const std::string& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { ::close(fd_); }

    bool Connected() const { return connected_; }
    void Send(const std::string& bytes)
    {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }
    // Everything received until `lines` whole lines are there (or five seconds passed).
    std::string Receive(int lines)
    {
        (void)QTest::qWaitFor(
            [&] {
                char buffer[65536];
                for (ssize_t n; (n = ::recv(fd_, buffer, sizeof buffer, 0)) > 0;)
                    received_.append(buffer, static_cast<size_t>(n));
                return std::count(received_.begin(), received_.end(), '\n') >= lines;
            },
            5000);
        return std::exchange(received_, {});
    }
    // Up to a line end, waiting on the socket itself.
    std::string ReceiveBlocking()
    {
        std::string bytes;
        char buffer[65536];
        while (bytes.empty() || bytes.back() != '\n') {
            pollfd ready {fd_, POLLIN, 0};
            if (::poll(&ready, 1, 5000) <= 0)
                break;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes;
    }

private:
    int fd_;
    bool connected_ = false;
    std::string received_;
};

TEST(LineSocketServer, AnswersEachLineWholeToItsOwnerOnlyAndLeavesNoFile)
{
    const std::string path = (test::MakeTempDir("line-socket") / "hook.sock").string();
    auto server = std::make_unique<LineSocketServer>(
        QString::fromStdString(path),
        [](const QByteArray& line) { return line == "big" ? QByteArray(300000, 'x') : line.toUpper(); }, nullptr);
    ASSERT_TRUE(server->Listening());
    struct stat status { };
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 077, 0u) << "group or others may connect";

    Client client(path);
    ASSERT_TRUE(client.Connected());
    // Two lines in one write, then a line split across two writes.
    client.Send("ab\ncd");
    EXPECT_EQ(client.Receive(1), "AB\n");
    client.Send("e\n");
    EXPECT_EQ(client.Receive(1), "CDE\n");
    // An answer far larger than the socket's buffer arrives whole, read by another thread as a
    // test's own process would.
    client.Send("big\n");
    auto big = std::async(std::launch::async, [&client] { return client.ReceiveBlocking(); });
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return big.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
    EXPECT_EQ(big.get(), std::string(300000, 'x') + "\n");

    server.reset();
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace quillby
