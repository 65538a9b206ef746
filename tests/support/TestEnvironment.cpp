#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quillby::test {
namespace {

fs::path g_root;

void SetEnv(const char* name, const fs::path& value)
{
    fs::create_directories(value);
    ::setenv(name, value.c_str(), 1);
}

fs::path EnvPath(const char* name)
{
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0')
        throw std::runtime_error(std::string(name) + " is not set; run the tests through ctest");
    return v;
}

// Points HOME and the XDG folders at a fresh home under `home`.
void UseHome(const fs::path& home)
{
    SetEnv("HOME", home / "home");
    SetEnv("XDG_DATA_HOME", home / "home/.local/share");
    SetEnv("XDG_CONFIG_HOME", home / "home/.config");
    SetEnv("XDG_CACHE_HOME", home / "home/.cache");
    SetEnv("XDG_RUNTIME_DIR", home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
}

// Ends the process when one test case runs past its limit, naming the case: the cases of an
// executable share a process, and the whole process's time-out would not say which one hung.
class CaseWatchdog {
public:
    explicit CaseWatchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { Watch(); }) { }
    ~CaseWatchdog()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_one();
        thread_.join();
    }
    void Arm(std::string name)
    {
        {
            std::lock_guard lock(mutex_);
            name_ = std::move(name);
            deadline_ = std::chrono::steady_clock::now() + limit_;
        }
        changed_.notify_one();
    }
    void Disarm()
    {
        std::lock_guard lock(mutex_);
        deadline_.reset();
    }

private:
    void Watch()
    {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (!deadline_) {
                changed_.wait(lock);
            } else if (changed_.wait_until(lock, *deadline_) == std::cv_status::timeout && deadline_ &&
                       std::chrono::steady_clock::now() >= *deadline_) {
                std::fprintf(stderr, "[  TIMEOUT ] %s did not end within %lld s\n", name_.c_str(),
                             static_cast<long long>(limit_.count()));
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::string name_;
    bool stopping_ = false;
    std::thread thread_;
};

// What each test case gets as if it ran in a process of its own: a home of its own and a time
// limit. It also notes every case's result in the file QUILLBY_CASE_LOG names, so the test run
// can count the cases however ctest groups them.
class CaseIsolation : public testing::EmptyTestEventListener {
public:
    CaseIsolation()
    {
        if (const char* limit = std::getenv("QUILLBY_CASE_TIMEOUT"); limit && std::atoi(limit) > 0)
            watchdog_.emplace(std::chrono::seconds(std::atoi(limit)));
        if (const char* log = std::getenv("QUILLBY_CASE_LOG"); log && *log)
            log_ = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }
    ~CaseIsolation() override
    {
        if (log_ >= 0)
            ::close(log_);
    }

    void OnTestStart(const testing::TestInfo& info) override
    {
        if (cases_++ > 0)
            UseHome(g_root / ("case-" + std::to_string(cases_)));
        if (watchdog_)
            watchdog_->Arm(std::string(info.test_suite_name()) + "." + info.name());
    }
    void OnTestEnd(const testing::TestInfo& info) override
    {
        if (watchdog_)
            watchdog_->Disarm();
        if (log_ < 0)
            return;
        const testing::TestResult& result = *info.result();
        const char* outcome = result.Skipped() ? "skipped " : result.Passed() ? "passed " : "failed ";
        // One write of one line: lines of processes running side by side do not mix.
        const std::string line = outcome + std::string(info.test_suite_name()) + "." + info.name() + "\n";
        [[maybe_unused]] const ssize_t written = ::write(log_, line.data(), line.size());
    }

private:
    int cases_ = 0;
    int log_ = -1;
    std::optional<CaseWatchdog> watchdog_;
};

struct RootRemover {
    ~RootRemover()
    {
        if (!g_root.empty()) {
            std::error_code ec;
            fs::remove_all(g_root, ec);
        }
    }
} g_remover;

}  // namespace

void TestEnvironment::Install()
{
    if (!g_root.empty())
        return;
    std::string pattern = (fs::temp_directory_path() / "quillby-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary test folder");
    g_root = pattern;
    fs::permissions(g_root, fs::perms::owner_all, fs::perm_options::replace);
    UseHome(g_root);
    // Only listing the tests needs no isolation.
    if (!testing::GTEST_FLAG(list_tests))
        testing::UnitTest::GetInstance()->listeners().Append(new CaseIsolation);
}

const fs::path& TestEnvironment::Root()
{
    return g_root;
}
fs::path TestEnvironment::SourceDir()
{
    return EnvPath("QUILLBY_SOURCE_DIR");
}
fs::path TestEnvironment::BuildDir()
{
    return EnvPath("QUILLBY_BUILD_DIR");
}
fs::path TestEnvironment::ProgramDir()
{
    return EnvPath("QUILLBY_PROGRAM_DIR");
}

fs::path MakeTempDir(const std::string& prefix)
{
    std::string pattern = (g_root / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

void UseFreshHome(const std::string& prefix)
{
    UseHome(MakeTempDir(prefix));
}

}  // namespace quillby::test
