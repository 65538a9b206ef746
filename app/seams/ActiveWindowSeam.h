#pragma once

#include "app/seams/ForegroundWatch.h"

class QWidget;

namespace quillby {

// Which window is in front, for the foreground watch.
class IActiveWindow {
public:
    virtual ~IActiveWindow() = default;
    virtual ForegroundWatch::Front Front() = 0;
};

// Over QApplication::activeWindow(): none means another program's window is in front; a message
// box or the footnote dialog is one of the program's own dialogs.
class QtActiveWindow final : public IActiveWindow {
public:
    explicit QtActiveWindow(const QWidget* mainWindow) : mainWindow_(mainWindow) { }
    ForegroundWatch::Front Front() override;

private:
    const QWidget* mainWindow_;
};

}  // namespace quillby
