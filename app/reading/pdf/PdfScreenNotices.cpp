// Full screen with its floating buttons, the right-to-left notice and the tip windows.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include "app/reading/pdf/PdfContextMenu.h"
#include "app/reading/pdf/PdfScreen.h"
#include "engines/bookview/GLBookRenderer.h"

namespace quillby {

namespace {

constexpr const char* kRightToLeftText = "หนังสือเล่มนี้เปิดอ่านจากขวาไปซ้ายตามต้นฉบับ (กดเพื่อปิดข้อความ)";

}  // namespace

void PdfScreen::ButtonFullScreenClick()
{
    Fullscreen1Click();
    if (bookView_)
        bookView_->ScrollByWheel(0);
}

void PdfScreen::Fullscreen1Click()
{
    if (fullScreen_) {
        LeaveFullScreen();
        return;
    }
    fullScreen_ = true;
    if (auto* main = qobject_cast<QMainWindow*>(window()))
        main->menuBar()->hide();
    if (bookView_)
        bookView_->SetFullScreen(true);
    panelHeadReader_->hide();
    window()->showFullScreen();
    fullScreenItem_->setText(QString::fromLatin1(kExitFullScreenCaption));
    LayOut();
    for (QWidget* control : {panelFullScreenButton_, backwardFullScreen_, forwardFullScreen_}) {
        control->show();
        control->raise();
    }
    panelBookView_->setFocus();
}

void PdfScreen::LeaveFullScreen()
{
    if (!fullScreen_)
        return;
    fullScreen_ = false;
    for (QWidget* control : {panelFullScreenButton_, backwardFullScreen_, forwardFullScreen_})
        control->hide();
    if (bookView_)
        bookView_->SetFullScreen(false);
    panelHeadReader_->show();
    if (auto* main = qobject_cast<QMainWindow*>(window()))
        main->menuBar()->show();
    window()->showMaximized();
    fullScreenItem_->setText(QString::fromLatin1(kFullScreenCaption));
    LayOut();
    panelBookView_->setFocus();
}

void PdfScreen::ShowRightToLeftHint()
{
    panelReverse_->setText(QString::fromUtf8(kRightToLeftText));
    panelReverse_->move(panelBookView_->x() + (panelBookView_->width() - panelReverse_->width()) / 2,
                        panelBookView_->y() + 10);
    panelReverse_->show();
    panelReverse_->raise();
    timerReverseHint_->start();
}

void PdfScreen::SetShowTips(bool on)
{
    checkBoxShowTips_->setChecked(on);
}

void PdfScreen::ShowTips()
{
    CloseTips();
    QWidget* main = window();
    const QRect frame = main->frameGeometry();
    const int W = frame.width();
    struct Tip {
        int width;
        int top;
        const char* text;
    };
    const Tip tips[] = {
        {550, frame.top() + frame.height() - 50,
         "คุณสามารถเคลื่อนเมาส์มาบริเวณนี้เพื่อแสดงหน้าใกล้เคียง และสามารถกดเลือกไปยังหน้าที่ต้องการ"},
        {580, frame.top() + 100, "คุณสามารถคลิกขวาที่หนังสือเพื่อแสดงและเลือกรายการควบคุม หรือกดปุ่มที่แป้นพิมพ์ตามรายการที่แสดง"},
    };
    for (const Tip& tip : tips) {
        auto* label = new QLabel(QString::fromUtf8(tip.text), nullptr, Qt::ToolTip);
        label->setObjectName(QStringLiteral("TipWindow"));
        label->setAttribute(Qt::WA_DeleteOnClose);
        label->setAttribute(Qt::WA_ShowWithoutActivating);
        QFont font = label->font();
        font.setPointSize(11);
        label->setFont(font);
        label->setGeometry(frame.left() + (W - tip.width) / 2, tip.top, tip.width, 20);
        label->show();
        tips_.push_back(label);
    }
    if (links_ && links_->closeHintTimer)
        links_->closeHintTimer->start();
}

void PdfScreen::CloseTips()
{
    for (QWidget* tip : tips_)
        tip->close();
    tips_.clear();
    if (links_ && links_->closeHintTimer)
        links_->closeHintTimer->stop();
}

}  // namespace quillby
