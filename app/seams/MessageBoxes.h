#pragma once

#include <QString>

class QWidget;

namespace quillby {

// The icon a message box shows beside its text.
enum class MessageIcon { None, Information, Warning, Critical, Question };

// Message boxes and confirmations, so tests can answer them without a display. The boxes the
// program shows have an empty caption unless one is given.
class IMessageBoxes {
public:
    virtual ~IMessageBoxes() = default;
    // A warning with the warning icon.
    virtual void Warning(QWidget* owner, const QString& text) = 0;
    // A plain information message.
    virtual void Information(QWidget* owner, const QString& text) = 0;
    // A message with its own caption and icon.
    virtual void Message(QWidget* owner, const QString& caption, const QString& text, MessageIcon icon) = 0;
    // Confirmations; true only for Yes (or OK), whatever else closed the box.
    virtual bool ConfirmYesCancel(QWidget* owner, const QString& text) = 0;
    virtual bool ConfirmYesNo(QWidget* owner, const QString& text) = 0;
    virtual bool ConfirmOkCancel(QWidget* owner, const QString& text) = 0;
};

class QtMessageBoxes final : public IMessageBoxes {
public:
    void Warning(QWidget* owner, const QString& text) override;
    void Information(QWidget* owner, const QString& text) override;
    void Message(QWidget* owner, const QString& caption, const QString& text, MessageIcon icon) override;
    bool ConfirmYesCancel(QWidget* owner, const QString& text) override;
    bool ConfirmYesNo(QWidget* owner, const QString& text) override;
    bool ConfirmOkCancel(QWidget* owner, const QString& text) override;
};

}  // namespace quillby
