/*
 * Adapters from the start-up and login service interfaces to the program's global helpers. They
 * cover the settings store, the local database's user row, device identity, credential encryption,
 * the store calls, database maintenance and language captions. The database calls catch
 * exceptions, log them with DebugLog and report failure through an empty string or false; the
 * other adapters forward directly.
 */
#include "app/startup/RealServices.h"

#include "core/db/DatabaseSchema.h"
#include "core/db/LocalDatabase.h"
#include "core/db/SchemaUpgrade.h"
#include "core/deploy/DeploymentSettings.h"
#include "core/lang/Language.h"
#include "core/paths/DataFolders.h"
#include "core/settings/Settings.h"
#include "core/state/DeviceId.h"
#include "core/state/StoredCredential.h"
#include "core/util/DebugLog.h"
#include "core/util/SystemInfo.h"
#include "core/ws/StoreClient.h"

namespace quillby {

std::string RealSettingsStore::Get(const std::string& name)
{
    return GetRegistryString(name);
}

void RealSettingsStore::Set(const std::string& name, const std::string& value)
{
    SetRegistryString(name, value);
}

std::string RealUserRow::Get(const std::string& column)
{
    try {
        // Each call opens a fresh LocalDatabase. On an exception the error is logged and an empty
        // string returned, so a caller cannot tell a failure from an empty column.
        return LocalDatabase().GetUserField(column);
    } catch (const std::exception& e) {
        DebugLog(std::string("GetUserField: ") + e.what());
        return {};
    }
}

void RealUserRow::Set(const std::string& column, const std::string& value)
{
    try {
        // A failed write is only logged; the caller gets no sign of it.
        LocalDatabase().SetUserField(column, value);
    } catch (const std::exception& e) {
        DebugLog(std::string("SetUserField: ") + e.what());
    }
}

bool RealUserRow::SetAll(const std::vector<std::pair<std::string, std::string>>& columns)
{
    try {
        LocalDatabase database;
        SqliteConnection connection = database.Open();
        // Every column is written inside one immediate transaction.
        TransactionGuard transaction(connection, TransactionGuard::Kind::Immediate);
        for (const auto& [column, value] : columns) {
            // Column names come from the login's fixed list; the check keeps it that way.
            if (!IsKnownColumn("users", column))
                return false;
            // The column name is pasted into the SQL text while the value is bound as a parameter,
            // which is why each name is checked first.
            connection.Execute("UPDATE users SET " + column + " = ?", {DbValue(value)});
        }
        transaction.Commit();
        return true;
    } catch (const std::exception& e) {
        DebugLog(std::string("Storing the sign-in: ") + e.what());
        return false;
    }
}

std::string RealDeviceIdentity::DeviceId()
{
    return ComputeDeviceId();
}

std::string RealDeviceIdentity::DeviceName()
{
    return GetDeviceName();
}

std::string RealCredentialCodec::Encode(const std::string& deviceId, const std::string& userName,
                                        const std::string& value)
{
    return EncryptCredential(deviceId, userName, value);
}

bool RealCredentialCodec::Decode(const std::string& stored, const std::string& deviceId, const std::string& userName,
                                 std::string& value)
{
    auto secret = DecryptCredential(stored, deviceId, userName);
    // On failure value is left as it was.
    if (!secret)
        return false;
    value = *secret;
    return true;
}

std::string RealLoginStore::UserLoginStartNuvAndKWP(const std::string& deviceId, const std::string& deviceName,
                                                    const std::string& facebookId, const std::string& userName,
                                                    const std::string& password)
{
    return client_.WsUserLoginStartNuvAndKWP(deviceId, deviceName, facebookId, userName, password);
}

std::string RealLoginStore::GetUserInfo(const std::string& token)
{
    return client_.WsGetUserInfo(token);
}

std::string RealLoginStore::RequestNewPassword(const std::string& userName)
{
    return client_.WsRequestNewPassword(userName);
}

bool RealLoginStore::StoreIsLocal()
{
    std::string host = GetDeploymentSettings().storeApiHost;
    // Cuts the text from the last colon onward, so "localhost:8080" becomes "localhost"; a host
    // with no colon is kept whole.
    host = host.substr(0, host.rfind(':') == std::string::npos ? host.size() : host.rfind(':'));
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

bool RealDatabaseMaintenance::UpgradeDatabase(std::string& error)
{
    try {
        quillby::UpgradeDatabase();
        return true;
    } catch (const std::exception& e) {
        // The exception's message goes back to Start, which shows it as a warning and stops.
        error = e.what();
        return false;
    }
}

void RealDatabaseMaintenance::DeleteDatabaseFile()
{
    quillby::DeleteDatabaseFile();
}

void RealDatabaseMaintenance::DeleteResourceFolder()
{
    DeleteFolder(GetResourceFolder());
}

int RealLanguage::Index()
{
    return GetLanguageIndex();
}

void RealLanguage::SetIndex(int index)
{
    SetLanguageIndex(index);
    // After the index is stored, the matching language file is selected.
    SelectLanguageFile();
}

// Captions are read from the executable's folder.
RealLanguage::RealLanguage() : captions_(GetExeFolder())
{ }

std::string RealLanguage::Caption(const std::string& keyWord)
{
    return captions_.Caption(keyWord);
}

}  // namespace quillby
