// A plain data race between a worker thread and a slot the event loop runs, with nothing to order
// them. The ThreadSanitizer build runs it with the project's suppressions and expects the report:
// if a suppression ever hides races whose stack passes through Qt's event loop, this fails.
#include <QCoreApplication>
#include <QTimer>

#include <thread>

namespace {

int g_plantedCounter = 0;

void WorkerWritesThePlantedCounter()
{
    g_plantedCounter = 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::thread worker(WorkerWritesThePlantedCounter);
    QTimer::singleShot(0, &application, [&application] {
        g_plantedCounter = 2;
        application.quit();
    });
    const int status = QCoreApplication::exec();
    worker.join();
    return status + g_plantedCounter;
}
