#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quillby {

// The outside world as the start-up sequence and the login see it. Each is a small interface
// with a real implementation over core/ (RealServices) and fakes in the tests.

// Per-user settings ("selectedLanguage", "nuv device id", ...).
class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;
    virtual std::string Get(const std::string& name) = 0;
    virtual void Set(const std::string& name, const std::string& value) = 0;
};

// The single `users` row of the local database.
class IUserRow {
public:
    virtual ~IUserRow() = default;
    virtual std::string Get(const std::string& column) = 0;
    virtual void Set(const std::string& column, const std::string& value) = 0;
    // Writes all columns in one transaction; false (and nothing written) on failure.
    virtual bool SetAll(const std::vector<std::pair<std::string, std::string>>& columns) = 0;
};

// Device identifier and computer name.
class IDeviceIdentity {
public:
    virtual ~IDeviceIdentity() = default;
    virtual std::string DeviceId() = 0;  // 32 lower-case hexadecimal characters
    virtual std::string DeviceName() = 0;  // "" when unknown
};

// The stored credential (users.enc_token / users.enc_user_id).
class ICredentialCodec {
public:
    virtual ~ICredentialCodec() = default;
    virtual std::string Encode(const std::string& deviceId, const std::string& userName, const std::string& value) = 0;
    // The value back, or false when the text means "nobody is signed in" (empty, "No Token",
    // not hexadecimal, or not starting with device id + user name).
    virtual bool Decode(const std::string& stored, const std::string& deviceId, const std::string& userName,
                        std::string& value) = 0;
};

// The store methods the login uses; each returns the raw reply text, "" on any failure.
class ILoginStore {
public:
    virtual ~ILoginStore() = default;
    virtual std::string UserLoginStartNuvAndKWP(const std::string& deviceId, const std::string& deviceName,
                                                const std::string& facebookId, const std::string& userName,
                                                const std::string& password) = 0;
    virtual std::string GetUserInfo(const std::string& token) = 0;
    virtual std::string RequestNewPassword(const std::string& userName) = 0;
};

// The local database's life: creation/upgrade and the two delete commands of the login.
class IDatabaseMaintenance {
public:
    virtual ~IDatabaseMaintenance() = default;
    // Creates or upgrades; false with a message when start-up cannot go on.
    virtual bool UpgradeDatabase(std::string& error) = 0;
    virtual void DeleteDatabaseFile() = 0;
    virtual void DeleteResourceFolder() = 0;
};

// The interface language and its captions.
class ILanguage {
public:
    virtual ~ILanguage() = default;
    virtual int Index() = 0;
    virtual void SetIndex(int index) = 0;  // also picks the language file
    virtual std::string Caption(const std::string& keyWord) = 0;  // "Caption_" + keyWord; "" when missing
};

}  // namespace quillby
