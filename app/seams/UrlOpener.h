#pragma once

#include <QUrl>

namespace quillby {

// Opens a page or a file outside the program (the desktop's browser or handler).
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    virtual bool Open(const QUrl& url) = 0;
};

class DesktopUrlOpener final : public IUrlOpener {
public:
    bool Open(const QUrl& url) override;
};

}  // namespace quillby
