#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app/seams/MessageBoxes.h"
#include "core/ws/TransferLibraryFault.h"

namespace quillby {

// Message boxes that tell the user once when the transfer library cannot be used. Every store
// call then fails, and whichever area made it shows the offline message, which would send the
// user looking at the network. The first offline message after the fault is known shows the
// transfer library's message in its place; later ones stay as they are.
class TransferLibraryMessages final : public IMessageBoxes {
public:
    using FaultSource = std::function<std::optional<TransferLibraryFault>()>;

    explicit TransferLibraryMessages(std::unique_ptr<IMessageBoxes> boxes,
                                     FaultSource fault = RecordedTransferLibraryFault);

    void Warning(QWidget* owner, const QString& text) override;
    void Information(QWidget* owner, const QString& text) override;
    void Message(QWidget* owner, const QString& caption, const QString& text, MessageIcon icon) override;
    bool ConfirmYesCancel(QWidget* owner, const QString& text) override;
    bool ConfirmYesNo(QWidget* owner, const QString& text) override;
    bool ConfirmOkCancel(QWidget* owner, const QString& text) override;

    // What the user reads about the fault: English, a carriage return, Thai.
    static QString FaultMessage(const TransferLibraryFault& fault);

private:
    QString InPlaceOf(const QString& text);

    std::unique_ptr<IMessageBoxes> boxes_;
    FaultSource fault_;
    bool told_ = false;
};

}  // namespace quillby
