// Start-up time: from starting the process to its first window on the screen, the reader (no
// stored sign-in, so the login dialog) beside a minimal Qt widgets program (one window, a focused
// line edit) built in the same tree. Warm (files in the page cache) and cold (page cache dropped
// before every start; needs root, else said so and skipped). Each figure is the median of the
// runs, the two programs taking turns. Also the resident size of the reader's processes (it and
// the helpers it started) when its first window showed.
// Run under a display: xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/bench_app_startup [runs] [other nuv]...
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Start {
    double frameMs = -1;  // the awaited window's first frame
    long residentKb = 0;  // of the process group at that moment
};

// Resident size of every process in the group, in KiB.
long GroupResidentKb(pid_t group)
{
    long total = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int parent = 0, processGroup = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d %d", &state, &parent, &processGroup) != 3 ||
            processGroup != group)
            continue;
        std::ifstream status(entry.path() / "status");
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0)
                total += std::stol(line.substr(6));
    }
    return total;
}

bool DropPageCache()
{
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    drop.flush();
    return static_cast<bool>(drop);
}

// Starts `program` in a process group of its own and waits for the line "frame <window>" on the
// report pipe; then ends the group.
Start RunOnce(const std::string& program, const std::string& window)
{
    int report[2];
    if (::pipe(report) != 0)
        std::exit(2);
    const std::string fdVariable = "QUILLBY_FIRST_FRAME_FD=" + std::to_string(report[1]);
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::string(*e).rfind("QUILLBY_FIRST_FRAME_FD=", 0) != 0)
            env.push_back(*e);
    env.push_back(const_cast<char*>(fdVariable.c_str()));
    env.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The programs' own chatter stays out of the table.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    Start result;
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &files, &attributes, argv, env.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(2);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    ::close(report[1]);
    std::string lines;
    const std::string wanted = "frame " + window + "\n";
    while (lines.find(wanted) == std::string::npos) {
        pollfd ready {report[0], POLLIN, 0};
        if (::poll(&ready, 1, 30000) <= 0)
            break;
        char buffer[256];
        const ssize_t n = ::read(report[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        lines.append(buffer, static_cast<size_t>(n));
    }
    if (lines.find(wanted) != std::string::npos) {
        result.frameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        result.residentKb = GroupResidentKb(pid);
    } else {
        std::fprintf(stderr, "%s never showed %s (it reported: %s)\n", program.c_str(), window.c_str(), lines.c_str());
    }
    ::close(report[0]);
    ::kill(-pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

struct Figures {
    double baselineMs;
    std::vector<double> readerMs;  // one a reader program
    std::vector<long> readerKb;
};

// The minimal window and every reader take turns, so that a change of the machine's load
// reaches them all alike.
Figures Measure(int runs, bool cold, const std::vector<std::string>& readers)
{
    std::vector<double> baseline;
    std::vector<std::vector<double>> reader(readers.size()), resident(readers.size());
    for (int run = 0; run < runs; ++run) {
        if (cold)
            DropPageCache();
        const Start b = RunOnce(QUILLBY_MINIMAL, "MinimalWindow");
        if (b.frameMs < 0)
            std::exit(3);
        baseline.push_back(b.frameMs);
        for (size_t i = 0; i < readers.size(); ++i) {
            if (cold)
                DropPageCache();
            const Start r = RunOnce(readers[i], "FormLogin");
            if (r.frameMs < 0)
                std::exit(3);
            reader[i].push_back(r.frameMs);
            resident[i].push_back(static_cast<double>(r.residentKb));
        }
    }
    Figures figures {Median(baseline), {}, {}};
    for (size_t i = 0; i < readers.size(); ++i) {
        figures.readerMs.push_back(Median(reader[i]));
        figures.readerKb.push_back(static_cast<long>(Median(resident[i])));
    }
    return figures;
}

void Print(const char* name, const Figures& figures, const std::vector<std::string>& readers)
{
    for (size_t i = 0; i < readers.size(); ++i) {
        std::printf("%-5s minimal Qt window %7.1f ms   reader's login dialog %7.1f ms   ratio %5.2f (aim <= 2)   "
                    "reader's processes then %ld MiB resident%s%s\n",
                    name, figures.baselineMs, figures.readerMs[i], figures.readerMs[i] / figures.baselineMs,
                    figures.readerKb[i] / 1024, i == 0 ? "" : "   ", i == 0 ? "" : readers[i].c_str());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // Further arguments: other builds of the reader (an earlier one, say), measured in the same turns.
    std::vector<std::string> readers {QUILLBY_NUV};
    for (int i = 2; i < argc; ++i)
        readers.emplace_back(argv[i]);
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        std::fprintf(stderr, "bench_app_startup needs a display (run it under xvfb-run)\n");
        return 1;
    }
    // A private home without a stored sign-in: the reader shows its login dialog.
    char folder[] = "/tmp/quillby-bench-startup-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    ::setenv("HOME", folder, 1);
    ::setenv("XDG_DATA_HOME", (std::string(folder) + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (std::string(folder) + "/config").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (std::string(folder) + "/cache").c_str(), 1);
    if (std::getenv("QTWEBENGINE_DISABLE_SANDBOX") == nullptr && ::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);

    // The first start makes the database; neither program's first start is counted.
    for (const std::string& reader : readers)
        RunOnce(reader, "FormLogin");
    RunOnce(QUILLBY_MINIMAL, "MinimalWindow");

    std::printf("process start to the first window drawn, median of %d starts each, the programs taking turns\n", runs);
    Print("warm", Measure(runs, false, readers), readers);
    const bool mayDrop = ::access("/proc/sys/vm/drop_caches", W_OK) == 0 && DropPageCache();
    if (mayDrop)
        Print("cold", Measure(runs, true, readers), readers);
    else
        std::printf("cold  not measured: the page cache cannot be dropped (writing /proc/sys/vm/drop_caches needs "
                    "root)\n");
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
