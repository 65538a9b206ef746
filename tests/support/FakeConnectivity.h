#pragma once

#include <atomic>

#include "app/seams/Connectivity.h"

namespace quillby::test {

// The machine's connection as the test sets it (online unless told otherwise); any thread may ask.
class FakeConnectivity final : public IConnectivity {
public:
    explicit FakeConnectivity(bool online = true) : connected(online) { }
    bool IsConnected() override { return connected; }

    std::atomic<bool> connected;
};

}  // namespace quillby::test
