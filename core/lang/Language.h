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

}  // namespace quillby
