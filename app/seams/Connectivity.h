#pragma once

namespace quillby {

// Whether the machine has a network connection (the connectivity watch asks every 2 s).
class IConnectivity {
public:
    virtual ~IConnectivity() = default;
    virtual bool IsConnected() = 0;
};

// Connected when an interface other than loopback is up and running with an address. When the
// store itself lives on this machine (the demo and test stores on 127.0.0.1), a running
// loopback interface is enough.
class SystemConnectivity final : public IConnectivity {
public:
    explicit SystemConnectivity(bool storeIsLocal) : storeIsLocal_(storeIsLocal) { }
    bool IsConnected() override;

private:
    bool storeIsLocal_;
};

}  // namespace quillby
