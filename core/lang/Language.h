#pragma once

#include <string>

namespace quillby {

// The interface language: 0 Thai, 1 English. The index is 0 until something sets it; the
// language file's name is empty until SelectLanguageFile picks one. Safe from any thread.
inline constexpr int kLanguageThai = 0;
inline constexpr int kLanguageEnglish = 1;

int GetLanguageIndex();
void SetLanguageIndex(int index);
std::string GetLanguageFileName();  // "Thai.lng", "English.lng" or ""

// Index 0 picks "Thai.lng", 1 "English.lng"; any other index leaves the name as it was.
void SelectLanguageFile();

// At start: the setting "selectedLanguage" decides; missing or empty, Thai is chosen and "0"
// written. Any text other than "0" or "1" also means Thai. Then SelectLanguageFile.
void ChooseLanguageAtStart();

// A later choice from a menu or the login dialog: writes "selectedLanguage", sets the index and
// selects the file.
void ChangeLanguage(int index);

}  // namespace quillby
