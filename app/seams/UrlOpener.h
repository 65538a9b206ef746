#pragma once

#include <QString>
#include <QUrl>

namespace quillby {

// Opens a page or a file outside the program (the desktop's browser or handler).
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual bool Open(const QUrl& url) = 0;
};

// A web page that no browser of the desktop opened is not dropped in silence: the user is told,
// over the window they work in.
class DesktopUrlOpener final : public IUrlOpener {
public:
    bool Open(const QUrl& url) override;

    static QString NoBrowserText();
};

}  // namespace quillby
