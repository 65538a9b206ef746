// Full screen with its floating buttons, the right-to-left notice and the tip windows.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "app/reading/pdf/PdfContextMenu.h"
#include "app/reading/pdf/PdfScreen.h"
#include "app/reading/pdf/TipPlacement.h"
#include "app/widgets/Text.h"
#include "engines/bookview/GLBookRenderer.h"

namespace quillby {

namespace {

constexpr const char* kRightToLeftText = "หนังสือเล่มนี้เปิดอ่านจากขวาไปซ้ายตามต้นฉบับ (กดเพื่อปิดข้อความ)";
constexpr const char* kLowerTipText = "คุณสามารถเคลื่อนเมาส์มาบริเวณนี้เพื่อแสดงหน้าใกล้เคียง และสามารถกดเลือกไปยังหน้าที่ต้องการ";
constexpr const char* kUpperTipText = "คุณสามารถคลิกขวาที่หนังสือเพื่อแสดงและเลือกรายการควบคุม หรือกดปุ่มที่แป้นพิมพ์ตามรายการที่แสดง";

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
    toolbar_.panel->hide();
    window()->showFullScreen();
    menu_.fullScreenItem->setText(QString::fromLatin1(kExitFullScreenCaption));
    LayOut();
    for (QWidget* control : {fullScreenButtons_.panel, fullScreenButtons_.backward, fullScreenButtons_.forward}) {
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
    for (QWidget* control : {fullScreenButtons_.panel, fullScreenButtons_.backward, fullScreenButtons_.forward})
        control->hide();
    if (bookView_)
        bookView_->SetFullScreen(false);
    toolbar_.panel->show();
    if (auto* main = qobject_cast<QMainWindow*>(window()))
        main->menuBar()->show();
    window()->showMaximized();
    menu_.fullScreenItem->setText(QString::fromLatin1(kFullScreenCaption));
    LayOut();
    panelBookView_->setFocus();
}

void PdfScreen::ShowRightToLeftHint()
{
    rightToLeft_.notice->setText(Q(kRightToLeftText));
    rightToLeft_.notice->move(panelBookView_->x() + (panelBookView_->width() - rightToLeft_.notice->width()) / 2,
                              panelBookView_->y() + 10);
    rightToLeft_.notice->show();
    rightToLeft_.notice->raise();
    rightToLeft_.timer->start();
    PlaceTips();
}

void PdfScreen::ShowTips()
{
    CloseTips();
    for (const char* text : {kLowerTipText, kUpperTipText}) {
        auto* label = new QLabel(Q(text), nullptr, Qt::ToolTip);
        label->setObjectName(QStringLiteral("TipWindow"));
        label->setAttribute(Qt::WA_DeleteOnClose);
        label->setAttribute(Qt::WA_ShowWithoutActivating);
        label->setAlignment(Qt::AlignCenter);
        QFont font = label->font();
        font.setPointSize(11);
        label->setFont(font);
        tips_.windows.push_back(label);
    }
    PlaceTips();
    for (QWidget* tip : tips_.windows)
        tip->show();
    if (links_ && links_->closeHintTimer)
        links_->closeHintTimer->start();
}

void PdfScreen::ShowTipsOnceThePageShows()
{
    CloseTips();
    if (!bookView_) {
        ShowTips();
        return;
    }
    // The tip windows take a while to make: they follow the first frame whose page is sharp, so
    // the page does not wait for them. A page that cannot render (its pack is missing) holds
    // them back no longer than a second (tips_.waitForPage).
    const unsigned opening = session_.Opening();
    tips_.pendingOpening = opening;
    tips_.pageShownWatch = connect(bookView_, &GLBookRenderer::FramePainted, this, [this, opening] {
        if (tips_.pendingOpening == opening && bookView_->Model().CurrentRowSharp())
            QTimer::singleShot(0, this, [this, opening] { ShowPendingTips(opening); });
    });
    QTimer::singleShot(tips_.waitForPage, this, [this, opening] { ShowPendingTips(opening); });
}

void PdfScreen::ShowPendingTips(unsigned opening)
{
    if (tips_.pendingOpening != opening || !session_.Current(opening))
        return;
    ShowTips();
}

void PdfScreen::PlaceTips()
{
    if (tips_.windows.size() != 2)
        return;
    // The first tip lies over the thumbnails' strip at the window's foot, the second under the
    // toolbar; each as wide as its text needs (the Thai line is wider than its nominal width at
    // this size), whole on the screen and clear of the notices and panels over the book.
    const QRect frame = window()->frameGeometry();
    const QRect screen = window()->screen() ? window()->screen()->geometry() : frame;
    std::vector<QRect> keepClear;
    if (rightToLeft_.notice->isVisible())
        keepClear.emplace_back(rightToLeft_.notice->mapToGlobal(QPoint(0, 0)), rightToLeft_.notice->size());
    for (QObject* child : children()) {
        auto* panel = qobject_cast<QWidget*>(child);
        if (panel && panel->isWindow() && panel->isVisible())
            keepClear.push_back(panel->frameGeometry());
    }
    const struct {
        int width;
        int top;
        bool downward;
    } places[] = {{550, frame.top() + frame.height() - 50, false}, {580, frame.top() + 100, true}};
    for (std::size_t i = 0; i < tips_.windows.size(); ++i) {
        QWidget* tip = tips_.windows[i];
        const QSize needed = tip->sizeHint();
        const int width = std::max(places[i].width, needed.width() + 8);
        const int height = std::max(20, needed.height());
        const QRect wished(frame.left() + (frame.width() - width) / 2, places[i].top, width, height);
        tip->setGeometry(layout::PlaceTip(wished, screen, keepClear, places[i].downward));
    }
}

void PdfScreen::CloseTips()
{
    tips_.pendingOpening = 0;
    disconnect(tips_.pageShownWatch);
    for (QWidget* tip : tips_.windows)
        tip->close();
    tips_.windows.clear();
    if (links_ && links_->closeHintTimer)
        links_->closeHintTimer->stop();
}

}  // namespace quillby
