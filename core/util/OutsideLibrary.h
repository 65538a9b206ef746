#pragma once

#include <string>

namespace quillby {

// One outside library of ours, loaded by absolute path from the program's library folder the
// first time it is needed and never unloaded: a library whose window is still open would take
// its code away from under that window.
class OutsideLibrary {
public:
    OutsideLibrary(const std::string& folder, const std::string& fileName);
    OutsideLibrary(const OutsideLibrary&) = delete;
    OutsideLibrary& operator=(const OutsideLibrary&) = delete;
    // Deliberately leaves the library loaded.
    ~OutsideLibrary() = default;

    // Loads the library unless it is loaded; false when it cannot be (tried again next time).
    bool Load();
    // The address of an exported symbol, nullptr when the library is not loaded or lacks it.
    void* Find(const char* symbol) const;
    const std::string& Path() const { return path_; }
    // dlerror() of the last failed load.
    const std::string& LoadError() const { return loadError_; }

private:
    std::string path_;
    void* handle_ = nullptr;
    std::string loadError_;
};

}  // namespace quillby
