/*
 * Tests TqirHTTPMD5Downloader end to end against a local update store that can inject stalls,
 * error statuses and size-less responses. Each test builds a Download, which sets the downloader
 * up with a fresh folder, a target Setup.exe and a log.txt, and keeps every DownloadReport. Faults
 * are registered on the store before Execute, and Execute runs once. The test then checks the
 * final State, the target's bytes, the folder's contents, the reports and the log messages between
 * the start and finish lines.
 */
#include "app/update/UpdateDownloader.h"

#include "app/update/UpdateDialogModel.h"
#include "core/ws/DownloadTempFile.h"
#include "tests/unit/update/UpdateTeststore.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <regex>

namespace quillby {
namespace {

using test::UpdateStore;

// A download into a fresh folder, with every report and the log's messages kept.
class Download {
public:
    // stallIntervalMs goes straight to the downloader; the stall tests pass 1000 or 5000 to set it
    // against the length of the store's injected pause.
    Download(IHttpGetter& getter, const std::string& url, int stallIntervalMs = 1000)
        : folder_(test::MakeTempDir("dl")), downloader_(getter, stallIntervalMs)
    {
        // Setup fixes the URL, the target and the log path before any Execute. The callback stores
        // each report under mutex_ and then calls the hook with the lock still held, so a hook
        // must not call Reports(), which takes the same non-recursive mutex.
        downloader_.Setup(url, Target(), (folder_ / "log.txt").string(), [this](const DownloadReport& report) {
            std::lock_guard lock(mutex_);
            reports_.push_back(report);
            if (onReport_)
                onReport_(report);
        });
    }

    std::string Target() const { return (folder_ / "Setup.exe").string(); }
    const std::filesystem::path& Folder() const { return folder_; }
    TqirHTTPMD5Downloader& Downloader() { return downloader_; }
    // The hook is not guarded by mutex_, so it has to be set before Execute, as the cancel test
    // does.
    void OnReport(std::function<void(const DownloadReport&)> hook) { onReport_ = std::move(hook); }
    std::vector<DownloadReport> Reports()
    {
        std::lock_guard lock(mutex_);
        return reports_;
    }

    // The log's messages in order; every line must have the time prefix and end in LF CR.
    std::vector<std::string> LogMessages() const
    {
        // A missing log reads as empty, which yields no messages and leaves Middle's size check to
        // report the failure.
        const std::string text = ReadWholeFile((folder_ / "log.txt").string()).value_or("");
        // Group 1 captures the message after the '[DD-DD-DDDD DD:DD:DD] ' stamp.
        const std::regex line(R"(\[\d\d-\d\d-\d{4} \d\d:\d\d:\d\d\] (.*))");
        std::vector<std::string> out;
        // Lines are split on the two-byte LF CR sequence and at jumps past it, so a trailing line
        // without the terminator hits the npos check and ends the loop.
        for (size_t at = 0; at < text.size();) {
            const auto end = text.find("\n\r", at);
            if (end == std::string::npos) {
                ADD_FAILURE() << "a line without LF CR: " << text.substr(at);
                break;
            }
            std::smatch m;
            const std::string one = text.substr(at, end - at);
            if (std::regex_match(one, m, line))
                out.push_back(m[1].str());
            else
                ADD_FAILURE() << "a line without the time prefix: " << one;
            at = end + 2;
        }
        return out;
    }

private:
    std::filesystem::path folder_;
    TqirHTTPMD5Downloader downloader_;
    std::mutex mutex_;
    std::vector<DownloadReport> reports_;
    std::function<void(const DownloadReport&)> onReport_;
};

// The log without its first and last lines, which carry the times.
std::vector<std::string> Middle(std::vector<std::string> messages)
{
    // With fewer than two messages the start or finish line is absent; the list is returned
    // unchanged so the caller's comparison fails too and shows the content.
    EXPECT_GE(messages.size(), 2u);
    if (messages.size() < 2)
        return messages;
    // rfind(prefix, 0) can only match at position 0, so comparing its result with 0 is a
    // starts-with test.
    EXPECT_EQ(messages.front().rfind("Log start on ", 0), 0u) << messages.front();
    EXPECT_EQ(messages.back().rfind("Log finish on ", 0), 0u) << messages.back();
    return {messages.begin() + 1, messages.end() - 1};
}

using Lines = std::vector<std::string>;

TEST(UpdateDownloader, ACompleteDownloadIsByteIdenticalAndLoggedInOrder)
{
    UpdateStore store;
    // The installer is fetched directly first, as the reference for the byte comparison after
    // Execute.
    const std::string whole = test::HttpGet(store.InstallerUrl()).body;
    ASSERT_GT(whole.size(), 1000000u);
    Download d(store.Getter(), store.InstallerUrl());
    d.Downloader().Execute();

    EXPECT_EQ(d.Downloader().State(), DownloadReport::Completed);
    EXPECT_EQ(ReadWholeFile(d.Target()), whole);
    EXPECT_EQ(Middle(d.LogMessages()), (Lines {"Download start.", "Download succesfully completed."}));
    const auto reports = d.Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().state, DownloadReport::Completed);
    // The last report must account for every byte, with received and total both equal to the
    // file's size.
    EXPECT_EQ(reports.back().received, whole.size());
    EXPECT_EQ(reports.back().total, whole.size());
    // Minutes and seconds may be space-padded, so both '1: 5: 3' and '1:05:03' match; reports with
    // no time text are skipped.
    const std::regex time(R"(Time remaining \d+:[ \d]\d:[ \d]\d)");
    for (const auto& r : reports) {
        if (!r.timeRemaining.empty()) {
            EXPECT_TRUE(std::regex_match(r.timeRemaining, time)) << r.timeRemaining;
        }
    }
    // Only the target and the log remain, so no temporary file of the download is left beside
    // them.
    EXPECT_EQ(test::FolderNames(d.Folder()), (Lines {"Setup.exe", "log.txt"}));
}

TEST(UpdateDownloader, TheNextDownloadOfTheInstallerRemovesWhatAKilledOneLeftAndNothingElse)
{
    UpdateStore store;
    Download d(store.Getter(), store.InstallerUrl());
    // Two downloads of the installer and one of another file, killed while they wrote.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DownloadTempFile first(d.Target());
        DownloadTempFile second(d.Target());
        DownloadTempFile other(d.Folder() / "Other.exe");
        // Two temporaries for the installer's target and one for another target in the same
        // folder.
        const bool written = first.Write(std::string(400000, 'a')) && second.Write("b") && other.Write("c");
        ::_exit(written ? 0 : 1);  // no destructor runs: as if killed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Status 0 means every write in the child succeeded, so the leftovers really exist.
    ASSERT_EQ(status, 0);
    // User files named close to the temporaries: one without the leading dot, one with a .old
    // suffix and one with a five-character middle. All must survive the cleanup.
    const std::vector<std::string> own {".Setup.exe.notes", "Setup.exe.abc123.part", ".Setup.exe.abc123.part.old",
                                        ".Setup.exe.abc12.part"};
    for (const std::string& name : own)
        ASSERT_TRUE(WriteFileAtomically((d.Folder() / name).string(), "the user's"));
    const auto leftovers = [&] {
        int count = 0;
        for (const std::string& name : test::FolderNames(d.Folder()))
            count += name.starts_with(".Setup.exe.") && name.ends_with(".part") && name.size() == 22;
        return count;
    };
    // The two temporaries of the killed Setup.exe downloads, and none of the user's look-alikes.
    ASSERT_EQ(leftovers(), 2);

    d.Downloader().Execute();
    EXPECT_EQ(d.Downloader().State(), DownloadReport::Completed);
    EXPECT_EQ(leftovers(), 0);
    std::vector<std::string> names = test::FolderNames(d.Folder());
    // The temporary of Other.exe must outlive the cleanup. Once it is taken out of the list, the
    // rest must equal the user's files plus the target and the log.
    const auto otherTemporary = std::find_if(names.begin(), names.end(), [](const std::string& name) {
        return name.starts_with(".Other.exe.") && name.ends_with(".part");
    });
    ASSERT_NE(otherTemporary, names.end()) << "another file's temporary went";
    names.erase(otherTemporary);
    std::vector<std::string> expected = own;
    expected.insert(expected.end(), {"Setup.exe", "log.txt"});
    // FolderNames returns sorted names, so the expected list is sorted before the comparison.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

TEST(UpdateDownloader, AStallIsBrokenAndTheDownloadStartsAgainFromByteZero)
{
    UpdateStore store;
    const std::string whole = test::HttpGet(store.InstallerUrl()).body;
    // A single 20000 ms pause after 200000 bytes, far beyond the 1000 ms interval, aborts the
    // first attempt; 'times' 1 lets the retry run clean.
    store.AddFault({{"path", store.InstallerPath()},
                    {"kind", "stall"},
                    {"after_bytes", 200000},
                    {"stall_ms", 20000},
                    {"times", 1}});
    Download d(store.Getter(), store.InstallerUrl(), 1000);
    d.Downloader().Execute();

    EXPECT_EQ(d.Downloader().State(), DownloadReport::Completed);
    EXPECT_EQ(ReadWholeFile(d.Target()), whole);
    EXPECT_EQ(Middle(d.LogMessages()),
              (Lines {"Download start.", "Download stall detected. Aborting...", "Aborted", "Download start.",
                      "Download succesfully completed."}));
    // Each attempt began from nothing received, into a fresh temporary file.
    const auto reports = d.Reports();
    // Exactly two Downloading reports with zero received, one per attempt, so the retry did not
    // resume from byte 200000.
    EXPECT_EQ(std::count_if(
                  reports.begin(), reports.end(),
                  [](const DownloadReport& r) { return r.state == DownloadReport::Downloading && r.received == 0; }),
              2);
}

TEST(UpdateDownloader, APauseShorterThanTheLimitIsWaitedOut)
{
    UpdateStore store;
    const std::string whole = test::HttpGet(store.InstallerUrl()).body;
    // A 4000 ms pause that then resumes, under a 5000 ms interval: the downloader must wait it
    // out, so the log shows a single start.
    store.AddFault({{"path", store.InstallerPath()},
                    {"kind", "stall"},
                    {"after_bytes", 200000},
                    {"stall_ms", 4000},
                    {"resume", true},
                    {"times", 1}});
    Download d(store.Getter(), store.InstallerUrl(), 5000);
    d.Downloader().Execute();

    EXPECT_EQ(d.Downloader().State(), DownloadReport::Completed);
    EXPECT_EQ(ReadWholeFile(d.Target()), whole);
    EXPECT_EQ(Middle(d.LogMessages()), (Lines {"Download start.", "Download succesfully completed."}));
}

TEST(UpdateDownloader, ACancelDuringARestartEndsTheDownloadAndLeavesTheChosenFileAlone)
{
    UpdateStore store;
    // This fault has no 'times', and the cancel hook below counts on a second attempt starting
    // after the stall.
    store.AddFault({{"path", store.InstallerPath()}, {"kind", "stall"}, {"after_bytes", 100000}, {"stall_ms", 20000}});
    Download d(store.Getter(), store.InstallerUrl(), 1000);
    // A file already sits at the target path, and the cancelled download must neither replace nor
    // delete it.
    ASSERT_TRUE(WriteFileAtomically(d.Target(), "the user's own file"));
    int attempts = 0;
    d.OnReport([&](const DownloadReport& r) {
        // Each attempt begins with a report of nothing received: cancel as the second one begins.
        if (r.state == DownloadReport::Downloading && r.received == 0 && ++attempts == 2)
            d.Downloader().Cancel();
    });
    // Cancel is called from inside the report callback, while mutex_ is held and on whichever
    // thread delivers the report.
    d.Downloader().Execute();

    EXPECT_EQ(d.Downloader().State(), DownloadReport::Cancelled);
    EXPECT_EQ(d.Reports().back().state, DownloadReport::Cancelled);
    EXPECT_EQ(ReadWholeFile(d.Target()), "the user's own file");
    // No temporary of either attempt remains beside the user's file and the log.
    EXPECT_EQ(test::FolderNames(d.Folder()), (Lines {"Setup.exe", "log.txt"}));
    const Lines middle = Middle(d.LogMessages());
    EXPECT_EQ(std::count(middle.begin(), middle.end(), "Download canceled."), 1);
    EXPECT_EQ(std::count(middle.begin(), middle.end(), "Download succesfully completed."), 0);
    // At most two starts, because the cancel can land before or after the second attempt logs its
    // start.
    EXPECT_LE(std::count(middle.begin(), middle.end(), "Download start."), 2);
}

// A port nothing listens on.
int ClosedPort()
{
    // Binding to port 0 on loopback lets the kernel pick a free port, and getsockname reads it
    // back. Closing the socket then leaves nothing listening there, so a connection to it is
    // refused.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t length = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    close(fd);
    return ntohs(addr.sin_port);
}

TEST(UpdateDownloader, AnErrorStatusOrARefusedConnectionFailsOnceAndNeverCompletes)
{
    UpdateStore store;
    // Requests for the installer's path now answer with status 404.
    store.AddFault({{"path", store.InstallerPath()}, {"kind", "status"}, {"status", 404}});
    const struct {
        std::string url;
        const char* failure;
    } cases[] = {
        {store.InstallerUrl(), "EIdHTTPProtocolException: HTTP 404"},
        {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/Setup_02010401.exe", "EIdSocketError: network"},
    };
    // Each case gets its own Download and folder. The failure text must be the only log message
    // after the start, and no report may claim completion.
    for (const auto& c : cases) {
        Download d(store.Getter(), c.url);
        d.Downloader().Execute();
        EXPECT_EQ(d.Downloader().State(), DownloadReport::Failed) << c.url;
        EXPECT_EQ(d.Downloader().FailureText(), c.failure);
        EXPECT_EQ(Middle(d.LogMessages()), (Lines {"Download start.", c.failure}));
        for (const auto& r : d.Reports())
            EXPECT_NE(r.state, DownloadReport::Completed);
        // Only log.txt is left, so a failed download creates neither the target nor a temporary.
        EXPECT_EQ(test::FolderNames(d.Folder()), (Lines {"log.txt"}));
    }
}

TEST(UpdateDownloader, WithoutASizeTheBarStaysAtZeroOfOne)
{
    UpdateStore store;
    const std::string whole = test::HttpGet(store.InstallerUrl()).body;
    // A truncate fault in mode none, with after_bytes beyond the installer's size. The checks
    // below show that every report then carries total 0 while the whole file still arrives.
    store.AddFault({{"path", store.InstallerPath()},
                    {"kind", "truncate"},
                    {"mode", "none"},
                    {"after_bytes", 100000000},
                    {"times", 1}});
    Download d(store.Getter(), store.InstallerUrl());
    d.Downloader().Execute();

    EXPECT_EQ(d.Downloader().State(), DownloadReport::Completed);
    EXPECT_EQ(ReadWholeFile(d.Target()), whole);
    // Each report is fed to the dialog model in order, and the bar is checked after every
    // Downloading one.
    UpdateDialogModel model;
    for (const auto& r : d.Reports()) {
        EXPECT_EQ(r.total, 0u);
        EXPECT_EQ(r.timeRemaining, "");
        model.ShowProgress(r);
        if (r.state == DownloadReport::Downloading) {
            EXPECT_EQ(model.Current().barValue, 0u);
            EXPECT_EQ(model.Current().barMaximum, 1u);
        }
    }
}

TEST(UpdateDownloader, ACancelBeforeTheStartFetchesNothing)
{
    UpdateStore store;
    const std::string url = store.InstallerUrl();
    // InstallerUrl itself requests the descriptor, so the request log is cleared after it; an
    // empty Targets() then shows that Execute sent nothing.
    store.ClearRequests();
    Download d(store.Getter(), url);
    // Cancel comes before Execute, which must then end at once as Cancelled and log only the
    // cancellation.
    d.Downloader().Cancel();
    d.Downloader().Execute();
    EXPECT_EQ(d.Downloader().State(), DownloadReport::Cancelled);
    EXPECT_TRUE(store.Targets().empty());
    EXPECT_EQ(Middle(d.LogMessages()), (Lines {"Download canceled."}));
}

}  // namespace
}  // namespace quillby
