#include "app/testhook/LineSocketServer.h"

#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cerrno>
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
    // Sends from another thread, as far as the server takes it; true when the server closed the
    // connection before all was taken.
    std::future<bool> SendUntilClosed(std::string bytes)
    {
        return std::async(std::launch::async, [this, bytes = std::move(bytes)] {
            std::size_t sent = 0;
            while (sent < bytes.size()) {
                pollfd ready {fd_, POLLOUT, 0};
                if (::poll(&ready, 1, 5000) <= 0)
                    return false;
                const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
                if (n < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                if (n <= 0)
                    return true;
                sent += static_cast<std::size_t>(n);
            }
            return false;
        });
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

TEST(LineSocketServer, AClientThatNeverReadsOrNeverEndsItsLineHoldsUpNoOtherClient)
{
    const std::string path = (test::MakeTempDir("line-socket") / "hook.sock").string();
    LineSocketServer server(
        QString::fromStdString(path),
        [](const QByteArray& line) { return line == "big" ? QByteArray(300000, 'x') : line.toUpper(); }, nullptr);
    ASSERT_TRUE(server.Listening());

    // Answers far larger than the socket's buffers, not read for now.
    Client silent(path);
    silent.Send("big\nbig\nlast\n");
    // A line that never ends is refused once it passes the limit.
    Client flood(path);
    std::future<bool> closed = flood.SendUntilClosed(std::string(4 * LineSocketServer::kMaxLineBytes, 'y'));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return closed.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 5000));
    EXPECT_TRUE(closed.get()) << "the endless line was taken whole";

    Client other(path);
    other.Send("ab\n");
    EXPECT_EQ(other.Receive(1), "AB\n");
    // The silent client gets every answer, whole and in order, once it reads.
    const std::string big(300000, 'x');
    EXPECT_EQ(silent.Receive(3), big + "\n" + big + "\nLAST\n");
}

}  // namespace
}  // namespace quillby
