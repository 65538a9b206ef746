// teststore: the local stand-in of the store, its web sites and download hosts.
#include "teststore/Options.h"
#include "teststore/TestStore.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    using namespace quillby::teststore;
    std::string error;
    const auto options = ParseOptions(argc, argv, error);
    if (!options) {
        std::cerr << (error.empty() ? "" : "teststore: " + error + "\n") << UsageText();
        return error.empty() ? 0 : 2;
    }
    // Block the stop signals in every thread; the main thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    try {
        TestStore store(*options);
        store.Start();
        std::cout << store.ReadyLine() << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
        store.Stop();
    } catch (const std::exception& e) {
        std::cerr << "teststore: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
