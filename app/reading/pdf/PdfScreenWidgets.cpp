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
#include "app/widgets/Text.h"
#include "engines/bookview/GLBookRenderer.h"

namespace quillby {

namespace {

// The toolbar always gets this height; the book view starts below it only while the toolbar is
// visible.
constexpr int kToolbarHeight = 50;
// Taken from the right edge for the page scroll bar.
constexpr int kScrollBarWidth = 17;
// Milliseconds before the timer hides the right-to-left notice.
constexpr int kNoticeInterval = 30000;

}  // namespace

// Lays out fixed-size picture buttons from left to right. ConnectControls later finds them by
// these object names, so renaming an entry silently loses its click handler.
void PdfScreen::BuildToolbar()
{
    toolbar_.panel = MakePanel(this, "PanelHeadReader", "QWidget#PanelHeadReader { background-color: white; }");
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
    // Worked: 15 buttons at 40 px steps from 8 leave left at 608. The page box sits at 612, the
    // count label at 654, and the zoom box at 704. Zoom-in is at 766, and the struct button is at
    // 806, so its right edge is 842.
    int left = 8;
    for (const ButtonDef& entry : buttons) {
        MakePictureButton(toolbar_.panel, entry.name, entry.picture, QRect(left, 7, 36, 36))->setToolTip(Q(entry.hint));
        left += 40;
    }
    toolbar_.pageBox = MakeChild<QLineEdit>(toolbar_.panel, "EditPageNumber", QRect(left + 4, 12, 40, 26));
    toolbar_.pageBox->setText(QStringLiteral("1"));
    toolbar_.pageBox->setAttribute(Qt::WA_InputMethodEnabled, false);
    toolbar_.pageCount = MakeChild<QLabel>(toolbar_.panel, "LabelPageNumber", QRect(left + 46, 12, 44, 26));
    toolbar_.pageCount->setText(QStringLiteral("/"));
    left += 92;
    toolbar_.zoomBox = MakeChild<QLineEdit>(toolbar_.panel, "EditZoom", QRect(left + 4, 12, 40, 26));
    toolbar_.zoomBox->setText(QStringLiteral("100"));
    toolbar_.zoomBox->setAttribute(Qt::WA_InputMethodEnabled, false);
    MakeChild<QLabel>(toolbar_.panel, "LabelPercent", QRect(left + 46, 12, 14, 26))->setText(QStringLiteral("%"));
    left += 62;
    MakePictureButton(toolbar_.panel, "ButtonZoomIn", "ui-17.dat", QRect(left + 4, 7, 36, 36))
        ->setToolTip(QStringLiteral("Zoom in"));
    left += 44;
    toolbar_.openStruct =
        MakePictureButton(toolbar_.panel, "RzBmpButtonOpenStruct", "ui-27.dat", QRect(left, 7, 36, 36));
    toolbar_.openStruct->setToolTip(QStringLiteral("Open mulimedia"));
    // Shown only when a book whose has_struct field is "1" opens.
    toolbar_.openStruct->hide();
    // Gets no geometry here; LayOut places it to the right of the struct button.
    toolbar_.zoomTrack = new QSlider(Qt::Horizontal, toolbar_.panel);
    toolbar_.zoomTrack->setObjectName(QStringLiteral("TrackBarZoom"));
    toolbar_.zoomTrack->setRange(pdfreading::kZoomMin, pdfreading::kZoomMax);
    toolbar_.zoomTrack->setValue(100);
    // Never shown; it only holds whether tips are on. When it is checked, opening a book shows the
    // tips once the page appears.
    tips_.showTips = MakeChild<QCheckBox>(toolbar_.panel, "CheckBoxShowTips", QRect(0, 0, 10, 10));
    tips_.showTips->setChecked(true);
    tips_.showTips->hide();
}

void PdfScreen::BuildPanels()
{
    panelBookView_ = MakePanel(this, "PanelBookView", "QWidget#PanelBookView { background-color: #505050; }");
    scrollBarReader_ = new QScrollBar(Qt::Vertical, this);
    scrollBarReader_->setObjectName(QStringLiteral("ScrollBarReader"));
    // Stays at 1..1 until an opened book sets the range to 1..pageCount.
    scrollBarReader_->setRange(1, 1);
    panelLoadingPDF_ = new QLabel(QStringLiteral("Loading pages..."), this);
    panelLoadingPDF_->setObjectName(QStringLiteral("PanelLoadingPDF"));
    panelLoadingPDF_->setAlignment(Qt::AlignCenter);
    panelLoadingPDF_->setStyleSheet(QStringLiteral("background-color: white; color: black;"));
    panelLoadingPDF_->hide();
    rightToLeft_.notice = new QLabel(this);
    rightToLeft_.notice->setObjectName(QStringLiteral("RzPanelPDFReverse"));
    rightToLeft_.notice->setAlignment(Qt::AlignCenter);
    rightToLeft_.notice->setStyleSheet(QStringLiteral("background-color: white; color: black;"));
    rightToLeft_.notice->resize(560, 36);
    // The filter dismisses the notice on a press. As a child of this screen, its show, move and
    // resize events also refresh the book view's mask.
    rightToLeft_.notice->installEventFilter(this);
    rightToLeft_.notice->hide();
    rightToLeft_.timer = new QTimer(this);
    rightToLeft_.timer->setObjectName(QStringLiteral("TimerPDFReverseHint"));
    rightToLeft_.timer->setInterval(kNoticeInterval);
    // The full-screen controls lie over the book view, hidden until full screen.
    fullScreenButtons_.panel = MakeChild<QWidget>(this, "PanelFullScreenButton", QRect(0, 0, 130, 44));
    MakePictureButton(fullScreenButtons_.panel, "ButtonCloseFullScreen", "ui-19.dat", QRect(4, 4, 36, 36))
        ->setToolTip(QStringLiteral("Exit Full screen"));
    MakePictureButton(fullScreenButtons_.panel, "ButtonViewHeightFullSc", "ui-20.dat", QRect(46, 4, 36, 36))
        ->setToolTip(QStringLiteral("Fit height"));
    MakePictureButton(fullScreenButtons_.panel, "ButtonViewWidthFullSc", "ui-21.dat", QRect(88, 4, 36, 36))
        ->setToolTip(QStringLiteral("Fit width"));
    fullScreenButtons_.backward = MakePictureButton(this, "RzBitBtnBackwardFullSc", "ui-22.dat", QRect(0, 0, 48, 48));
    fullScreenButtons_.backward->setToolTip(QStringLiteral("Previous section"));
    fullScreenButtons_.forward = MakePictureButton(this, "RzBitBtnForwardFullSc", "ui-29.dat", QRect(0, 0, 48, 48));
    fullScreenButtons_.forward->setToolTip(QStringLiteral("Next section"));
    // Raised above the book panel so they lie on top once shown in full screen.
    for (QWidget* control : {fullScreenButtons_.panel, fullScreenButtons_.backward, fullScreenButtons_.forward}) {
        control->raise();
        control->hide();
    }
}

// Must run after BuildToolbar and BuildPanels: each button is looked up by object name, and a name
// with no matching QPushButton child connects nothing, with no error.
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

    // The slider value is a percentage, so 150 gives SetZoom(1.5). Focus goes back to the book
    // panel afterwards.
    connect(toolbar_.zoomTrack, &QSlider::valueChanged, this, [this](int position) {
        // TrackBarZoomChange.
        if (bookView_)
            bookView_->SetZoom(position / 100.0);
        toolbar_.zoomBox->setText(QString::number(position));
        panelBookView_->setFocus();
    });
    // ShowPage and BookViewEvent set the value under QSignalBlocker, so only the reader's own
    // scrolling reaches this handler.
    connect(scrollBarReader_, &QScrollBar::valueChanged, this, [this](int position) {
        // ScrollBarReaderScroll: every position the reader scrolls to.
        if (bookView_)
            bookView_->GoToPage(position, true, false);
    });
    connect(rightToLeft_.timer, &QTimer::timeout, this, [this] {
        rightToLeft_.notice->hide();
        rightToLeft_.timer->stop();
    });
    // Turning tips on shows them only on a visible screen with an open book; turning them off
    // closes any that are shown.
    connect(tips_.showTips, &QCheckBox::toggled, this, [this](bool on) {
        if (on && isVisible() && session_.IsOpen())
            ShowTips();
        else if (!on)
            CloseTips();
    });
    // Filtered for Enter and for key screening in both boxes, and for presses on the book panel.
    toolbar_.pageBox->installEventFilter(this);
    toolbar_.zoomBox->installEventFilter(this);
    panelBookView_->installEventFilter(this);
    panelBookView_->setFocusPolicy(Qt::StrongFocus);
}

bool PdfScreen::eventFilter(QObject* watched, QEvent* event)
{
    // A child of this screen that shows, hides, moves or resizes changes what the book view must
    // leave uncovered, so the mask is recomputed.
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
            if (static_cast<QWidget*>(watched)->isWindow() && !tips_.windows.empty())
                PlaceTips();
            break;
        default:
            break;
        }
    }
    // The press is not consumed and goes on to the panel.
    if (watched == panelBookView_ && event->type() == QEvent::MouseButtonPress) {
        // PanelBookViewMouseActivate. The book view hands its presses on to the panel, and Qt
        // moves the focus only for a press that came from the pointer itself.
        panelBookView_->setFocus(Qt::MouseFocusReason);
    }
    if (watched == rightToLeft_.notice && event->type() == QEvent::MouseButtonPress) {
        // RzPanelPDFReverseClick.
        rightToLeft_.notice->hide();
        rightToLeft_.timer->stop();
        return true;
    }
    if ((watched == toolbar_.pageBox || watched == toolbar_.zoomBox) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (watched == toolbar_.pageBox)
                EditPageNumberEnter();
            else
                EditZoomEnter();
            return true;
        }
        // Keys that type something other than digits, backspace or the decimal separator are
        // swallowed; moving keys pass.
        const QString text = key->text();
        // Backspace passes. Keys with empty or non-printable text, such as arrows, fall through to
        // the default filter.
        if (key->key() == Qt::Key_Backspace)
            return false;
        if (!text.isEmpty() && text.at(0).isPrint()) {
            // The locale's separator is passed to the rule, with '.' used when the locale gives
            // none. Returning true swallows a key the rule refuses.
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

// The toolbar is placed even while hidden. Worked: at 1000x700 with the toolbar shown, the book
// panel is 0,50,983,650 and the scroll bar is at x 983, 17 px wide; with the toolbar hidden, both
// start at 0.
void PdfScreen::LayOut()
{
    const int W = width();
    const int H = height();
    const bool headVisible = toolbar_.panel->isVisibleTo(this);
    const int headHeight = headVisible ? kToolbarHeight : 0;
    toolbar_.panel->setGeometry(0, 0, W, kToolbarHeight);
    panelBookView_->setGeometry(0, headHeight, W - kScrollBarWidth, H - headHeight);
    scrollBarReader_->setGeometry(W - kScrollBarWidth, headHeight, kScrollBarWidth, H - headHeight);
    panelLoadingPDF_->setGeometry((W - 260) / 2, layout::LoadingPanelTop(H, headVisible), 260, 22);
    const int structRight = toolbar_.openStruct->x() + toolbar_.openStruct->width();
    // Fills from 10 px right of the struct button to 25 px before the toolbar's edge, and is never
    // narrower than 60 px. Worked: struct right 842 and a toolbar 1000 px wide give 1000-842-35 =
    // 123.
    toolbar_.zoomTrack->setGeometry(structRight + 10, 12, std::max(60, toolbar_.panel->width() - structRight - 25 - 10),
                                    26);
    // Centred over the book panel, 10 px below its top; a panel 983 px wide and a notice 560 px
    // wide give x = 211.
    rightToLeft_.notice->move(panelBookView_->x() + (panelBookView_->width() - rightToLeft_.notice->width()) / 2,
                              panelBookView_->y() + 10);
    PlaceFullScreenButtons();
}

// QRect::right() is left+width-1, hence the +1. The panel sits 5 px in from the top right, and the
// arrows are centred vertically; for a view top of 50 and a height of 650, top = 375-24 = 351.
void PdfScreen::PlaceFullScreenButtons()
{
    const QRect view = panelBookView_->geometry();
    fullScreenButtons_.panel->move(view.right() + 1 - fullScreenButtons_.panel->width() - 5, view.top() + 5);
    const int top =
        static_cast<int>(std::lround(view.top() + view.height() / 2.0 - fullScreenButtons_.forward->height() / 2.0));
    fullScreenButtons_.backward->move(view.left() + 5, top);
    fullScreenButtons_.forward->move(view.right() + 1 - fullScreenButtons_.forward->width() - 5, top);
}

}  // namespace quillby
