/*
 * Builds the EPUB screen's widgets (the toolbar, the contents tree and a placeholder pane that the
 * chapter browser later replaces) and wires each control to the screen's actions. Attach then
 * stores the program's links, registers the screen's task queue and puts the browser in the
 * placeholder's place, so a constructed but unattached screen has no browser. LayOut places the
 * toolbar, splitter and floating full-screen buttons on each resize and keeps the reading position
 * in the chapter at the new size. A single-shot timer shows the first chapter without the store's
 * resume answer when that answer takes longer than the limit.
 */
#include "app/reading/epub/EpubScreen.h"

#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>

#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/FloatingPageButton.h"
#include "app/reading/epub/FootnoteDialog.h"
#include "app/tasks/BackgroundWork.h"
#include "app/tasks/UiTasks.h"
#include "app/widgets/FormParts.h"
#include "app/widgets/Text.h"
#include "core/state/Global.h"

namespace quillby {

namespace {

// Height of the toolbar and, while it is visible, the splitter's top offset.
constexpr int kToolbarHeight = 50;
// Starting width of the contents tree.
constexpr int kContentsWidth = 260;
// How long the first chapter waits for the store's resume point, in milliseconds.
constexpr int kStoreResumeLimitMs = 6000;

}  // namespace

EpubScreen::EpubScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelEpub"));
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#PanelEpub { background-color: white; }"));
    BuildToolbar();
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("RzSplitterEpub"));
    treeEpub_ = new QTreeWidget(splitter_);
    treeEpub_->setObjectName(QStringLiteral("RzTreeViewEpub"));
    treeEpub_->setHeaderHidden(true);
    treeEpub_->setIndentation(19);
    treeEpub_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(treeEpub_, &QTreeWidget::itemPressed, this, &EpubScreen::TreePressed);
    // The pointer over the tree gives it the keys; leaving gives them back to the page.
    treeEpub_->viewport()->installEventFilter(this);
    // The browser joins in Attach: a screen that never shows a book starts no browser.
    QWidget* placeholder = MakePanel(splitter_, "ChromiumEpub1", "QWidget#ChromiumEpub1 { background-color: white; }");
    splitter_->addWidget(treeEpub_);
    splitter_->addWidget(placeholder);
    splitter_->setStretchFactor(1, 1);
    // A guess until LayOut knows the real width and applies kContentsWidth.
    splitter_->setSizes({kContentsWidth, 800});
    fullScreenButtons_.exit = new FloatingPageButton(this, "RzBmpButtonExitFullEpub", "ui-28.dat", QRect(0, 0, 36, 36));
    fullScreenButtons_.exit->setToolTip(QStringLiteral("View in Full screen"));
    fullScreenButtons_.exit->hide();
    connect(fullScreenButtons_.exit, &QPushButton::clicked, this, &EpubScreen::ToggleFullScreen);
    fullScreenButtons_.contents =
        new FloatingPageButton(this, "RzBmpButtonContentTable", "ui-27.dat", QRect(0, 40, 36, 36));
    fullScreenButtons_.contents->setToolTip(QStringLiteral("Table of Content"));
    fullScreenButtons_.contents->hide();
    connect(fullScreenButtons_.contents, &QPushButton::clicked, this, &EpubScreen::ToggleContents);
    BuildMenus();
    ApplyPageColours();

    // Resume gets the session's current serial and no store position; when it returns none,
    // nothing shows.
    storeFallback_.setSingleShot(true);
    storeFallback_.setInterval(kStoreResumeLimitMs);
    connect(&storeFallback_, &QTimer::timeout, this, [this] {
        if (const std::optional<ChapterLoad> first = session_.Resume(session_.Serial(), std::nullopt))
            Show(*first);
    });
}

EpubScreen::~EpubScreen()
{
    // The footnote page lives on the book's profile, which goes with this screen.
    if (footnoteDialog_)
        footnoteDialog_->ReleasePage();
}

void EpubScreen::BuildToolbar()
{
    panelEpubHead_ = MakePanel(this, "PanelEpubHead", "QWidget#PanelEpubHead { background-color: white; }");
    struct Button {
        const char* name;
        const char* picture;
        const char* hint;
        void (EpubScreen::*action)();
    };
    // A null action marks the colour-mode buttons, which get a lambda with their mode instead.
    const Button buttons[] = {
        {"RzBmpButtonEpubBack", "ui-07.dat", "Back to my shelf", &EpubScreen::Back},
        {"RzBmpButtonEpubIndex", "ui-23.dat", "Table of Content", &EpubScreen::ToggleContents},
        {"RzBmpButtonEpubPrev", "ui-10.dat", "Previous Chapter", &EpubScreen::PreviousChapter},
        {"RzBmpButtonEpubPrevSection", "ui-11.dat", "Previous section", &EpubScreen::PreviousSection},
        {"RzBmpButtonNextSection", "ui-12.dat", "Next section", &EpubScreen::NextSection},
        {"RzBmpButtonEpubNext", "ui-13.dat", "Next Chapter", &EpubScreen::NextChapter},
        {"RzBmpButtonEpubZoomOut", "ui-18.dat", "Zoom out", &EpubScreen::ZoomOut},
        {"RzBmpButtonEpubZoomIn", "ui-17.dat", "Zoom in", &EpubScreen::ZoomIn},
        {"RzBmpButtonEpubDay", "ui-24.dat", "Day mode", nullptr},
        {"RzBmpButtonEpubNight", "ui-25.dat", "Night mode", nullptr},
        {"RzBmpButtonEpubSepia", "ui-26.dat", "Sepia mode", nullptr},
        {"RzBmpButtonFullEpub", "ui-16.dat", "View in Full screen", &EpubScreen::ToggleFullScreen},
    };
    int left = 8;
    // Counts only null-action entries, in table order: Day 0, Night 1, Sepia 2, matching
    // SetColorMode.
    int mode = 0;
    for (const Button& entry : buttons) {
        QPushButton* button = MakePictureButton(panelEpubHead_, entry.name, entry.picture, QRect(left, 7, 36, 36));
        button->setToolTip(QString::fromLatin1(entry.hint));
        if (entry.action)
            connect(button, &QPushButton::clicked, this, entry.action);
        else
            connect(button, &QPushButton::clicked, this, [this, m = mode++] { SetColorMode(m); });
        left += 40;
    }
    // An extra 40 px gap before the font box: with 12 buttons left reaches 488, then 528, and the
    // box starts at 536.
    left += 40;
    fontBox_ = MakeChild<QComboBox>(panelEpubHead_, "RzComboBoxEpubFont", QRect(left + 8, 11, 140, 28));
    fontBox_->setToolTip(QStringLiteral("Font"));
    // One entry per reading font, indices 0 to 4 of ReadingFontAt.
    for (int i = 0; i < 5; ++i)
        fontBox_->addItem(Q(ReadingFontAt(i).family));
    fontBox_->setCurrentIndex(0);
    // The wheel over the box changes nothing.
    fontBox_->installEventFilter(this);
    // activated fires only on the reader's choice; the session stores the font word and the
    // chapter reloads in it.
    connect(fontBox_, &QComboBox::activated, this, [this](int index) {
        session_.SetFontWord(ReadingFontAt(index).word);
        Reload();
    });
}

void EpubScreen::BuildMenus()
{
    // The window's View menu (built with the main menu) reaches the same actions through the key
    // routing; this screen owns only its pop-up menu.
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenuEpub"));
    struct Item {
        const char* name;
        const char* caption;
        std::function<void()> action;
    };
    const Item items[] = {
        {"ContenttableC1", "Table of Content (T)", [this] { ToggleContents(); }},
        {"PreviousChapter1", "Previous Chapter (Key Left)", [this] { PreviousChapter(); }},
        {"NextChapterKeyright1", "Next Chapter (Key Right)", [this] { NextChapter(); }},
        {"DaymodeD1", "Day mode (D)", [this] { SetColorMode(0); }},
        {"SepiamodeS1", "Night mode (N)", [this] { SetColorMode(1); }},
        {"NightmodeN1", "Sepia mode (S)", [this] { SetColorMode(2); }},
        {"EpubFullScreen", "Full screen (F11)", [this] { ToggleFullScreen(); }},
        {"est31", "Zoom in (+)", [this] { ZoomIn(); }},
        {"N10", "Zoom out (-)", [this] { ZoomOut(); }},
    };
    for (const Item& item : items) {
        QAction* action = popupMenu_->addAction(QString::fromLatin1(item.caption));
        action->setObjectName(QString::fromLatin1(item.name));
        connect(action, &QAction::triggered, this, item.action);
    }
}

void EpubScreen::Attach(Links links)
{
    // Held on the heap so the references inside stay valid for the screen's lifetime.
    links_ = std::make_unique<Links>(std::move(links));
    footnoteDialog_ = links_->footnotes;
    tasks_ = std::make_unique<UiTasks>(links_->pool, this);
    tasks_->RegisterWith(links_->work, "EPUB screen");
    // Made without a parent: a child of the splitter would join it before it can take the place.
    browser_ = new ChapterBrowser(links_->programFolder / "fonts", nullptr);
    // replaceWidget hands back the placeholder, deleted here; the splitter now holds the browser.
    delete splitter_->replaceWidget(1, browser_);
    splitter_->setStretchFactor(1, 1);
    // The next LayOut applies the tree's starting width again to the new pane.
    splitterSized_ = false;
    browser_->SetInputFilter(this);
    // The page's pane moves under the floating controls as the contents pane opens and closes.
    browser_->installEventFilter(this);
    connect(browser_, &ChapterBrowser::loadEnded, this, &EpubScreen::OnLoadEnded);
    connect(browser_, &ChapterBrowser::positionReported, this, &EpubScreen::OnPosition);
    connect(browser_, &ChapterBrowser::linkReported, this, &EpubScreen::OnLink);
    connect(browser_, &ChapterBrowser::linkNavigation, this, &EpubScreen::OnLinkNavigation);
    // Without this file nothing is set as the chapter head fragment.
    QFile fragment(Q((links_->programFolder / "system" / "chapter-head.dat").string()));
    if (fragment.open(QIODevice::ReadOnly))
        session_.SetHeadFragment(fragment.readAll().toStdString());
}

void EpubScreen::LayOut()
{
    const int W = width();
    const int H = height();
    // With the toolbar hidden in full screen, the splitter fills the screen from the top.
    const int top = panelEpubHead_->isVisible() ? kToolbarHeight : 0;
    panelEpubHead_->setGeometry(0, 0, W, kToolbarHeight);
    splitter_->setGeometry(0, top, W, H - top);
    // Applied once the width exceeds the tree's, e.g. W 1000 gives {260, 740}.
    if (!splitterSized_ && W > kContentsWidth) {
        // The tree starts at its fixed width; later the reader's own splitter moves are kept.
        splitter_->setSizes({kContentsWidth, W - kContentsWidth});
        splitterSized_ = true;
    }
    // Both floating buttons sit 25 px from the right edge, 40 px apart vertically.
    fullScreenButtons_.exit->move(W - fullScreenButtons_.exit->width() - 25, 4);
    fullScreenButtons_.contents->move(W - fullScreenButtons_.contents->width() - 25, 44);
    fullScreenButtons_.exit->raise();
    fullScreenButtons_.contents->raise();
    LeaveFloatingControlsOutOfBrowser();
    // The page keeps its place in the chapter at its new size.
    if (session_.IsOpen() && session_.FirstChapterShown() && !browser_->Loading())
        browser_->RunScript(QStringLiteral("changeYoffsetPercent(%1)").arg(Q(FormatNumber(session_.ReadPercent()))));
}

std::string EpubScreen::CurrentBookId() const
{
    return session_.IsOpen() ? session_.BookId() : std::string();
}

double EpubScreen::ZoomLevel() const
{
    // Before Attach there is no browser, so the default level is reported.
    return browser_ ? browser_->ZoomLevel() : kDefaultZoomLevel;
}

QString EpubScreen::BookCaption() const
{
    // No links before Attach, or no signed-in user, gives an empty name.
    const TUser* user = links_ ? links_->global.CurrentUser.get() : nullptr;
    // The name is the store's: the caption shows as much of it as any label does.
    return QStringLiteral("Quillby E-Library - ") + Shown(user ? user->DisplayName : std::string()) +
        QStringLiteral("'s ") + Shown(session_.BookName());
}

void EpubScreen::LeaveFloatingControlsOutOfBrowser()
{
    if (!browser_)
        return;
    QRegion covered;
    for (const QPushButton* control : {fullScreenButtons_.exit, fullScreenButtons_.contents})
        if (control->isVisibleTo(this))
            covered += QRect(browser_->mapFrom(this, control->pos()), control->size());
    browser_->LeaveOut(covered);
}

void EpubScreen::FocusBrowser()
{
    if (browser_)
        browser_->Focus();
}

bool EpubScreen::SetCaption(std::string_view control, const QString& text)
{
    // The pop-up menu's actions are children of this screen, so the child lookup reaches them by
    // object name.
    return SetCaptionOfChild(*this, control, text);
}

}  // namespace quillby
