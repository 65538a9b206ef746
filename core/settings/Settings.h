#pragma once

#include <string>

namespace quillby {

// The reader's per-user settings (the Windows program kept them under
// HKCU\SOFTWARE\NuvCorporation\QuillbyLibrary): string values in the INI file
// $XDG_CONFIG_HOME/NuvCorporation/QuillbyLibrary.conf, each write made durable through a
// temporary file and a rename. Safe to call from any thread.
void SetRegistryString(const std::string& name, const std::string& value);
std::string GetRegistryString(const std::string& name);  // "" when missing
std::string GetSettingsFilePath();

}  // namespace quillby
