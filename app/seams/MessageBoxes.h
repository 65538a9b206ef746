#pragma once

#include <QString>

class QWidget;

namespace quillby {

// Message boxes and confirmations, so tests can answer them without a display.
class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // A warning with an empty caption and the warning icon.
    virtual void Warning(QWidget* owner, const QString& text) = 0;
    // A plain information message.
    virtual void Information(QWidget* owner, const QString& text) = 0;
    // A confirmation with Yes and Cancel; true for Yes.
    virtual bool ConfirmYesCancel(QWidget* owner, const QString& text) = 0;
};

class QtMessageBoxes final : public IMessageBoxes {
public:
    void Warning(QWidget* owner, const QString& text) override;
    void Information(QWidget* owner, const QString& text) override;
    bool ConfirmYesCancel(QWidget* owner, const QString& text) override;
};

}  // namespace quillby
