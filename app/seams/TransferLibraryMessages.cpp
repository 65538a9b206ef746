/*
 * Wraps another set of message boxes and replaces the first offline message shown through Warning,
 * Information or Message with a transfer-library fault message, when the fault source reports a
 * fault. The told_ flag makes this happen at most once. Confirmations pass through unchanged.
 */
#include "app/seams/TransferLibraryMessages.h"

namespace quillby {
namespace {

// What every area shows when a store call brings no answer.
const QString kOffline = QString::fromUtf8("Internet connection appear to be offline.\rไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้");

}  // namespace

TransferLibraryMessages::TransferLibraryMessages(std::unique_ptr<IMessageBoxes> boxes, FaultSource fault)
    : boxes_(std::move(boxes)), fault_(std::move(fault))
{ }

QString TransferLibraryMessages::FaultMessage(const TransferLibraryFault& fault)
{
    const QString library = QString::fromStdString(fault.library);
    // The library name fills both %1 places, the English one and the Thai one.
    return QString::fromUtf8("The transfer library %1 is missing or unusable, so the program cannot connect to the "
                             "server. Please install libcurl or reinstall the program.\r"
                             "ไม่พบไลบรารีรับส่งข้อมูล %1 หรือใช้งานไม่ได้ โปรแกรมจึงเชื่อมต่อเซิร์ฟเวอร์ไม่ได้ "
                             "กรุณาติดตั้ง libcurl หรือติดตั้งโปรแกรมใหม่")
        .arg(library);
}

QString TransferLibraryMessages::InPlaceOf(const QString& text)
{
    // The whole text is compared with kOffline, so only that exact text is replaced. Once told_ is
    // set, every text passes through.
    if (told_ || text != kOffline)
        return text;
    const std::optional<TransferLibraryFault> fault = fault_();
    // Without a recorded fault told_ stays false, so a later offline message can still be replaced
    // once a fault appears.
    if (!fault)
        return text;
    told_ = true;
    return FaultMessage(*fault);
}

void TransferLibraryMessages::Warning(QWidget* owner, const QString& text)
{
    boxes_->Warning(owner, InPlaceOf(text));
}

void TransferLibraryMessages::Information(QWidget* owner, const QString& text)
{
    boxes_->Information(owner, InPlaceOf(text));
}

void TransferLibraryMessages::Message(QWidget* owner, const QString& caption, const QString& text, MessageIcon icon)
{
    boxes_->Message(owner, caption, InPlaceOf(text), icon);
}

// Confirmations are passed on as they are; their texts are never replaced.
bool TransferLibraryMessages::ConfirmYesCancel(QWidget* owner, const QString& text)
{
    return boxes_->ConfirmYesCancel(owner, text);
}

bool TransferLibraryMessages::ConfirmYesNo(QWidget* owner, const QString& text)
{
    return boxes_->ConfirmYesNo(owner, text);
}

bool TransferLibraryMessages::ConfirmOkCancel(QWidget* owner, const QString& text)
{
    return boxes_->ConfirmOkCancel(owner, text);
}

}  // namespace quillby
