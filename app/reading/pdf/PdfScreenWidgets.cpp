// The screen's widgets: the toolbar, the panels over the book view, their wiring and layout.
#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>

#include "app/reading/pdf/ColourModes.h"
#include "app/reading/pdf/PdfLayout.h"
#include "app/reading/pdf/PdfScreen.h"
#include "app/reading/pdf/ZoomRules.h"
#include "app/widgets/FormParts.h"
#include "engines/bookview/GLBookRenderer.h"

namespace quillby {

namespace {

constexpr int kToolbarHeight = 50;
constexpr int kScrollBarWidth = 17;
constexpr int kNoticeInterval = 30000;

}  // namespace

void PdfScreen::BuildToolbar()
{
    panelHeadReader_ = MakePanel(this, "PanelHeadReader", "QWidget#PanelHeadReader { background-color: white; }");
    struct ButtonDef {
        const char* name;
        const char* picture;
        const char* hint;
    };
    const ButtonDef buttons[] = {
        {"ButtonBack", "ui-07.dat", "Back to my shelf"},
        {"ButtonSinglePage", "ui-08.dat", "Single page"},
        {"ButtonTwoPage", "ui-09.dat", "Two page"},
        {"ButtonPrew", "ui-10.dat", "Previous page"},
        {"RzBitBtnBackward", "ui-11.dat", "Previous section"},
        {"RzBitBtnForward", "ui-12.dat", "Next section"},
        {"ButtonNext", "ui-13.dat", "Next page"},
        {"ButtonViewWidth", "ui-14.dat", "Fit width"},
        {"ButtonViewHeight", "ui-15.dat", "Fit height"},
        {"ButtonFullScreen", "ui-16.dat", "View in Full screen"},
        {"RzBmpButtonPDFDayMode", "ui-24.dat", "Day mode"},
        {"RzBmpButtonPDFNightMode", "ui-25.dat", "Night mode"},
        {"RzBmpButtonPDFSepia", "ui-26.dat", "Sepia mode"},
        {"switchToLiteModeBtn", "ui-30.dat", "Switch to Lite Mode"},
        {"ButtonZoomOut", "ui-18.dat", "Zoom out"},
    };
    int left = 8;
    for (const ButtonDef& entry : buttons) {
        MakePictureButton(panelHeadReader_, entry.name, entry.picture, QRect(left, 7, 36, 36))
            ->setToolTip(QString::fromUtf8(entry.hint));
        left += 40;
    }
    editPageNumber_ = MakeChild<QLineEdit>(panelHeadReader_, "EditPageNumber", QRect(left + 4, 12, 40, 26));
    editPageNumber_->setText(QStringLiteral("1"));
    editPageNumber_->setAttribute(Qt::WA_InputMethodEnabled, false);
    labelPageNumber_ = MakeChild<QLabel>(panelHeadReader_, "LabelPageNumber", QRect(left + 46, 12, 44, 26));
    labelPageNumber_->setText(QStringLiteral("/"));
    left += 92;
    editZoom_ = MakeChild<QLineEdit>(panelHeadReader_, "EditZoom", QRect(left + 4, 12, 40, 26));
    editZoom_->setText(QStringLiteral("100"));
    editZoom_->setAttribute(Qt::WA_InputMethodEnabled, false);
    MakeChild<QLabel>(panelHeadReader_, "LabelPercent", QRect(left + 46, 12, 14, 26))->setText(QStringLiteral("%"));
    left += 62;
    MakePictureButton(panelHeadReader_, "ButtonZoomIn", "ui-17.dat", QRect(left + 4, 7, 36, 36))
        ->setToolTip(QStringLiteral("Zoom in"));
    left += 44;
    openStruct_ = MakePictureButton(panelHeadReader_, "RzBmpButtonOpenStruct", "ui-27.dat", QRect(left, 7, 36, 36));
    openStruct_->setToolTip(QStringLiteral("Open mulimedia"));
    openStruct_->hide();
    trackBarZoom_ = new QSlider(Qt::Horizontal, panelHeadReader_);
    trackBarZoom_->setObjectName(QStringLiteral("TrackBarZoom"));
    trackBarZoom_->setRange(pdfreading::kZoomMin, pdfreading::kZoomMax);
    trackBarZoom_->setValue(100);
    checkBoxShowTips_ = MakeChild<QCheckBox>(panelHeadReader_, "CheckBoxShowTips", QRect(0, 0, 10, 10));
    checkBoxShowTips_->setChecked(true);
    checkBoxShowTips_->hide();
}

void PdfScreen::BuildPanels()
{
    panelBookView_ = MakePanel(this, "PanelBookView", "QWidget#PanelBookView { background-color: #505050; }");
    scrollBarReader_ = new QScrollBar(Qt::Vertical, this);
    scrollBarReader_->setObjectName(QStringLiteral("ScrollBarReader"));
    scrollBarReader_->setRange(1, 1);
    panelLoadingPDF_ = new QLabel(QStringLiteral("Loading pages..."), this);
    panelLoadingPDF_->setObjectName(QStringLiteral("PanelLoadingPDF"));
    panelLoadingPDF_->setAlignment(Qt::AlignCenter);
    panelLoadingPDF_->setStyleSheet(QStringLiteral("background-color: white; color: black;"));
    panelLoadingPDF_->hide();
    panelReverse_ = new QLabel(this);
    panelReverse_->setObjectName(QStringLiteral("RzPanelPDFReverse"));
    panelReverse_->setAlignment(Qt::AlignCenter);
    panelReverse_->setStyleSheet(QStringLiteral("background-color: white; color: black;"));
    panelReverse_->resize(560, 36);
    panelReverse_->installEventFilter(this);
    panelReverse_->hide();
    timerReverseHint_ = new QTimer(this);
    timerReverseHint_->setObjectName(QStringLiteral("TimerPDFReverseHint"));
    timerReverseHint_->setInterval(kNoticeInterval);
    // The full-screen controls lie over the book view, hidden until full screen.
    panelFullScreenButton_ = MakeChild<QWidget>(this, "PanelFullScreenButton", QRect(0, 0, 130, 44));
    MakePictureButton(panelFullScreenButton_, "ButtonCloseFullScreen", "ui-19.dat", QRect(4, 4, 36, 36))
        ->setToolTip(QStringLiteral("Exit Full screen"));
    MakePictureButton(panelFullScreenButton_, "ButtonViewHeightFullSc", "ui-20.dat", QRect(46, 4, 36, 36))
        ->setToolTip(QStringLiteral("Fit height"));
    MakePictureButton(panelFullScreenButton_, "ButtonViewWidthFullSc", "ui-21.dat", QRect(88, 4, 36, 36))
        ->setToolTip(QStringLiteral("Fit width"));
    backwardFullScreen_ = MakePictureButton(this, "RzBitBtnBackwardFullSc", "ui-22.dat", QRect(0, 0, 48, 48));
    backwardFullScreen_->setToolTip(QStringLiteral("Previous section"));
    forwardFullScreen_ = MakePictureButton(this, "RzBitBtnForwardFullSc", "ui-29.dat", QRect(0, 0, 48, 48));
    forwardFullScreen_->setToolTip(QStringLiteral("Next section"));
    for (QWidget* control : {panelFullScreenButton_, backwardFullScreen_, forwardFullScreen_}) {
        control->raise();
        control->hide();
    }
}

void PdfScreen::ConnectControls()
{
    const auto onClick = [this](const char* name, auto handler) {
        if (auto* button = findChild<QPushButton*>(QString::fromLatin1(name)))
            connect(button, &QPushButton::clicked, this, handler);
    };
    onClick("ButtonBack", [this] { ButtonBackClick(); });
    onClick("ButtonSinglePage", [this] { Singlepage1Click(); });
    onClick("ButtonTwoPage", [this] { Twopage1Click(); });
    onClick("ButtonPrew", [this] { ButtonBackwardClick(); });
    onClick("ButtonNext", [this] { ButtonForwardClick(); });
    onClick("RzBitBtnBackward", [this] { Previoussectionup1Click(); });
    onClick("RzBitBtnBackwardFullSc", [this] { Previoussectionup1Click(); });
    onClick("RzBitBtnForward", [this] { Nextsectiondown1Click(); });
    onClick("RzBitBtnForwardFullSc", [this] { Nextsectiondown1Click(); });
    onClick("ButtonViewWidth", [this] { ButtonViewWidthClick(); });
    onClick("ButtonViewWidthFullSc", [this] { ButtonViewWidthClick(); });
    onClick("ButtonViewHeight", [this] { ButtonViewHeightClick(); });
    onClick("ButtonViewHeightFullSc", [this] { ButtonViewHeightClick(); });
    onClick("ButtonFullScreen", [this] { ButtonFullScreenClick(); });
    onClick("ButtonCloseFullScreen", [this] { ButtonFullScreenClick(); });
    onClick("ButtonZoomIn", [this] { ButtonZoomInClick(); });
    onClick("ButtonZoomOut", [this] { ButtonZoomOutClick(); });
    onClick("RzBmpButtonPDFDayMode", [this] { ColourModeClick(pdfreading::kDay); });
    onClick("RzBmpButtonPDFNightMode", [this] { ColourModeClick(pdfreading::kNight); });
    onClick("RzBmpButtonPDFSepia", [this] { ColourModeClick(pdfreading::kSepia); });
    onClick("switchToLiteModeBtn", [this] { emit SwitchToLiteModeRequested(); });
    onClick("RzBmpButtonOpenStruct", [this] { emit OpenMultimediaRequested(); });

    connect(trackBarZoom_, &QSlider::valueChanged, this, [this](int position) {
        // TrackBarZoomChange.
        if (bookView_)
            bookView_->SetZoom(position / 100.0);
        editZoom_->setText(QString::number(position));
        panelBookView_->setFocus();
    });
    connect(scrollBarReader_, &QScrollBar::valueChanged, this, [this](int position) {
        // ScrollBarReaderScroll: every position the reader scrolls to.
        if (bookView_)
            bookView_->GoToPage(position, true, false);
    });
    connect(timerReverseHint_, &QTimer::timeout, this, [this] {
        panelReverse_->hide();
        timerReverseHint_->stop();
    });
    connect(checkBoxShowTips_, &QCheckBox::toggled, this, [this](bool on) {
        if (on && isVisible() && session_.IsOpen())
            ShowTips();
        else if (!on)
            CloseTips();
    });
    editPageNumber_->installEventFilter(this);
    editZoom_->installEventFilter(this);
    panelBookView_->setFocusPolicy(Qt::StrongFocus);
}

bool PdfScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched->parent() == this) {
        switch (event->type()) {
        case QEvent::Hide:
            // A window of its own over the view (the lite-mode hint) leaves its pixels behind
            // until the view paints the place again.
            if (bookView_ && static_cast<QWidget*>(watched)->isWindow())
                bookView_->PaintNow();
            UpdateBookViewMask();
            break;
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            UpdateBookViewMask();
            // A panel of its own over the view (the lite-mode hint) shows after the tips.
            if (static_cast<QWidget*>(watched)->isWindow() && !tips_.empty())
                PlaceTips();
            break;
        default:
            break;
        }
    }
    if (watched == panelReverse_ && event->type() == QEvent::MouseButtonPress) {
        // RzPanelPDFReverseClick.
        panelReverse_->hide();
        timerReverseHint_->stop();
        return true;
    }
    if ((watched == editPageNumber_ || watched == editZoom_) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == editPageNumber_)
                EditPageNumberEnter();
            else
                EditZoomEnter();
            return true;
        }
        // Keys that type something other than digits, backspace or the decimal separator are
        // swallowed; moving keys pass.
        const QString text = key->text();
        if (key->key() == Qt::Key_Backspace)
            return false;
        if (!text.isEmpty() && text.at(0).isPrint()) {
            const QString separator = QLocale().decimalPoint();
            const char32_t decimal = separator.isEmpty() ? U'.' : separator.at(0).unicode();
            return !pdfreading::EditBoxKeyAccepted(text.at(0).unicode(), decimal);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PdfScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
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
    panelReverse_->move(panelBookView_->x() + (panelBookView_->width() - panelReverse_->width()) / 2,
                        panelBookView_->y() + 10);
    PlaceFullScreenButtons();
}

void PdfScreen::PlaceFullScreenButtons()
{
    const QRect view = panelBookView_->geometry();
    panelFullScreenButton_->move(view.right() + 1 - panelFullScreenButton_->width() - 5, view.top() + 5);
    const int top =
        static_cast<int>(std::lround(view.top() + view.height() / 2.0 - forwardFullScreen_->height() / 2.0));
    backwardFullScreen_->move(view.left() + 5, top);
    forwardFullScreen_->move(view.right() + 1 - forwardFullScreen_->width() - 5, top);
}

}  // namespace quillby
