#pragma once

#include <QPoint>
#include <QRect>
#include <optional>
#include <string>
#include <vector>

namespace quillby {

class BrowserView;

// What the test socket reads of views whose parts are no child widgets, as a user sees them:
// a painted shelf of covers, and a browser whose view lies in a window of its own.

class ICoverView {
public:
    struct ShownBook {
        std::string bookId;
        bool downloaded = false;  // its files are on disk
    };
    virtual ~ICoverView() = default;
    // The books in shelf order.
    virtual std::vector<ShownBook> ShownBooks() const = 0;
    // The shelf position of the cover under a point of the view, or none.
    virtual std::optional<int> PositionAt(QPoint point) = 0;
    // Where the cover at a shelf position stands in the view, or none when its page does not show.
    virtual std::optional<QRect> CoverPlace(int position) = 0;
};

class IDetachedBrowser {
public:
    virtual ~IDetachedBrowser() = default;
    // The view in its own window; null before it is made.
    virtual BrowserView* DetachedView() = 0;
};

}  // namespace quillby
