#pragma once

#include <cstdlib>
#include <set>
#include <string>

#include "app/seams/AppServices.h"
#include "core/lang/LanguageFile.h"

namespace quillby::test {

// The shipped language files of the program folder, switched as the Language menu switches them.
class ShippedLanguage : public ILanguage {
public:
    int index = 0;
    std::set<std::string> missing;  // words read as if the file lacked them
    int Index() override { return index; }
    void SetIndex(int i) override { index = i; }
    std::string Caption(const std::string& word) override
    {
        return missing.count(word) ? std::string() : File(index).Caption(word);
    }
    static LanguageFile File(int index)
    {
        const char* folder = std::getenv("QUILLBY_PROGRAM_DIR");
        return LanguageFile(std::string(folder ? folder : ".") + (index == 1 ? "/English.lng" : "/Thai.lng"));
    }
};

}  // namespace quillby::test
