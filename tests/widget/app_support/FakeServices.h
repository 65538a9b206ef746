/*
 * In-memory fakes for the application's service interfaces, whose public fields tests seed before
 * a run and inspect after it. Settings and the user row are string maps; both return an empty
 * string for a missing key, so a missing key and an empty value look the same. The device identity
 * is fixed. The credential codec is reversible only under the same device id and user name. The
 * message boxes record each text with its icon and answer every confirmation with one preset flag.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "app/seams/AppServices.h"
#include "app/seams/MessageBoxes.h"

namespace quillby::test {

class FakeSettings : public ISettingsStore {
public:
    std::map<std::string, std::string> values;
    std::string Get(const std::string& name) override
    {
        auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    }
    void Set(const std::string& name, const std::string& value) override { values[name] = value; }
};

class FakeUserRow : public IUserRow {
public:
    std::map<std::string, std::string> columns;
    // Every successful SetAll is appended whole, in call order. With failWrites set, SetAll
    // returns false and leaves both the columns and this log unchanged.
    std::vector<std::vector<std::pair<std::string, std::string>>> transactions;
    bool failWrites = false;
    std::string Get(const std::string& column) override
    {
        auto it = columns.find(column);
        return it == columns.end() ? std::string() : it->second;
    }
    void Set(const std::string& column, const std::string& value) override { columns[column] = value; }
    bool SetAll(const std::vector<std::pair<std::string, std::string>>& values) override
    {
        if (failWrites)
            return false;
        transactions.push_back(values);
        for (const auto& [column, value] : values)
            columns[column] = value;
        return true;
    }
};

class FakeDevice : public IDeviceIdentity {
public:
    // A fixed id; tests compare TGlobal::DeviceId with it and also write it into the settings to
    // make a stored sign-in hold.
    std::string id = "0123456789abcdef0123456789abcdef";
    std::string DeviceId() override { return id; }
    std::string DeviceName() override { return "test-host"; }
};

// A readable stand-in for the AES credential: "ENC:" + device id + user name + value.
class FakeCodec : public ICredentialCodec {
public:
    std::string Encode(const std::string& deviceId, const std::string& userName, const std::string& value) override
    {
        return "ENC:" + deviceId + userName + value;
    }
    // Accepts only text that begins with "ENC:", the device id and the user name, and returns the
    // rest. A value encoded for user "reader" therefore fails to decode once the user name or the
    // device id changes.
    bool Decode(const std::string& stored, const std::string& deviceId, const std::string& userName,
                std::string& value) override
    {
        const std::string prefix = "ENC:" + deviceId + userName;
        if (stored.rfind(prefix, 0) != 0)
            return false;
        value = stored.substr(prefix.size());
        return true;
    }
};

class FakeLanguage : public ILanguage {
public:
    int index = 0;
    int Index() override { return index; }
    void SetIndex(int i) override { index = i; }
    // Index 0 yields a "th:" prefix and any other index "en:", so a test can tell from a caption
    // which language is selected.
    std::string Caption(const std::string& key) override { return (index == 0 ? "th:" : "en:") + key; }
};

class FakeMessages : public IMessageBoxes {
public:
    std::vector<std::string> shown;
    // The icon of each message box in `shown` (confirmations: Question).
    std::vector<MessageIcon> icons;
    // Returned by all three confirmation kinds; each confirmation is also recorded in shown with
    // the Question icon.
    bool confirm = true;
    void Warning(QWidget*, const QString& text) override { Show(text, MessageIcon::Warning); }
    void Information(QWidget*, const QString& text) override { Show(text, MessageIcon::Information); }
    void Message(QWidget*, const QString&, const QString& text, MessageIcon icon) override { Show(text, icon); }
    bool ConfirmYesCancel(QWidget*, const QString& text) override { return Confirm(text); }
    bool ConfirmYesNo(QWidget*, const QString& text) override { return Confirm(text); }
    bool ConfirmOkCancel(QWidget*, const QString& text) override { return Confirm(text); }

private:
    void Show(const QString& text, MessageIcon icon)
    {
        shown.push_back(text.toStdString());
        icons.push_back(icon);
    }
    bool Confirm(const QString& text)
    {
        Show(text, MessageIcon::Question);
        return confirm;
    }
};

}  // namespace quillby::test
