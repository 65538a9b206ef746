#pragma once

#include <string_view>

class QObject;
class QString;

namespace quillby {

// A part of the window that sets the captions of its own controls by their object names, so the
// window's caption table reaches each control through the area that built it.
class ICaptioned {
public:
    virtual ~ICaptioned() = default;
    // False when none of this part's controls carries the name.
    virtual bool SetCaption(std::string_view control, const QString& text) = 0;
};

// Sets the caption of the control named `control` among `root`'s descendants, whatever kind it
// is: a menu's title (its action in the menu bar follows), an action's text, a group box's title, a
// button's or a label's text. False when no control of a kind with a caption carries the name.
bool SetCaptionOfChild(QObject& root, std::string_view control, const QString& text);

// The controls below one root that its owner built, as a part of the caption table.
class ChildCaptions final : public ICaptioned {
public:
    explicit ChildCaptions(QObject& root) : root_(root) { }
    bool SetCaption(std::string_view control, const QString& text) override
    {
        return SetCaptionOfChild(root_, control, text);
    }

private:
    QObject& root_;
};

}  // namespace quillby
