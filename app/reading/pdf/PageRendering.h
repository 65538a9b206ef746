#pragma once

#include <functional>
#include <string>

#include "engines/bookview/TextureFactoryAdapter.h"

namespace quillby {

// What the page-image screen sets on the page renderer behind the book view: the colour mode,
// the reading direction of the next opening, and who hears of a damaged pack file. The engines
// never read the user's settings; the screen hands them over here.
class IPageRendering {
public:
    using PackDamaged = std::function<void(const std::string& bookId)>;

    virtual ~IPageRendering() = default;
    virtual void SetColorMode(int mode) = 0;  // 0 day, 1 night, 2 sepia
    virtual void SetInvertReadDirection(bool invert) = 0;
    virtual void SetOnPackDamaged(PackDamaged callback) = 0;
    // The next opening counts as not rendered yet.
    virtual void ClearBookOpened() = 0;
};

// Over the program's texture factory.
class FactoryPageRendering final : public IPageRendering {
public:
    explicit FactoryPageRendering(TextureFactoryAdapter& adapter) : adapter_(adapter) { }
    // The factory outlives the screens; its handler must not outlive whoever set it.
    ~FactoryPageRendering() override { adapter_.Factory().OnPackDamaged = nullptr; }
    FactoryPageRendering(const FactoryPageRendering&) = delete;
    FactoryPageRendering& operator=(const FactoryPageRendering&) = delete;
    void SetColorMode(int mode) override { adapter_.Factory().SetColorMode(mode); }
    void SetInvertReadDirection(bool invert) override { adapter_.SetInvertReadDirection(invert); }
    void SetOnPackDamaged(PackDamaged callback) override
    {
        if (!callback) {
            adapter_.Factory().OnPackDamaged = nullptr;
            return;
        }
        adapter_.Factory().OnPackDamaged = [cb = std::move(callback)](const std::string& bookId, const std::string&) {
            cb(bookId);
        };
    }
    void ClearBookOpened() override { adapter_.Factory().ClearBookOpened(); }

private:
    TextureFactoryAdapter& adapter_;
};

}  // namespace quillby
