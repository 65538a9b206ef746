#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/reading/epub/EpubControls.h"
#include "app/reading/epub/EpubMetadata.h"
#include "app/reading/epub/PageMouseBands.h"
#include "app/reading/epub/PageReports.h"
#include "app/reading/epub/ReadingState.h"

class QComboBox;
class QMenu;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace quillby {

class BackgroundWork;
class ChapterBrowser;
class IBookRequeue;
class IEpubRecords;
class IEpubStore;
class IMessageBoxes;
class ILiteReader;
class IUrlOpener;
class TFootnoteDialog;
class TGlobal;
class TaskPool;
class UiTasks;

// The EPUB reading screen (PanelEpub): the toolbar with the font box, the table of contents and
// the chapter browser. It opens a book, shows it chapter by chapter, and stores and reports the
// reading state when the reader leaves. Its work is split by concern over the EpubScreen*.cpp files
// beside this one (opening, leaving, a damaged book, chapters, link clicks, navigation, presentation,
// full screen, input).
class EpubScreen : public QWidget {
    Q_OBJECT
public:
    explicit EpubScreen(QWidget* parent);
    ~EpubScreen() override;

    struct Links {
        IEpubRecords& records;
        IEpubStore& store;
        TaskPool& pool;
        BackgroundWork& work;
        TGlobal& global;
        ILiteReader& liteReader;
        IBookRequeue& requeue;
        IUrlOpener& urls;
        TFootnoteDialog* footnotes = nullptr;
        std::string resourceFolder;  // GetResourceFolder(): user folders below it
        std::filesystem::path programFolder;  // holds fonts/ and system/chapter-head.dat
        std::function<void(bool epub)> showScreen;  // true: this screen in front; false: the shelf, refreshed
        std::function<void(const QString&)> setCaption;  // the main window's caption
        std::function<void(bool fullScreen)> setFullScreen;  // the main window's border, menu and size
        IMessageBoxes* messages = nullptr;  // the general error report; none: failures stay silent
    };
    // Joins the screen to the program; before this no book opens.
    void Attach(Links links);

    // The screen's part of TFormMain.FormResize.
    void LayOut();

    // Opens a downloaded EPUB book; the first chapter shows once the resume point is known.
    void OpenEpubBook(const std::string& bookId);
    // Back to the shelf: the state is stored and reported, the screen closes.
    void Back();
    // The book shown, "" when none.
    std::string CurrentBookId() const;
    bool BookOpen() const { return epubOpen_; }
    // The first chapter of the book opened last has shown (before it, leaving stores nothing).
    bool FirstChapterShown() const { return firstShown_; }
    bool FullScreen() const { return fullScreen_; }

    // What the keys and menus do.
    void NextChapter();
    void PreviousChapter();
    void NextSection();
    void PreviousSection();
    void UpAtTop();  // Up: the previous chapter, at its end, when the page is at its top
    void DownAtBottom();  // Down: the next chapter when the page is at its end
    void ZoomIn();
    void ZoomOut();
    void SetColorMode(int mode);  // 0 day, 1 night, 2 sepia
    void ToggleContents();
    void ToggleFullScreen();
    void EscapePressed();  // leaves full screen when the toolbar is hidden
    // Acts on a key press of the screen; true when the main window must not act on it again.
    bool KeyPressed(int qtKey, bool keypad);

    // State the tests and the synchronisation read.
    double ReadPercent() const { return readPercent_; }
    int SpineIndex() const { return spineIndex_; }
    int SpineSize() const { return static_cast<int>(spine_.ids.size()); }
    double ZoomLevel() const;
    int ColorMode() const { return colorMode_; }
    std::string FontWord() const { return fontWord_; }
    const std::vector<TocEntry>& Toc() const { return toc_; }
    QTreeWidget* Tree() const { return treeEpub_; }
    ChapterBrowser* Browser() const { return browser_; }

    // The wheel at a chapter's edge (angle in eighths of a degree, positive up); true when used.
    bool WheelAtEdge(int angleDelta);

signals:
    // The first chapter showed and reported its position.
    void firstChapterShown();
    // The page reported a position.
    void positionChanged(double percent);
    // The book was closed (left, or damaged and re-queued).
    void bookClosed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildToolbar();
    void BuildMenus();
    void FillTree();
    void ResumeAt(const ResumePoint& resume);
    void TakeDown(bool saveState);
    void DamagedBook();
    void SaveEpubReadingState();
    void FindSpineFiles();
    // Chapter steps, the resume point and reloads: the chapter is that spine item.
    void LoadChapter(int spineIndex);
    // Links and the table of contents: the spine index follows the file.
    void LoadChapterFile(const std::string& pathInBook);
    // Shows the chapter file; the spine index becomes `spineIndex`, or without one the file's own.
    // A file of the book that cannot be read is reported, and the page stays as it was.
    void ShowChapterFile(const std::string& pathInBook, std::optional<int> spineIndex);
    void ReloadAtCurrentPosition();
    void OnLoadEnded(bool ok);
    void OnPosition(const PagePosition& position);
    void OnLink(const LinkReport& link);
    void OnLinkNavigation(const QUrl& url, bool userInitiated);
    void FollowHref(const std::string& href, bool trusted);
    void ShowFootnoteOrJump(const std::string& id);
    void TreePressed(QTreeWidgetItem* item);
    void SelectTreeEntryFor(const std::string& name);
    void ApplyTreeColours();
    void FocusBrowser();
    QString BookCaption() const;
    std::string ChapterPath(int spineIndex) const;
    void ShowPopupMenu(const QPoint& globalPos);
    PageMouseGeometry MouseGeometry() const;

    std::unique_ptr<Links> links_;
    // The dialog may be deleted before this screen (the program deletes its forms newest first).
    QPointer<TFootnoteDialog> footnoteDialog_;
    std::unique_ptr<UiTasks> tasks_;
    std::string headFragment_;  // UTF-8, as it goes into every page

    QWidget* panelEpubHead_ = nullptr;
    QComboBox* fontBox_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTreeWidget* treeEpub_ = nullptr;
    QWidget* placeholder_ = nullptr;
    ChapterBrowser* browser_ = nullptr;  // from Attach on
    QPushButton* exitFull_ = nullptr;
    QPushButton* contentTable_ = nullptr;
    QMenu* popupMenu_ = nullptr;
    QTimer storeFallback_;
    bool resumePending_ = false;
    LocalReadingState pendingLocal_;

    // The open book.
    bool epubOpen_ = false;
    bool firstShown_ = false;
    int openSerial_ = 0;  // numbers the openings, so a late store reply for an older one is dropped
    std::string bookId_;
    std::string bookName_;
    std::filesystem::path tempFolder_;
    std::string opfPath_;
    EpubSpine spine_;
    std::vector<std::string> spineFiles_;  // each spine entry's path in the book, as chapters load it
    std::vector<TocEntry> toc_;
    std::vector<QTreeWidgetItem*> tocItems_;
    int spineIndex_ = 0;  // the last valid spine index shown
    std::string currentChapterPath_;  // path in the book of the chapter shown
    std::string footnotes_;
    std::string pendingAnchor_;
    double startOffsetPercent_ = 0;
    double readPercent_ = 0;
    bool chapterFits_ = false;
    int colorMode_ = 0;
    std::string fontWord_ = "Angsa";
    bool fullScreen_ = false;
    bool splitterSized_ = false;
    WheelEdgeCounter wheel_;
    bool dragging_ = false;
    int lastDragY_ = 0;
};

}  // namespace quillby
