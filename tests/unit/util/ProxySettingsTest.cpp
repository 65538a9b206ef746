#include <gtest/gtest.h>

#include "core/util/ProxySettings.h"

#include <cstdlib>

namespace quillby {
namespace {

class ProxySettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY",
                                 "no_proxy", "NO_PROXY"})
            unsetenv(name);
    }
};

TEST_F(ProxySettings, NoProxyKeepsTheEarlierValue)
{
    TGlobal global;
    EXPECT_FALSE(ReadProxySettings(global));
    EXPECT_EQ(global.ProxyServer(), "");
    global.SetProxy("earlier:8080", "earlier.local");
    setenv("http_proxy", "", 1);  // empty counts as not set
    EXPECT_FALSE(ReadProxySettings(global));
    EXPECT_EQ(global.ProxyServer(), "earlier:8080");
    EXPECT_EQ(global.NoProxy(), "earlier.local");
}

TEST_F(ProxySettings, ChoosesByPrecedence)
{
    const struct {
        std::vector<std::pair<const char*, const char*>> env;
        const char* expected;
    } cases[] = {
        {{{"all_proxy", "socks5://all:1080"}}, "socks5://all:1080"},
        {{{"ALL_PROXY", "ALL:1"}}, "ALL:1"},
        {{{"http_proxy", "http://h:3128"}, {"all_proxy", "a:1"}}, "http://h:3128"},
        {{{"https_proxy", "http://s:3129"}, {"http_proxy", "h:1"}, {"all_proxy", "a:1"}}, "http://s:3129"},
        {{{"HTTPS_PROXY", "S:1"}, {"http_proxy", "h:1"}}, "S:1"},
        {{{"https_proxy", "s:1"}, {"HTTPS_PROXY", "S:1"}}, "s:1"},
    };
    for (const auto& c : cases) {
        SetUp();
        for (const auto& [name, value] : c.env)
            setenv(name, value, 1);
        TGlobal global;
        EXPECT_TRUE(ReadProxySettings(global));
        EXPECT_EQ(global.ProxyServer(), c.expected);
    }
}

TEST_F(ProxySettings, NoProxyHostsComeAlong)
{
    setenv("http_proxy", "proxy:3128", 1);
    setenv("no_proxy", "localhost,127.0.0.1,.example.com", 1);
    TGlobal global;
    EXPECT_TRUE(ReadProxySettings(global));
    EXPECT_EQ(global.NoProxy(), "localhost,127.0.0.1,.example.com");
    unsetenv("no_proxy");
    setenv("NO_PROXY", "*", 1);
    EXPECT_TRUE(ReadProxySettings(global));
    EXPECT_EQ(global.NoProxy(), "*");
}

}  // namespace
}  // namespace quillby
