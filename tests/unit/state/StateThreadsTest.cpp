#include <gtest/gtest.h>

#include "core/state/Global.h"

#include <string>
#include <thread>
#include <vector>

namespace quillby {
namespace {

// The fields that the user-interface, render and task threads share, written and read from
// several threads at once: ThreadSanitizer fails the test if one of them is a plain field.
TEST(State, SharedFieldsAcrossThreads)
{
    TGlobal global;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&global, t] {
            for (int i = 0; i < 1000; ++i) {
                global.SetProxy("proxy" + std::to_string(t) + ":3128", "localhost");
                const std::string seen = global.ProxyServer();
                EXPECT_EQ(seen.rfind("proxy", 0), 0u);
                global.BookOpened = (i % 2) == 0;
                global.LiteModeHintEnabled = i == 999;
                global.CurrentUser->ColorMode = i % 3;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_TRUE(global.LiteModeHintEnabled.load());
    EXPECT_EQ(global.NoProxy(), "localhost");
}

}  // namespace
}  // namespace quillby
