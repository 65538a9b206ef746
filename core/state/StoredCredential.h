#pragma once

#include <optional>
#include <string>

namespace quillby {

// The stored credential: users.enc_token and users.enc_user_id hold
// EncryptString(deviceId + userName + secret, deviceId, 2).
inline constexpr const char* kNoToken = "No Token";

// True when an enc_token value means nobody is signed in without decrypting it: empty or "No Token".
bool IsNoToken(const std::string& encToken);

std::string EncryptCredential(const std::string& deviceId, const std::string& userName, const std::string& secret);

// The secret, or nullopt (nobody signed in) when the value is empty, "No Token", not hexadecimal,
// of a wrong length, or does not decrypt to deviceId + userName followed by the secret. Never throws.
std::optional<std::string> DecryptCredential(const std::string& stored, const std::string& deviceId,
                                             const std::string& userName);

}  // namespace quillby
