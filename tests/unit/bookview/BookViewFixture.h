#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engines/bookview/BookViewModel.h"
#include "tests/unit/bookview/FakeTextureSource.h"

namespace quillby::test {

// A clock the test moves by hand.
class ManualClock : public IAnimationClock {
public:
    std::uint32_t NowMs() const override { return now; }
    std::uint32_t now = 1000;
};

// A model attached to an 800 x 600 panel (row width 790, quad height 1120) over the fake
// factory, recording its events. Animations are stepped by hand.
class BookViewFixture : public ::testing::Test {
protected:
    static constexpr int kPanelWidth = 800;
    static constexpr int kPanelHeight = 600;

    BookViewFixture()
    {
        model.SetOnViewEvent([this](const std::string& name, double value) { events.emplace_back(name, value); });
        model.Attach(kPanelWidth, kPanelHeight);
    }

    void Open(int pageCount, int pagesPerRow = 1)
    {
        model.SetPagesPerRow(pagesPerRow);
        model.OpenBook("4711", pageCount, 10, "/books/4711/");
        events.clear();
    }

    // Runs the animations to their end.
    void Settle()
    {
        for (int i = 0; i < 100 && AnyRunning(); ++i) {
            clock.now += 20;
            animations.Tick();
        }
    }

    std::vector<int> RowPages() const
    {
        std::vector<int> pages;
        for (const auto& row : model.PageRows())
            pages.push_back(row->page);
        return pages;
    }

    // Screen y (pixels from the top edge) of a page row's top, as painted now.
    double ScreenTop(int row) const { return model.Zoom() * (model.RowTop(row) + model.ScrollPosition().Y()); }

    int RowOfPage(int page) const
    {
        for (int k = 0; k < BookViewModel::kPageRowCount; ++k)
            if (model.PageRows()[k]->page == page)
                return k;
        return -1;
    }

    std::vector<double> EventValues(const std::string& name) const
    {
        std::vector<double> values;
        for (const auto& [n, v] : events)
            if (n == name)
                values.push_back(v);
        return values;
    }

    bool AnyRunning() const
    {
        for (const TAnimationProperty* p : animations.Properties())
            if (p->Running)
                return true;
        return false;
    }

    ManualClock clock;
    TAnimateThread animations;
    FakeTextureSource textures;
    BookViewModel model {textures, ViewAnimation {animations, clock}};
    std::vector<std::pair<std::string, double>> events;
};

}  // namespace quillby::test
