#include "app/reading/epub/EpubScreen.h"

#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QWebEngineView>
#include <QWheelEvent>
#include <cmath>
#include <system_error>

#include "app/mainwindow/BackgroundWork.h"
#include "app/reading/ReadingPorts.h"
#include "app/reading/epub/BookPaths.h"
#include "app/reading/epub/BookScheme.h"
#include "app/reading/epub/ChapterBrowser.h"
#include "app/reading/epub/ChapterPage.h"
#include "app/reading/epub/EpubPorts.h"
#include "app/reading/epub/FootnoteDialog.h"
#include "app/seams/UrlOpener.h"
#include "app/tasks/UiTasks.h"
#include "app/widgets/FormParts.h"
#include "core/state/Global.h"
#include "core/util/Files.h"
#include "engines/epub/EpubText.h"
#include "engines/epub/UnpackEpub.h"

namespace quillby {

namespace {

constexpr int kToolbarHeight = 50;
constexpr int kContentsWidth = 260;
// Outside links open only this soon after the reader's own click or key.
constexpr int kUserInputWindowMs = 500;
// A store that does not answer the resume question in time is not waited for.
constexpr int kStoreResumeLimitMs = 6000;

bool IsDecimalId(const std::string& id)
{
    return !id.empty() && id.find_first_not_of("0123456789") == std::string::npos;
}

bool IsOnePathComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." &&
        name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// A value for a page script: a JSON string literal.
QString ScriptString(const std::string& value)
{
    const QByteArray array = QJsonDocument(QJsonArray {QString::fromStdString(value)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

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
    placeholder_ = MakePanel(splitter_, "ChromiumEpub1", "QWidget#ChromiumEpub1 { background-color: white; }");
    splitter_->addWidget(treeEpub_);
    splitter_->addWidget(placeholder_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({kContentsWidth, 800});
    exitFull_ = MakePictureButton(this, "RzBmpButtonExitFullEpub", "ui-28.dat", QRect(0, 0, 36, 36));
    exitFull_->setToolTip(QStringLiteral("View in Full screen"));
    exitFull_->hide();
    connect(exitFull_, &QPushButton::clicked, this, &EpubScreen::ToggleFullScreen);
    contentTable_ = MakePictureButton(this, "RzBmpButtonContentTable", "ui-27.dat", QRect(0, 40, 36, 36));
    contentTable_->setToolTip(QStringLiteral("Table of Content"));
    contentTable_->hide();
    connect(contentTable_, &QPushButton::clicked, this, &EpubScreen::ToggleContents);
    BuildMenus();
    ApplyTreeColours();

    storeFallback_.setSingleShot(true);
    storeFallback_.setInterval(kStoreResumeLimitMs);
    connect(&storeFallback_, &QTimer::timeout, this, [this] {
        if (resumePending_)
            ResumeAt(ChooseResumePoint(pendingLocal_, std::nullopt));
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
    left += 40;
    fontBox_ = MakeChild<QComboBox>(panelEpubHead_, "RzComboBoxEpubFont", QRect(left + 8, 11, 140, 28));
    fontBox_->setToolTip(QStringLiteral("Font"));
    for (int i = 0; i < 5; ++i)
        fontBox_->addItem(QString::fromStdString(ReadingFontAt(i).family));
    fontBox_->setCurrentIndex(0);
    // The wheel over the box changes nothing.
    fontBox_->installEventFilter(this);
    connect(fontBox_, &QComboBox::activated, this, [this](int index) {
        fontWord_ = ReadingFontAt(index).word;
        if (epubOpen_)
            ReloadAtCurrentPosition();
    });
}

void EpubScreen::BuildMenus()
{
    viewMenu_ = new QMenu(QStringLiteral("View"), this);
    viewMenu_->setObjectName(QStringLiteral("EpubScreenView"));
    popupMenu_ = new QMenu(this);
    popupMenu_->setObjectName(QStringLiteral("PopupMenuEpub"));
    struct Item {
        const char* viewName;
        const char* popupName;
        const char* caption;
        std::function<void()> action;
    };
    const Item items[] = {
        {"Contenttable1", "ContenttableC1", "Table of Content (C)", [this] { ToggleContents(); }},
        {"PreviousChapterKeyLeft1", "PreviousChapter1", "Previous Chapter (Key Left)", [this] { PreviousChapter(); }},
        {"NextChapterKeyright2", "NextChapterKeyright1", "Next Chapter (Key Right)", [this] { NextChapter(); }},
        {"DaymodeD2", "DaymodeD1", "Day mode (D)", [this] { SetColorMode(0); }},
        {"NightMode2", "SepiamodeS1", "Night mode (N)", [this] { SetColorMode(1); }},
        {"SepiaMode2", "NightmodeN1", "Sepia mode (S)", [this] { SetColorMode(2); }},
        {"EpubFullScreen", "FullscreenF111", "Full screen (F11)", [this] { ToggleFullScreen(); }},
        {"Zoomin2", "est31", "Zoom in (+)", [this] { ZoomIn(); }},
        {"Zoomout3", "N10", "Zoom out (-)", [this] { ZoomOut(); }},
    };
    for (const Item& item : items) {
        for (auto [menu, name] : {std::pair {viewMenu_, item.viewName}, std::pair {popupMenu_, item.popupName}}) {
            QAction* action = menu->addAction(QString::fromLatin1(item.caption));
            action->setObjectName(QString::fromLatin1(name));
            connect(action, &QAction::triggered, this, item.action);
        }
    }
    // The popup's second contents item names the key that shows the tree.
    popupMenu_->findChild<QAction*>(QStringLiteral("ContenttableC1"))->setText(QStringLiteral("Table of Content (T)"));
}

void EpubScreen::Attach(Links links)
{
    links_ = std::make_unique<Links>(std::move(links));
    footnoteDialog_ = links_->footnotes;
    tasks_ = std::make_unique<UiTasks>(links_->pool, this);
    tasks_->RegisterWith(links_->work, "EPUB screen");
    // Made without a parent: a child of the splitter would join it before it can take the place.
    browser_ = new ChapterBrowser(links_->programFolder / "fonts", nullptr);
    splitter_->replaceWidget(1, browser_);
    delete placeholder_;
    placeholder_ = nullptr;
    splitter_->setStretchFactor(1, 1);
    splitterSized_ = false;
    browser_->SetInputFilter(this);
    connect(browser_, &ChapterBrowser::loadEnded, this, &EpubScreen::OnLoadEnded);
    connect(browser_, &ChapterBrowser::positionReported, this, &EpubScreen::OnPosition);
    connect(browser_, &ChapterBrowser::linkReported, this, &EpubScreen::OnLink);
    connect(browser_, &ChapterBrowser::linkNavigation, this, &EpubScreen::OnLinkNavigation);
    QFile fragment(QString::fromStdString((links_->programFolder / "system" / "chapter-head.dat").string()));
    if (fragment.open(QIODevice::ReadOnly))
        headFragment_ = fragment.readAll().toStdString();
}

void EpubScreen::LayOut()
{
    const int W = width();
    const int H = height();
    const int top = panelEpubHead_->isVisible() ? kToolbarHeight : 0;
    panelEpubHead_->setGeometry(0, 0, W, kToolbarHeight);
    splitter_->setGeometry(0, top, W, H - top);
    if (!splitterSized_ && W > kContentsWidth) {
        // The tree starts at its fixed width; later the reader's own splitter moves are kept.
        splitter_->setSizes({kContentsWidth, W - kContentsWidth});
        splitterSized_ = true;
    }
    exitFull_->move(W - exitFull_->width() - 25, 4);
    contentTable_->move(W - contentTable_->width() - 25, 44);
    exitFull_->raise();
    contentTable_->raise();
    // The page keeps its place in the chapter at its new size.
    if (epubOpen_ && firstShown_ && !browser_->Loading())
        browser_->RunScript(
            QStringLiteral("changeYoffsetPercent(%1)").arg(QString::fromStdString(FormatNumber(readPercent_))));
}

std::string EpubScreen::CurrentBookId() const
{
    return epubOpen_ ? bookId_ : std::string();
}

double EpubScreen::ZoomLevel() const
{
    return browser_ ? browser_->ZoomLevel() : kDefaultZoomLevel;
}

QString EpubScreen::BookCaption() const
{
    const TUser* user = links_ ? links_->global.CurrentUser.get() : nullptr;
    return QStringLiteral("Quillby E-Library - ") + QString::fromStdString(user ? user->DisplayName : std::string()) +
        QStringLiteral("'s ") + QString::fromStdString(bookName_);
}

void EpubScreen::OpenEpubBook(const std::string& bookId)
{
    if (!links_ || !IsDecimalId(bookId))
        return;
    const TUser* user = links_->global.CurrentUser.get();
    if (!user || !IsOnePathComponent(user->UserName))
        return;
    if (epubOpen_)
        Back();
    links_->liteReader.CloseLiteReader();
    links_->liteReader.CloseMediaViewer();

    ++openSerial_;
    epubOpen_ = true;
    firstShown_ = false;
    resumePending_ = false;
    bookId_ = bookId;
    bookName_ = links_->records.BookField("book_name", bookId);
    wheel_.Reset();
    readPercent_ = 0;
    chapterFits_ = false;
    links_->setCaption(BookCaption());
    if (links_->showScreen)
        links_->showScreen(true);

    const ReadingFont font = ReadingFontFor(links_->records.UserField("fontFamily"));
    fontBox_->setCurrentIndex(font.index);
    fontWord_ = font.word;

    const std::filesystem::path bookFolder = std::filesystem::path(links_->resourceFolder) / user->UserName / bookId;
    tempFolder_ = bookFolder / "temp";
    pendingAnchor_.clear();
    UnpackEpub(bookFolder.string() + "/");
    opfPath_ = ReadEpubRootFile(tempFolder_);
    std::optional<EpubSpine> spine = opfPath_.empty() ? std::nullopt : ReadEpubSpine(tempFolder_, opfPath_);
    if (!spine) {
        DamagedBook();
        return;
    }
    spine_ = std::move(*spine);
    browser_->SetBookFolder(tempFolder_);
    toc_.clear();
    if (!spine_.ncxHref.empty())
        toc_ = ReadEpubToc(tempFolder_, ExtractFolderPart(opfPath_) + spine_.ncxHref);
    FillTree();

    // Colours, font and size are set before the first load, so the chapter loads once.
    colorMode_ = ColorModeFor(links_->records.UserField("colorMode"));
    ApplyTreeColours();
    browser_->SetZoomLevel(ZoomLevelFor(links_->records.UserField("fontSize")));

    // The shelf stamps last_open_date right after this returns: read it first.
    pendingLocal_ = LocalReadingState {links_->records.BookField("current_chapter", bookId),
                                       links_->records.BookField("current_page", bookId),
                                       links_->records.BookField("last_open_date", bookId)};
    const bool syncLastRead = links_->records.UserField("syncLastRead") == "1";
    if (!syncLastRead || user->Token.empty()) {
        ResumeAt(ChooseResumePoint(pendingLocal_, std::nullopt));
        return;
    }
    resumePending_ = true;
    storeFallback_.start();
    const int serial = openSerial_;
    IEpubStore& store = links_->store;
    tasks_->Run(
        this,
        [&store, token = user->Token, bookId](const CancelToken& cancel) {
            return store.UserOpenBook(token, bookId, cancel);
        },
        [this, serial](std::string reply) {
            // A reply for a book no longer open, or after the local values were taken, is dropped.
            if (serial != openSerial_ || !resumePending_)
                return;
            ResumeAt(ChooseResumePoint(pendingLocal_, reply));
        });
}

void EpubScreen::ResumeAt(const ResumePoint& resume)
{
    resumePending_ = false;
    storeFallback_.stop();
    const StartChapter start = ChooseStartChapter(resume, SpineSize());
    startOffsetPercent_ = start.position;
    readPercent_ = start.position;
    LoadChapter(start.index);
}

void EpubScreen::FillTree()
{
    treeEpub_->clear();
    tocItems_.clear();
    for (const TocEntry& entry : toc_) {
        QTreeWidgetItem* parent = entry.parent >= 0 && entry.parent < static_cast<int>(tocItems_.size())
            ? tocItems_[static_cast<std::size_t>(entry.parent)]
            : nullptr;
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(treeEpub_);
        item->setText(0, QString::fromStdString(entry.label));
        tocItems_.push_back(item);
    }
    treeEpub_->expandAll();
}

void EpubScreen::DamagedBook()
{
    // UnpackEpub does nothing while an old container.xml is there: the unpacked files go, so the
    // downloaded container is unpacked afresh, and the book goes back on the download queue.
    std::error_code error;
    std::filesystem::path resources = std::filesystem::weakly_canonical(links_->resourceFolder, error);
    if (!resources.has_filename())
        resources = resources.parent_path();
    std::error_code tempError;
    const std::filesystem::path temp = std::filesystem::weakly_canonical(tempFolder_, tempError);
    const auto relative = temp.lexically_relative(resources);
    // Nothing is deleted unless it lies inside the resource folder.
    if (!error && !tempError && !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".")
        std::filesystem::remove_all(temp, error);
    const std::string bookId = bookId_;
    TakeDown(false);
    links_->requeue.QueueBookAgain(bookId);
}

void EpubScreen::Back()
{
    if (!links_)
        return;
    TakeDown(epubOpen_);
}

void EpubScreen::TakeDown(bool saveState)
{
    if (saveState)
        SaveEpubReadingState();
    epubOpen_ = false;
    resumePending_ = false;
    storeFallback_.stop();
    ++openSerial_;
    dragging_ = false;
    treeEpub_->clear();
    tocItems_.clear();
    toc_.clear();
    spine_ = {};
    bookId_.clear();
    pendingAnchor_.clear();
    currentChapterPath_.clear();
    footnotes_.clear();
    startOffsetPercent_ = 0;
    browser_->Clear();
    browser_->SetBookFolder({});
    if (fullScreen_)
        ToggleFullScreen();
    const TUser* user = links_->global.CurrentUser.get();
    links_->setCaption(QStringLiteral("Quillby E-Library - ") +
                       QString::fromStdString(user ? user->DisplayName : std::string()) + QStringLiteral("'s shelf"));
    if (links_->showScreen)
        links_->showScreen(false);
    emit bookClosed();
}

void EpubScreen::SaveEpubReadingState()
{
    epubOpen_ = false;
    // Until the first chapter showed, nothing was read: nothing is stored or sent.
    if (!firstShown_ || !links_)
        return;
    const SavedReadingState saved = ReadingStateToSave(spineIndex_, readPercent_);
    IEpubRecords& records = links_->records;
    records.SetBookField("current_chapter", bookId_, saved.currentChapter);
    records.SetBookField("current_page", bookId_, saved.currentPage);
    records.SetUserField("fontFamily", fontWord_);
    const TUser* user = links_->global.CurrentUser.get();
    IEpubStore& store = links_->store;
    // The report is sent every time a book is left, whatever the sync setting. The close waits
    // for it; it is not broken off, since the close is exactly when it must arrive.
    tasks_->Run(
        this,
        [&store, token = user ? user->Token : std::string(), saved, bookId = bookId_](const CancelToken&) {
            CancelToken own;
            store.SetReadingPageEpub(token, saved.reportPosition, saved.currentChapter, bookId, own);
            return true;
        },
        [](bool) {});
    records.SetUserField("colorMode", std::to_string(colorMode_));
    records.SetUserField("fontSize", FormatNumber(browser_->ZoomLevel()));
}

std::string EpubScreen::ChapterPath(int spineIndex) const
{
    if (spineIndex < 0 || spineIndex >= SpineSize())
        return {};
    return ExtractFolderPart(opfPath_) + spine_.hrefs[static_cast<std::size_t>(spineIndex)];
}

int EpubScreen::IndexOfName(const std::string& name) const
{
    for (std::size_t i = 0; i < spine_.names.size(); ++i) {
        if (EqualIgnoringCase(spine_.names[i], name))
            return static_cast<int>(i);
    }
    return -1;
}

void EpubScreen::LoadChapter(int spineIndex)
{
    if (spineIndex < 0 || spineIndex >= SpineSize())
        return;
    spineIndex_ = spineIndex;
    LoadChapterFile(ChapterPath(spineIndex));
}

void EpubScreen::LoadChapterFile(const std::string& pathInBook)
{
    const std::optional<std::filesystem::path> file = ResolveInsideBook(tempFolder_, pathInBook);
    if (!file)
        return;
    // Read straight into the string the page is cut from: a long chapter is not copied on the way.
    std::optional<std::string> bytes = ReadWholeFile(file->string());
    if (!bytes)
        return;
    const std::string relative =
        file->lexically_relative(std::filesystem::absolute(tempFolder_).lexically_normal()).generic_string();
    ChapterText text = ExtractFootnotes(std::move(*bytes));
    footnotes_ = std::move(text.footnotes);
    const ChapterStyle style {colorMode_, fontWord_, ReadingFontFor(fontWord_).family};
    const std::string page = BuildChapterPage(text.html, style, headFragment_);
    currentChapterPath_ = relative;
    const std::string name = ExtractLastPathPart(relative);
    // A chapter reached by a link or the tree may be in the spine: the index follows it. A file
    // outside the spine keeps the last valid index.
    if (const int index = IndexOfName(name); index >= 0)
        spineIndex_ = index;
    SelectTreeEntryFor(name);
    browser_->LoadPage(relative, QByteArray(page.data(), static_cast<qsizetype>(page.size())));
}

void EpubScreen::ReloadAtCurrentPosition()
{
    if (currentChapterPath_.empty())
        return;
    startOffsetPercent_ = readPercent_;
    LoadChapterFile(currentChapterPath_);
    FocusBrowser();
}

void EpubScreen::SelectTreeEntryFor(const std::string& name)
{
    for (std::size_t k = 0; k < toc_.size(); ++k) {
        if (EqualIgnoringCase(toc_[k].name, name)) {
            treeEpub_->setCurrentItem(tocItems_[k]);
            links_->setCaption(BookCaption() + QStringLiteral("  Chapter : ") + tocItems_[k]->text(0));
            return;
        }
    }
}

void EpubScreen::OnLoadEnded(bool ok)
{
    if (!epubOpen_ || !ok)
        return;
    if (!pendingAnchor_.empty()) {
        browser_->RunScript(QStringLiteral("GoToID(%1)").arg(ScriptString(pendingAnchor_)));
        pendingAnchor_.clear();
    }
    if (startOffsetPercent_ != 0)
        browser_->RunScript(
            QStringLiteral("changeYoffsetPercent(%1)").arg(QString::fromStdString(FormatNumber(startOffsetPercent_))));
    else
        browser_->RunScript(QStringLiteral("changeTitle()"));
    FocusBrowser();
}

void EpubScreen::OnPosition(const PagePosition& position)
{
    if (!epubOpen_)
        return;
    readPercent_ = position.percent;
    chapterFits_ = position.fits;
    emit positionChanged(readPercent_);
    if (!firstShown_) {
        firstShown_ = true;
        emit firstChapterShown();
    }
}

void EpubScreen::OnLink(const LinkReport& link)
{
    if (epubOpen_)
        FollowHref(link.href, link.trusted);
}

void EpubScreen::FollowHref(const std::string& href, bool trusted)
{
    if (!href.empty() && href.front() == '#') {
        ShowFootnoteOrJump(QUrl::fromPercentEncoding(QByteArray::fromStdString(href.substr(1))).toStdString());
        return;
    }
    const QUrl target(QString::fromStdString(href));
    const QString scheme = target.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        if (trusted && browser_->RecentUserInput(kUserInputWindowMs))
            links_->urls.Open(target);
        return;
    }
    if (!scheme.isEmpty() || !target.isValid())
        return;  // file:, javascript: and the like lead nowhere
    OnLinkNavigation(BookUrl(currentChapterPath_).resolved(target), trusted);
}

void EpubScreen::OnLinkNavigation(const QUrl& url, bool userInitiated)
{
    if (!epubOpen_)
        return;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")) {
        // A script's navigation looks like a click: only the reader's own recent input opens it.
        if (browser_->RecentUserInput(kUserInputWindowMs))
            links_->urls.Open(url);
        return;
    }
    const std::string path = PathInBook(url);
    const std::optional<std::filesystem::path> file =
        path.empty() ? std::nullopt : ResolveInsideBook(tempFolder_, path);
    if (!file)
        return;
    const std::string relative =
        file->lexically_relative(std::filesystem::absolute(tempFolder_).lexically_normal()).generic_string();
    const std::string fragment = url.fragment(QUrl::FullyDecoded).toStdString();
    (void)userInitiated;
    if (relative == currentChapterPath_) {
        if (!fragment.empty())
            ShowFootnoteOrJump(fragment);
        return;
    }
    pendingAnchor_ = fragment;
    startOffsetPercent_ = 0;
    LoadChapterFile(relative);
}

void EpubScreen::ShowFootnoteOrJump(const std::string& id)
{
    const std::string note = FindFootnoteHtml(footnotes_, id);
    if (!note.empty() && links_->footnotes) {
        links_->footnotes->ShowFootnote(QByteArray::fromStdString(note), BookUrl(currentChapterPath_),
                                        browser_->Profile());
        return;
    }
    browser_->RunScript(QStringLiteral("GoToID(%1)").arg(ScriptString(id)));
}

void EpubScreen::TreePressed(QTreeWidgetItem* item)
{
    if (!epubOpen_)
        return;
    for (std::size_t k = 0; k < tocItems_.size(); ++k) {
        if (tocItems_[k] != item)
            continue;
        const std::string& source = toc_[k].source;
        const auto hash = source.find('#');
        const std::string anchor = hash == std::string::npos ? std::string() : source.substr(hash + 1);
        const std::string name = ExtractLastPathPart(DecodeHref(source));
        if (name != ExtractLastPathPart(currentChapterPath_)) {
            startOffsetPercent_ = 0;
            pendingAnchor_ = anchor;
            LoadChapterFile(ExtractFolderPart(opfPath_) + DecodeHref(source));
        } else if (!anchor.empty()) {
            browser_->RunScript(QStringLiteral("GoToID(%1)").arg(ScriptString(anchor)));
        }
        return;
    }
}

void EpubScreen::NextChapter()
{
    const int next = NextChapterIndex(spineIndex_, SpineSize());
    if (!epubOpen_ || next < 0)
        return;
    startOffsetPercent_ = 0;
    LoadChapter(next);
    FocusBrowser();
}

void EpubScreen::PreviousChapter()
{
    const int previous = PreviousChapterIndex(spineIndex_);
    if (!epubOpen_ || previous < 0)
        return;
    startOffsetPercent_ = 100;
    LoadChapter(previous);
    FocusBrowser();
}

void EpubScreen::NextSection()
{
    if (!epubOpen_)
        return;
    if (AtChapterEnd(readPercent_, chapterFits_) && NextChapterIndex(spineIndex_, SpineSize()) >= 0) {
        NextChapter();
        readPercent_ = 0;
    } else {
        browser_->RunScript(QStringLiteral("ScrollDown(500)"));
    }
    FocusBrowser();
}

void EpubScreen::PreviousSection()
{
    if (!epubOpen_)
        return;
    if (readPercent_ != 0) {
        browser_->RunScript(QStringLiteral("ScrollUp(500)"));
    } else if (PreviousChapterIndex(spineIndex_) >= 0) {
        PreviousChapter();
        readPercent_ = 100;
    }
    FocusBrowser();
}

void EpubScreen::UpAtTop()
{
    if (epubOpen_ && readPercent_ <= 0 && PreviousChapterIndex(spineIndex_) >= 0) {
        PreviousChapter();
        readPercent_ = 100;
    }
}

void EpubScreen::DownAtBottom()
{
    if (epubOpen_ && AtChapterEnd(readPercent_, chapterFits_) && NextChapterIndex(spineIndex_, SpineSize()) >= 0) {
        NextChapter();
        readPercent_ = 0;
    }
}

void EpubScreen::ZoomIn()
{
    if (!browser_)
        return;
    browser_->SetZoomLevel(ZoomedIn(browser_->ZoomLevel()));
    FocusBrowser();
}

void EpubScreen::ZoomOut()
{
    if (!browser_)
        return;
    browser_->SetZoomLevel(ZoomedOut(browser_->ZoomLevel()));
    FocusBrowser();
}

void EpubScreen::SetColorMode(int mode)
{
    colorMode_ = mode >= 0 && mode <= 2 ? mode : 0;
    const ColorScheme& scheme = ColorSchemeFor(colorMode_);
    ApplyTreeColours();
    if (!epubOpen_)
        return;
    browser_->RunScript(QStringLiteral("changeColor(%1)").arg(ScriptString(scheme.textColor)));
    browser_->RunScript(QStringLiteral("changeBackground(%1)").arg(ScriptString(scheme.background)));
    // The style block of the new mode applies from a fresh load at the same place.
    ReloadAtCurrentPosition();
}

void EpubScreen::ApplyTreeColours()
{
    const ColorScheme& scheme = ColorSchemeFor(colorMode_);
    treeEpub_->setStyleSheet(QStringLiteral("QTreeWidget { background-color: %1; color: %2; }"
                                            " QTreeWidget::item:selected { background-color: %3; }")
                                 .arg(QLatin1String(scheme.treeBackground), QLatin1String(scheme.treeText),
                                      QLatin1String(kTreeSelectionColor)));
}

void EpubScreen::ToggleContents()
{
    treeEpub_->setVisible(!treeEpub_->isVisible());
}

void EpubScreen::ToggleFullScreen()
{
    fullScreen_ = !fullScreen_;
    panelEpubHead_->setVisible(!fullScreen_);
    exitFull_->setVisible(fullScreen_);
    contentTable_->setVisible(fullScreen_);
    viewMenu_->findChild<QAction*>(QStringLiteral("EpubFullScreen"))
        ->setText(fullScreen_ ? QStringLiteral("Exit full screen (ESC, F11)") : QStringLiteral("Full screen (F11)"));
    if (links_ && links_->setFullScreen)
        links_->setFullScreen(fullScreen_);
    LayOut();
}

void EpubScreen::EscapePressed()
{
    if (fullScreen_ && !panelEpubHead_->isVisible())
        ToggleFullScreen();
}

bool EpubScreen::KeyPressed(int qtKey, bool keypad)
{
    if (!epubOpen_)
        return false;
    switch (EpubKeyFor(qtKey, keypad)) {
    case EpubKey::None:
        return false;
    case EpubKey::UpAtTop:
        UpAtTop();
        return false;  // the browser scrolls as usual
    case EpubKey::DownAtBottom:
        DownAtBottom();
        return false;
    case EpubKey::PreviousChapter:
        PreviousChapter();
        break;
    case EpubKey::NextChapter:
        NextChapter();
        break;
    case EpubKey::FullScreen:
        ToggleFullScreen();
        break;
    case EpubKey::ZoomIn:
        ZoomIn();
        break;
    case EpubKey::ZoomOut:
        ZoomOut();
        break;
    case EpubKey::Day:
        SetColorMode(0);
        break;
    case EpubKey::Night:
        SetColorMode(1);
        break;
    case EpubKey::Sepia:
        SetColorMode(2);
        break;
    case EpubKey::Contents:
        ToggleContents();
        break;
    case EpubKey::Escape:
        EscapePressed();
        break;
    }
    return true;
}

bool EpubScreen::WheelAtEdge(int angleDelta)
{
    if (!epubOpen_ || browser_->Loading())
        return false;
    const bool atEdge = readPercent_ <= 0 || std::lround(readPercent_) == 100 || chapterFits_;
    if (!atEdge)
        return false;
    switch (wheel_.Wheel(angleDelta, readPercent_, chapterFits_)) {
    case WheelEdgeCounter::Step::NextChapter:
        if (NextChapterIndex(spineIndex_, SpineSize()) < 0)
            return false;
        NextChapter();
        readPercent_ = 0;
        return true;
    case WheelEdgeCounter::Step::PreviousChapter:
        if (PreviousChapterIndex(spineIndex_) < 0)
            return false;
        PreviousChapter();
        readPercent_ = 100;
        return true;
    case WheelEdgeCounter::Step::None:
        return false;
    }
    return false;
}

void EpubScreen::ShowPopupMenu(const QPoint& globalPos)
{
    popupMenu_->popup(globalPos);
}

PageMouseGeometry EpubScreen::MouseGeometry() const
{
    // The splitter is the body under the toolbar; the browser is its right pane.
    PageMouseGeometry geometry;
    geometry.formLeft = mapToGlobal(QPoint(0, 0)).x();
    geometry.bodyTop = splitter_->mapToGlobal(QPoint(0, 0)).y();
    geometry.splitter = browser_->x();
    geometry.browserTop = browser_->y();
    geometry.browserWidth = browser_->width();
    geometry.browserHeight = browser_->height();
    geometry.fullScreen = fullScreen_;
    return geometry;
}

void EpubScreen::FocusBrowser()
{
    if (browser_)
        browser_->View()->setFocus();
}

bool EpubScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == fontBox_)
        return event->type() == QEvent::Wheel;
    if (watched == treeEpub_->viewport()) {
        if (event->type() == QEvent::Enter)
            treeEpub_->setFocus();
        else if (event->type() == QEvent::Leave && epubOpen_)
            FocusBrowser();
        return QWidget::eventFilter(watched, event);
    }
    if (!epubOpen_ || !browser_ || watched != browser_->InputWidget())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        return KeyPressed(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
    }
    case QEvent::Wheel:
        return WheelAtEdge(static_cast<QWheelEvent*>(event)->angleDelta().y());
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton)
            return true;  // the page shows no menu of its own
        if (mouse->button() != Qt::LeftButton)
            break;
        const QPoint at = mouse->globalPosition().toPoint();
        lastDragY_ = at.y();
        switch (LeftPressAt(MouseGeometry(), at.x(), at.y(), dragging_)) {
        case PagePress::Page:
            break;
        case PagePress::Drag:
            dragging_ = true;
            break;
        case PagePress::PreviousSection:
            PreviousSection();
            return true;
        case PagePress::NextSection:
            NextSection();
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int y = static_cast<int>(mouse->globalPosition().y());
        if (!dragging_ || !(mouse->buttons() & Qt::LeftButton) || y == lastDragY_)
            break;
        browser_->RunScript(QStringLiteral("window.scrollBy(0, %1);").arg(lastDragY_ - y));
        lastDragY_ = y;
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            const QPoint at = mouse->globalPosition().toPoint();
            lastDragY_ = at.y();
            if (PopupMenuAt(MouseGeometry(), at.x(), at.y()))
                ShowPopupMenu(at);
            return true;
        }
        dragging_ = false;
        break;
    }
    case QEvent::ContextMenu:
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quillby
