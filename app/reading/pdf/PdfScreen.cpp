#include "app/reading/pdf/PdfScreen.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include "app/reading/pdf/PdfLayout.h"
#include "app/widgets/FormParts.h"
#include "engines/bookview/GLBookRenderer.h"

namespace quillby {

namespace {

constexpr int kToolbarHeight = 50;
constexpr int kScrollBarWidth = 17;

}  // namespace

PdfScreen::PdfScreen(IBookTextureSource* textures, TAnimateThread* animations, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelReader"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#PanelReader { background-color: #505050; }"));
    BuildToolbar();
    BuildPanels();
    if (textures && animations) {
        // A window of its own, embedded in PanelBookView the first time the screen shows, so
        // the main window's own widgets are never composited through OpenGL.
        bookView_ = new GLBookRenderer(*textures, *animations);
        bookView_->setObjectName(QStringLiteral("BookView"));
    }
}

PdfScreen::~PdfScreen()
{
    // Once attached, the view belongs to its container in PanelBookView.
    if (bookView_ && !bookView_->Container())
        delete bookView_;
}

void PdfScreen::showEvent(QShowEvent* event)
{
    if (bookView_ && !bookView_->Container()) {
        bookView_->AttachToPanel(panelBookView_);
        StackOverBookView();
    }
    QWidget::showEvent(event);
}

void PdfScreen::StackOverBookView()
{
    // The book view is a native window, and a native window lies over every plain widget of the
    // main window. Its container and the panels shown over it become native windows themselves
    // (without making their ancestors native), the overlays made after the container so that
    // they stack above it.
    QWidget* container = bookView_->Container();
    container->setAttribute(Qt::WA_DontCreateNativeAncestors);
    container->winId();
    for (QWidget* overlay : overBookView_) {
        overlay->setAttribute(Qt::WA_DontCreateNativeAncestors);
        overlay->winId();
        overlay->raise();
    }
}

void PdfScreen::BuildToolbar()
{
    panelHeadReader_ = MakePanel(this, "PanelHeadReader", "QWidget#PanelHeadReader { background-color: white; }");
    struct ButtonDef {
        const char* name;
        const char* picture;
    };
    const ButtonDef buttons[] = {
        {"ButtonBack", "ui-07.dat"},
        {"ButtonSinglePage", "ui-08.dat"},
        {"ButtonTwoPage", "ui-09.dat"},
        {"ButtonPrew", "ui-10.dat"},
        {"RzBitBtnBackward", "ui-11.dat"},
        {"RzBitBtnForward", "ui-12.dat"},
        {"ButtonNext", "ui-13.dat"},
        {"ButtonViewWidth", "ui-14.dat"},
        {"ButtonViewHeight", "ui-15.dat"},
        {"ButtonFullScreen", "ui-16.dat"},
        {"RzBmpButtonPDFDayMode", "ui-24.dat"},
        {"RzBmpButtonPDFNightMode", "ui-25.dat"},
        {"RzBmpButtonPDFSepia", "ui-26.dat"},
        {"switchToLiteModeBtn", "ui-30.dat"},
        {"ButtonZoomOut", "ui-18.dat"},
    };
    int left = 8;
    for (const ButtonDef& entry : buttons) {
        MakePictureButton(panelHeadReader_, entry.name, entry.picture, QRect(left, 7, 36, 36));
        left += 40;
    }
    MakeChild<QLineEdit>(panelHeadReader_, "EditPageNumber", QRect(left + 4, 12, 52, 26))->setText(QStringLiteral("1"));
    left += 60;
    MakeChild<QLineEdit>(panelHeadReader_, "EditZoom", QRect(left + 4, 12, 48, 26))->setText(QStringLiteral("100"));
    left += 56;
    MakePictureButton(panelHeadReader_, "ButtonZoomIn", "ui-17.dat", QRect(left + 4, 7, 36, 36));
    left += 44;
    openStruct_ = MakePictureButton(panelHeadReader_, "RzBmpButtonOpenStruct", "ui-27.dat", QRect(left, 7, 36, 36));
    trackBarZoom_ = new QSlider(Qt::Horizontal, panelHeadReader_);
    trackBarZoom_->setObjectName(QStringLiteral("TrackBarZoom"));
    trackBarZoom_->setRange(50, 250);
    trackBarZoom_->setValue(100);
}

void PdfScreen::BuildPanels()
{
    panelBookView_ = MakePanel(this, "PanelBookView", "QWidget#PanelBookView { background-color: #505050; }");
    scrollBarReader_ = new QScrollBar(Qt::Vertical, this);
    scrollBarReader_->setObjectName(QStringLiteral("ScrollBarReader"));
    panelLoadingPDF_ = new QLabel(QStringLiteral("Loading pages..."), this);
    panelLoadingPDF_->setObjectName(QStringLiteral("PanelLoadingPDF"));
    panelLoadingPDF_->setAlignment(Qt::AlignCenter);
    panelLoadingPDF_->setStyleSheet(QStringLiteral("background-color: white; color: black;"));
    panelLoadingPDF_->hide();
    panelLiteModeHint_ = MakePanel(this, "PanelLiteModeHint", "background-color: white;");
    panelLiteModeHint_->resize(420, 90);
    MakePicture(panelLiteModeHint_, "liteModeHintImg", "ui-31.dat", QRect(0, 0, 390, 90));
    MakePictureButton(panelLiteModeHint_, "liteModeHintImgCloseBtn", "ui-32.dat", QRect(394, 4, 22, 22));
    panelLiteModeHint_->hide();
    // The full-screen controls lie over the book view, hidden until full screen.
    QWidget* fullScreenButtons = MakeChild<QWidget>(this, "PanelFullScreenButton", QRect(0, 0, 130, 44));
    MakePictureButton(fullScreenButtons, "ButtonCloseFullScreen", "ui-19.dat", QRect(4, 4, 36, 36));
    MakePictureButton(fullScreenButtons, "ButtonViewHeightFullSc", "ui-20.dat", QRect(46, 4, 36, 36));
    MakePictureButton(fullScreenButtons, "ButtonViewWidthFullSc", "ui-21.dat", QRect(88, 4, 36, 36));
    QWidget* backwardFull = MakePictureButton(this, "RzBitBtnBackwardFullSc", "ui-22.dat", QRect(0, 0, 48, 48));
    QWidget* forwardFull = MakePictureButton(this, "RzBitBtnForwardFullSc", "ui-29.dat", QRect(0, 0, 48, 48));
    for (QWidget* control : {fullScreenButtons, backwardFull, forwardFull}) {
        control->raise();
        control->hide();
    }
    overBookView_ = {panelLoadingPDF_, panelLiteModeHint_, fullScreenButtons, backwardFull, forwardFull};
}

void PdfScreen::LayOut()
{
    const int W = width();
    const int H = height();
    const bool headVisible = panelHeadReader_->isVisibleTo(this);
    const int headHeight = headVisible ? kToolbarHeight : 0;
    panelHeadReader_->setGeometry(0, 0, W, kToolbarHeight);
    panelBookView_->setGeometry(0, headHeight, W - kScrollBarWidth, H - headHeight);
    scrollBarReader_->setGeometry(W - kScrollBarWidth, headHeight, kScrollBarWidth, H - headHeight);
    panelLoadingPDF_->setGeometry((W - 260) / 2, layout::LoadingPanelTop(H, headVisible), 260, 22);
    const int structRight = openStruct_->x() + openStruct_->width();
    trackBarZoom_->setGeometry(structRight + 10, 12, std::max(60, panelHeadReader_->width() - structRight - 25 - 10),
                               26);
    if (panelLiteModeHint_->isVisibleTo(this))
        panelLiteModeHint_->move(0, H - panelLiteModeHint_->height() - 1);
}

void PdfScreen::WheelTurned(int delta, bool ctrl)
{
    if (ctrl) {
        trackBarZoom_->setValue(layout::ZoomAfterWheel(trackBarZoom_->value(), delta));
        if (bookView_)
            bookView_->SetZoom(trackBarZoom_->value() / 100.0);
    } else if (bookView_) {
        bookView_->ScrollByWheel(delta * 0.7);
    }
}

int PdfScreen::ZoomPosition() const
{
    return trackBarZoom_->value();
}

void PdfScreen::CloseBook()
{
    if (bookView_)
        bookView_->CloseBook();
}

bool PdfScreen::MakeViewContextCurrent()
{
    return bookView_ && bookView_->MakeContextCurrent();
}

}  // namespace quillby
