#pragma once

#include <memory>

#include "app/seams/AppServices.h"
#include "core/lang/LanguageCaptions.h"

namespace quillby {

class StoreClient;

// The services over core/: settings file, local database, device identity, stored credential,
// store client, language files.
class RealSettingsStore final : public ISettingsStore {
public:
    std::string Get(const std::string& name) override;
    void Set(const std::string& name, const std::string& value) override;
};

class RealUserRow final : public IUserRow {
public:
    std::string Get(const std::string& column) override;  // "" when it cannot be read
    void Set(const std::string& column, const std::string& value) override;
    bool SetAll(const std::vector<std::pair<std::string, std::string>>& columns) override;
};

class RealDeviceIdentity final : public IDeviceIdentity {
public:
    std::string DeviceId() override;
    std::string DeviceName() override;
};

class RealCredentialCodec final : public ICredentialCodec {
public:
    std::string Encode(const std::string& deviceId, const std::string& userName, const std::string& value) override;
    bool Decode(const std::string& stored, const std::string& deviceId, const std::string& userName,
                std::string& value) override;
};

// The login's store methods on the process's one store client.
class RealLoginStore final : public ILoginStore {
public:
    explicit RealLoginStore(StoreClient& client) : client_(client) { }
    std::string UserLoginStartNuvAndKWP(const std::string& deviceId, const std::string& deviceName,
                                        const std::string& facebookId, const std::string& userName,
                                        const std::string& password) override;
    std::string GetUserInfo(const std::string& token) override;
    std::string RequestNewPassword(const std::string& userName) override;

    // The store's host is this machine (the demo and test stores).
    static bool StoreIsLocal();

private:
    StoreClient& client_;
};

class RealDatabaseMaintenance final : public IDatabaseMaintenance {
public:
    bool UpgradeDatabase(std::string& error) override;
    void DeleteDatabaseFile() override;
    void DeleteResourceFolder() override;
};

class RealLanguage final : public ILanguage {
public:
    RealLanguage();

    int Index() override;
    void SetIndex(int index) override;
    std::string Caption(const std::string& keyWord) override;

private:
    LanguageCaptions captions_;
};

}  // namespace quillby
