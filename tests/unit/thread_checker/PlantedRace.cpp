// Plain data races with nothing to order them, which the ThreadSanitizer build runs with the
// project's suppressions and hand-over and must report (the first argument names the race):
//   event-loop  a worker thread and a slot the event loop runs: if a suppression ever hides races
//               whose stack passes through Qt's event loop, this is not reported;
//   workers     two worker threads that both hand a call over to the event loop, one writing before
//               its hand-over and the other after its own: if hand-overs ordered their posters
//               with each other (one lock around them all), this is not reported.
#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <thread>

#include "app/tasks/HandOver.h"

namespace {

int g_workerAndEventLoopCounter = 0;
int g_twoWorkersCounter = 0;

int WorkerAndEventLoop(QCoreApplication& application)
{
    std::thread worker([] { g_workerAndEventLoopCounter = 1; });
    QTimer::singleShot(0, &application, [&application] {
        g_workerAndEventLoopCounter = 2;
        application.quit();
    });
    const int status = QCoreApplication::exec();
    worker.join();
    return status + g_workerAndEventLoopCounter;
}

int TwoWorkers(QCoreApplication& application)
{
    int callsRun = 0;
    auto handOver = [&application, &callsRun] {
        quillby::HandOver(&application, [&application, &callsRun] {
            if (++callsRun == 2)
                application.quit();
        });
    };
    // Relaxed: the checker sees no order in it, so the race stays one; it only makes the second
    // worker hand over after the first, the order a lock shared by all hand-overs would pass on.
    std::atomic<bool> firstHandedOver {false};
    std::thread first([&] {
        g_twoWorkersCounter = 1;
        handOver();
        firstHandedOver.store(true, std::memory_order_relaxed);
    });
    std::thread second([&] {
        while (!firstHandedOver.load(std::memory_order_relaxed))
            std::this_thread::yield();
        handOver();
        g_twoWorkersCounter = 2;
    });
    const int status = QCoreApplication::exec();
    first.join();
    second.join();
    return status + g_twoWorkersCounter;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "event-loop") == 0)
        return WorkerAndEventLoop(application);
    if (argc == 2 && std::strcmp(argv[1], "workers") == 0)
        return TwoWorkers(application);
    return 2;
}
