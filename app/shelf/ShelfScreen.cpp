#include "app/shelf/ShelfScreen.h"

#include <algorithm>

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "app/seams/AppServices.h"
#include "app/shelf/ShelfLayout.h"
#include "app/shelf/ShelfListView.h"
#include "app/shelf/ShelfPaging.h"
#include "app/shelf/ShelfScreenPort.h"
#include "app/shelf/ShelfSearchBox.h"
#include "app/shelf/ThumbnailShelf.h"
#include "app/widgets/FormParts.h"
#include "app/widgets/SystemPictures.h"
#include "app/widgets/Text.h"
#include "core/paths/DataFolders.h"

namespace quillby {

namespace {

constexpr const char* kLightGrey = "background-color: #F0F0F0;";
constexpr int kHeadBottom = 90;  // the red line and the header above the columns
constexpr int kLeftWidth = 220;
constexpr int kHeadHeight = 86;
constexpr int kHeadRightMargin = 6;
// A push button's frame and margins around its caption.
constexpr int kButtonTextMargin = 12;
// The thumbnail view choice's place and width in the view box, as designed.
constexpr int kViewChoicesLeft = 74;
constexpr int kThumbnailChoiceWidth = 82;

}  // namespace

ShelfScreen::ShelfScreen(ILanguage& language, QWidget* parent) : QWidget(parent), language_(language)
{
    setObjectName(QStringLiteral("PanelViewer"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#PanelViewer { background-color: white; }"));
    BuildHeader();
    BuildLeftColumn();
    BuildPages();
    comboSort_->addItems({Q(language_.Caption("SortRecent")), Q(language_.Caption("SortTitle")),
                          Q(language_.Caption("SortAuthor")), Q(language_.Caption("SortPub")),
                          Q(language_.Caption("SortCat"))});
    comboSort_->setCurrentIndex(0);
    controls_.sortBox = comboSort_;
    controls_.popup = BuildShelfPopupMenu(this);
    controls_.bookMenu = BuildShelfBookMenu(this);
    port_ = new ShelfScreenPort(*this);
    connect(controls_.toArchive, &QAbstractButton::clicked, port_, &ShelfPort::MoveToClicked);
    connect(controls_.moveToCloud, &QAbstractButton::clicked, port_, &ShelfPort::MoveToCloudClicked);
}

ShelfPort& ShelfScreen::Port()
{
    return *port_;
}

ShelfScreen::~ShelfScreen() = default;

bool ShelfScreen::SetCaption(std::string_view control, const QString& text)
{
    return SetCaptionOfChild(*this, control, text);
}

ShelfScreen::Parts ShelfScreen::Neighbours() const
{
    return Parts {
        .pages = pageControl_,
        .thumbnailMode = controls_.thumbnailMode,
        .search = controls_.search,
        .website = buttonWebsite_,
        .sync = buttonSync_,
        .edit = controls_.edit,
        .selectAll = controls_.selectAll,
        .sortBox = comboSort_,
        .thumbnailView = scrollBoxMyShelf_,
        .covers = thumbnailShelf_,
        .bookMenu = controls_.bookMenu.menu,
        .syncItem = controls_.bookMenu.sync,
    };
}

ShelfPort::Places ShelfScreen::NeighbourPlaces() const
{
    return {.libraryColumn = buttonGroupLibrary_,
            .collectionBox = groupBoxCollection_,
            .collectionColumn = buttonGroupCollection_,
            .addCollection = labelAdd_,
            .cloudPage = cloudHolder_,
            .moveToCollection = controls_.popup.moveToCollection,
            .bookMenu = controls_.bookMenu.menu};
}

void ShelfScreen::Connect(ShelfController::Services services)
{
    controller_ = std::make_unique<ShelfController>(std::move(services), controls_, nullptr);
    connect(&controller_->Model(), &ShelfModel::changed, port_, &ShelfPort::changed);
    connect(thumbnailShelf_, &ThumbnailShelf::coverClicked, this, [this](int position) {
        const std::vector<std::string>& ids = controller_->Model().BookIds();
        if (position >= 0 && position < static_cast<int>(ids.size()))
            controller_->CoverClick(ids[static_cast<std::size_t>(position)], position);
    });
    connect(thumbnailShelf_, &ThumbnailShelf::contextRequested, this, &ShelfScreen::CoverMenuRequested);
    // A build left edit mode on the covers: the edit buttons follow.
    connect(thumbnailShelf_, &ThumbnailShelf::editModeLeft, this, [this] {
        if (controller_->State().EditMode)
            controller_->LeaveShelfEditMode();
    });
}

bool ShelfScreen::eventFilter(QObject* watched, QEvent* event)
{
    // ImageEnSearchClick: the search picture hands the keyboard back to the shelf.
    if (watched == imageEnSearch_ && event->type() == QEvent::MouseButtonRelease && controller_) {
        controller_->ImageEnSearchClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ShelfScreen::SetUpShelf()
{
    if (controller_)
        controller_->SetUpShelf();
}

void ShelfScreen::AddMenusTo(QMenuBar* bar)
{
    // My Book comes first, before the account menu.
    const QList<QAction*> menus = bar->actions();
    bar->insertMenu(menus.isEmpty() ? nullptr : menus.first(), controls_.bookMenu.menu);
}

void ShelfScreen::BuildHeader()
{
    panelRedLine_ = MakePanel(this, "PanelRedLine", "background-color: #C8282D;");
    panelHead_ = MakePanel(this, "PanelHead", "QWidget#PanelHead { background-color: white; }");
    MakePicture(panelHead_, "ImageHead", "ui-01.dat", QRect(0, 0, 400, 86));
    panelHeadControl_ = MakePanel(panelHead_, "PanelHeadControl");
    auto* website = MakePictureButton(panelHeadControl_, "ButtonWebsite", "ui-04.dat", QRect(0, 25, 130, 36));
    website->setText(Q(language_.Caption("ELibrary")));
    website->setIconSize(QSize(28, 28));
    buttonWebsite_ = website;
    auto* sync = MakePictureButton(panelHeadControl_, "ButtonSync", "ui-05.dat", QRect(136, 25, 36, 36));
    buttonSync_ = sync;
    auto* searchTimer = new QTimer(this);
    searchTimer->setObjectName(QStringLiteral("TimerSearchShelf"));
    controls_.search = new ShelfSearchBox(panelHeadControl_, searchTimer);
    imageEnSearch_ = MakePicture(panelHeadControl_, "ImageEnSearch", "ui-06.dat", QRect(384, 28, 30, 30));
    imageEnSearch_->setCursor(Qt::PointingHandCursor);
    imageEnSearch_->installEventFilter(this);

    // The buttons are as wide as their captions need in either language (at least their design
    // widths); the row keeps its right edge where LayOut puts it, centred on the header's height.
    website->setMinimumWidth(130);
    sync->setMinimumWidth(36);
    for (QWidget* button : {static_cast<QWidget*>(website), static_cast<QWidget*>(sync)})
        button->setFixedHeight(36);
    controls_.search->setFixedSize(200, 30);
    imageEnSearch_->setFixedSize(30, 30);
    auto* row = new QHBoxLayout(panelHeadControl_);
    row->setContentsMargins(0, 0, kHeadRightMargin, 0);
    row->setSpacing(6);
    for (QWidget* control : {static_cast<QWidget*>(website), static_cast<QWidget*>(sync),
                             static_cast<QWidget*>(controls_.search), static_cast<QWidget*>(imageEnSearch_)})
        row->addWidget(control);
    panelHeadControl_->resize(panelHeadControl_->sizeHint().width(), kHeadHeight);
}

void ShelfScreen::BuildLeftColumn()
{
    // The boxes sit at their places in the left column, one under the other.
    // Named, so that the grey stays the panel's own: the sort box's open list keeps its colours.
    panelLeft_ = MakePanel(this, "PanelLeft", "QWidget#PanelLeft { background-color: #F0F0F0; }");
    // The edit group heads the column; its buttons stand below the box's title, as the view box's do.
    auto* groupEdit = MakeChild<QGroupBox>(panelLeft_, "GroupBoxEdit", QRect(8, 4, 204, 82));
    controls_.edit = MakeTextButton(groupEdit, "ButtonShelfEdit", QStringLiteral("Edit"), QRect(4, 22, 96, 26));
    controls_.edit->setToolTip(QStringLiteral("Edit My Shelf"));
    controls_.edit->setEnabled(false);  // until a shelf build finds books
    controls_.selectAll =
        MakeTextButton(groupEdit, "ButtonShelfSelectAll", QStringLiteral("Select all"), QRect(104, 22, 96, 26));
    // The second row gives Move to Cloud the room its longer caption needs in both languages.
    controls_.toArchive = MakeTextButton(groupEdit, "ButtonToArchive", QStringLiteral("Move to"), QRect(4, 52, 72, 26));
    controls_.selectAll->setEnabled(false);
    controls_.toArchive->setEnabled(false);
    // Moves the books selected in edit mode to My Cloud; edit mode enables it.
    auto* moveToCloud = MakeTextButton(groupEdit, "moveToCloudGroupBoxBtn", Q(language_.Caption("MoveToCloud")),
                                       QRect(80, 52, 120, 26));
    QFont moveToCloudFont = moveToCloud->font();
    moveToCloudFont.setPointSize(10);
    moveToCloud->setFont(moveToCloudFont);
    moveToCloud->setEnabled(false);
    controls_.moveToCloud = moveToCloud;

    // The box's title takes the top line: its controls stand below it.
    auto* groupView = MakeChild<QGroupBox>(panelLeft_, "GroupBoxView", QRect(8, 90, 204, 92));
    controls_.viewAsThumb = MakePictureButton(groupView, "ViewAsThumbBtn", "ui-02.dat", QRect(8, 22, 30, 30));
    controls_.viewAsList = MakePictureButton(groupView, "ViewAsListBtn", "ui-03.dat", QRect(40, 22, 30, 30));
    controls_.thumbnailMode = MakeChild<QRadioButton>(groupView, "RadioButtonThumbnail",
                                                      QRect(kViewChoicesLeft, 26, kThumbnailChoiceWidth, 22));
    controls_.thumbnailMode->setText(QStringLiteral("Thumbnail"));
    controls_.thumbnailMode->setChecked(true);
    controls_.listMode = MakeChild<QRadioButton>(groupView, "RadioButtonList", QRect(156, 26, 46, 22));
    controls_.listMode->setText(QStringLiteral("List"));
    comboSort_ = MakeChild<QComboBox>(groupView, "ComboBoxSortShelf", QRect(8, 56, 188, 28));

    // The library and collection boxes hold the collections' buttons; the shelf only places them.
    auto* groupLibrary = MakeChild<QGroupBox>(panelLeft_, "GroupBox1", QRect(8, 250, 204, 120));
    buttonGroupLibrary_ = MakeChild<QWidget>(groupLibrary, "ButtonGroupLibrary", QRect(4, 20, 196, 90));
    groupBoxCollection_ = MakeChild<QGroupBox>(panelLeft_, "GroupBoxCollection", QRect(8, 400, 204, 94));
    labelAdd_ = MakeChild<QLabel>(groupBoxCollection_, "LabelAdd", QRect(176, 4, 20, 20));
    labelAdd_->setText(QStringLiteral("+"));
    buttonGroupCollection_ = MakeChild<QWidget>(groupBoxCollection_, "ButtonGroupCollection", QRect(4, 28, 196, 39));
}

void ShelfScreen::BuildPages()
{
    panelMidleLine_ = MakePanel(this, "PanelMidleLine", kLightGrey);
    pageControl_ = new QStackedWidget(this);
    pageControl_->setObjectName(QStringLiteral("PageControlNuv"));
    for (int tab = 0; tab < 8; ++tab) {
        // Made inside the page control: moved in afterwards, each page's controls would take
        // their style a second time.
        auto* page = MakePanel(pageControl_, "TabSheet");
        page->setObjectName(QStringLiteral("TabSheet%1").arg(tab));
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        if (tab == 0) {
            scrollBoxMyShelf_ = new QScrollArea(page);
            scrollBoxMyShelf_->setObjectName(QStringLiteral("ScrollBoxMyShelf"));
            scrollBoxMyShelf_->setWidgetResizable(true);
            // The paging panels scroll with the covers, above and below them.
            auto* shelfPages = new QWidget();
            shelfPages->setObjectName(QStringLiteral("ShelfPages"));
            auto* pagesColumn = new QVBoxLayout(shelfPages);
            pagesColumn->setContentsMargins(0, 0, 0, 0);
            pagesColumn->setSpacing(0);
            thumbnailShelf_ =
                new ThumbnailShelf(ShelfPictures::Load(SystemFilePath(QString())), Q(GetThumbnailFolder() + "small/"));
            panelPageShelfTop_ =
                MakePagingPanel(shelfPages, "PanelPageShelfTop", "ButtonNextShelfTop", "ButtonPrewShelfTop");
            panelPageShelfBt_ =
                MakePagingPanel(shelfPages, "PanelPageShelfBt", "ButtonNextShelfBt", "ButtonPrewShelfBt");
            pagesColumn->addWidget(panelPageShelfTop_);
            pagesColumn->addWidget(thumbnailShelf_);
            pagesColumn->addWidget(panelPageShelfBt_);
            pagesColumn->addStretch();
            scrollBoxMyShelf_->setWidget(shelfPages);
            connect(thumbnailShelf_, &ThumbnailShelf::pagingChanged, this, &ShelfScreen::ShowPagingPanels);
            ShowPagingPanels();
            controls_.thumbnailView = scrollBoxMyShelf_;
            pageLayout->addWidget(scrollBoxMyShelf_);
        } else if (tab == 5) {
            controls_.list = new ShelfListView(page);
            pageLayout->addWidget(controls_.list);
        } else if (tab == 7) {
            cloudHolder_ = MakePanel(page, "moveToCloudWebView");
            pageLayout->addWidget(cloudHolder_);
        }
        pageControl_->addWidget(page);
    }
    pageControl_->setCurrentIndex(0);
    controls_.pages = pageControl_;
    panelBtLine_ = MakePanel(this, "PanelBtLine", kLightGrey);
}

QWidget* ShelfScreen::MakePagingPanel(QWidget* parent, const char* name, const char* next, const char* previous)
{
    QWidget* panel = MakePanel(parent, name);
    panel->setFixedHeight(41);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 4, 8, 4);
    row->addStretch();
    for (auto [buttonName, caption] : {std::pair {previous, "Previous"}, std::pair {next, "Next"}}) {
        auto* button = new QPushButton(QString::fromLatin1(caption), panel);
        button->setObjectName(QString::fromLatin1(buttonName));
        row->addWidget(button);
        // Both panels page the same shelf.
        connect(button, &QPushButton::clicked, this, [this, forward = buttonName == next] {
            if (forward)
                thumbnailShelf_->ShowNextPage();
            else
                thumbnailShelf_->ShowPreviousPage();
        });
    }
    row->addStretch();
    return panel;
}

void ShelfScreen::ShowPagingPanels()
{
    const ShelfPaging& paging = thumbnailShelf_->Paging();
    for (QWidget* panel : {panelPageShelfTop_, panelPageShelfBt_}) {
        panel->setVisible(paging.panelsShown);
        for (QPushButton* button : panel->findChildren<QPushButton*>()) {
            const bool next = button->objectName().startsWith(QLatin1String("ButtonNext"));
            button->setEnabled(next ? paging.nextEnabled : paging.previousEnabled);
        }
    }
}

void ShelfScreen::CoverMenuRequested(int position)
{
    const std::vector<std::string>& ids = controller_->Model().BookIds();
    if (position < 0 || position >= static_cast<int>(ids.size()))
        return;
    controller_->SetCurrentBook(ids[static_cast<std::size_t>(position)]);
    controller_->PopupMenuMyShelfPopup(std::nullopt);
    controls_.popup.menu->popup(QCursor::pos());
}

void ShelfScreen::LayOut(int windowHeight)
{
    const int W = width();
    const int H = height();
    panelRedLine_->setGeometry(0, 0, W, 4);
    panelHead_->setGeometry(0, 4, W, kHeadHeight);
    FitCaptions(W);
    panelLeft_->setGeometry(0, kHeadBottom, kLeftWidth, H - kHeadBottom);
    panelMidleLine_->setGeometry(kLeftWidth, kHeadBottom, 2, windowHeight);
    const int bottomLineTop = windowHeight - 58;
    panelBtLine_->setGeometry(kLeftWidth + 2, bottomLineTop, W - kLeftWidth - 2, 58);
    pageControl_->setGeometry(kLeftWidth + 2, kHeadBottom, W - kLeftWidth - 2,
                              std::max(0, std::min(bottomLineTop, H) - kHeadBottom));

    const int columns = layout::ShelfColumns(scrollBoxMyShelf_->width());
    if (columns != shelfColumnsLaidOut_ && shelfReady_) {
        shelfColumnsLaidOut_ = columns;
        // The shelf pages rebuild themselves here once they exist.
    }
    // The tip follows the store button to wherever the window's final layout puts it.
    if (FirstRunTipShown())
        PlaceFirstRunTip();
    emit port_->LaidOut(windowHeight);
}

void ShelfScreen::FitCaptions(int width)
{
    // The header's right edge stays 10 pixels inside the window (its design width of 420 at
    // W - 430); a longer caption widens the row to the left.
    panelHeadControl_->resize(panelHeadControl_->sizeHint().width(), kHeadHeight);
    panelHeadControl_->move(width - 10 - panelHeadControl_->width(), 0);
    // "Add" ends at the collection box's right edge, on its title line, as wide as its caption.
    const int addWidth = std::max(20, labelAdd_->fontMetrics().horizontalAdvance(labelAdd_->text()) + 4);
    labelAdd_->setGeometry(196 - addWidth, 4, addWidth, 20);

    // The edit group's two columns share its width: the left one as wide as its longest caption
    // in either state (Edit or Done, Move to), the right one (Select all or Deselect, Move to My
    // Cloud) the rest.
    auto needed = [this](const QPushButton* button, const char* word) {
        return button->fontMetrics().horizontalAdvance(Q(language_.Caption(word))) + kButtonTextMargin;
    };
    const int left = std::max(
        {needed(controls_.edit, "Edit"), needed(controls_.edit, "Done"), needed(controls_.toArchive, "MoveTo"), 60});
    const int inner = controls_.edit->parentWidget()->width() - 8;
    const int right = inner - left - 4;
    controls_.edit->setGeometry(4, controls_.edit->y(), left, controls_.edit->height());
    controls_.toArchive->setGeometry(4, controls_.toArchive->y(), left, controls_.toArchive->height());
    controls_.selectAll->setGeometry(8 + left, controls_.selectAll->y(), right, controls_.selectAll->height());
    controls_.moveToCloud->setGeometry(8 + left, controls_.moveToCloud->y(), right, controls_.moveToCloud->height());

    // The view choices follow each other, each as wide as its caption, and end inside their box's
    // frame: where the two captions need more room, the thumbnail choice gives up its design width
    // first, then both start nearer the view pictures.
    QWidget* viewBox = controls_.listMode->parentWidget();
    const int frameRight =
        viewBox->width() - viewBox->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, viewBox);
    const int pictures = controls_.viewAsList->geometry().right() + 1;
    const int thumbnailNeeds = controls_.thumbnailMode->sizeHint().width();
    const int listWidth = controls_.listMode->sizeHint().width();
    const int thumbnailWidth =
        std::max(thumbnailNeeds, std::min(kThumbnailChoiceWidth, frameRight - kViewChoicesLeft - listWidth));
    const int choicesLeft = std::clamp(frameRight - thumbnailWidth - listWidth, pictures, kViewChoicesLeft);
    controls_.thumbnailMode->setGeometry(choicesLeft, controls_.thumbnailMode->y(), thumbnailWidth,
                                         controls_.thumbnailMode->height());
    controls_.listMode->setGeometry(choicesLeft + thumbnailWidth, controls_.listMode->y(), listWidth,
                                    controls_.listMode->height());
}

int ShelfScreen::SortIndex() const
{
    return comboSort_->currentIndex();
}

void ShelfScreen::SelectSort(int index)
{
    comboSort_->setCurrentIndex(index);
}

void ShelfScreen::ShowFirstRunTip()
{
    if (!firstRunTip_) {
        firstRunTip_ = new QLabel(this);
        firstRunTip_->setObjectName(QStringLiteral("FirstRunTipWindow"));
        firstRunTip_->setText(QStringLiteral("คุณสามารถกดที่ปุ่ม E-Library เพื่อเลือกหนังสือใน Quillby E-Library ได้"));
        QFont font = firstRunTip_->font();
        font.setPointSize(11);
        firstRunTip_->setFont(font);
        firstRunTip_->setStyleSheet(
            QStringLiteral("background-color: #FFFFE1; color: black; border: 1px solid #767676; padding: 2px 6px;"));
        // A bubble 380 pixels wide: the text wraps rather than run past the window.
        firstRunTip_->setWordWrap(true);
        firstRunTip_->setFixedWidth(380);
        firstRunTip_->setFixedHeight(std::max(20, firstRunTip_->heightForWidth(380)));
    }
    PlaceFirstRunTip();
    firstRunTip_->raise();
    firstRunTip_->show();
}

void ShelfScreen::PlaceFirstRunTip()
{
    // Under the store button, below the header; kept inside the screen on a narrow window.
    const QPoint button = buttonWebsite_->mapTo(this, QPoint(0, 0));
    const int left = std::max(0, std::min(button.x(), width() - firstRunTip_->width() - 8));
    firstRunTip_->move(left, panelHeadControl_->mapTo(this, QPoint(0, kHeadBottom)).y());
}

void ShelfScreen::HideFirstRunTip()
{
    if (!firstRunTip_)
        return;
    firstRunTip_->hide();
    firstRunTip_->deleteLater();
    firstRunTip_ = nullptr;
}

bool ShelfScreen::FirstRunTipShown() const
{
    return firstRunTip_ && firstRunTip_->isVisibleTo(this);
}

}  // namespace quillby
