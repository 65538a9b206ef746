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

#include "app/reading/epub/EpubSession.h"
#include "app/reading/epub/PageMouseBands.h"
#include "app/widgets/Captions.h"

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
class TaskHandle;
class TaskPool;
class UiTasks;
struct UnpackResult;

// The EPUB reading screen (PanelEpub): the toolbar with the font box, the table of contents and
// the chapter browser. It opens a book, shows it chapter by chapter, and stores and reports the
// reading state when the reader leaves. Its work is split by concern over the EpubScreen*.cpp files
// beside this one (opening, leaving, a damaged book, chapters, link clicks, navigation, presentation,
// full screen, input).
class EpubScreen : public QWidget, public ICaptioned {
    Q_OBJECT
public:
    explicit EpubScreen(QWidget* parent);

    // The window's caption table reaches this screen's pop-up menu here.
    bool SetCaption(std::string_view control, const QString& text) override;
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

    // Opens a downloaded EPUB book; the first chapter shows once the resume point is known. A book
    // whose container is still packed is unpacked on the pool first, the screen busy meanwhile.
    void OpenEpubBook(const std::string& bookId);
    // A packed book is being unpacked for the opening.
    bool Unpacking() const { return unpacking_ != nullptr; }
    // Back to the shelf: the state is stored and reported, the screen closes.
    void Back();
    // The book shown, "" when none.
    std::string CurrentBookId() const;
    bool BookOpen() const { return session_.IsOpen(); }
    // The first chapter of the book opened last has shown (before it, leaving stores nothing).
    bool FirstChapterShown() const { return session_.FirstChapterShown(); }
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
    double ReadPercent() const { return session_.ReadPercent(); }
    int SpineIndex() const { return session_.SpineIndex(); }
    int SpineSize() const { return session_.SpineSize(); }
    double ZoomLevel() const;
    int ColorMode() const { return session_.ColorMode(); }
    std::string FontWord() const { return session_.FontWord(); }
    const std::vector<TocEntry>& Toc() const { return session_.Toc(); }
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
    void UnpackThenShow(const std::filesystem::path& bookFolder, LocalReadingState local);
    void Unpacked(const UnpackResult& result, const LocalReadingState& local);
    void ShowOpenedBook(LocalReadingState local);
    void StopUnpacking();
    void TakeDown(bool saveState);
    void DamagedBook();
    void Report(const std::string& bookId, const SavedReadingState& saved);
    // Shows what the session says the page is to show: a chapter's page, or the report of a file
    // that cannot be read while the page stays as it was.
    void Show(const ChapterLoad& load);
    void Reload();
    void OnLoadEnded(bool ok);
    void OnPosition(const PagePosition& position);
    void OnLink(const LinkReport& link);
    void OnLinkNavigation(const QUrl& url, bool userInitiated);
    void FollowHref(const std::string& href, bool trusted);
    void ShowFootnoteOrJump(const std::string& id);
    void TreePressed(QTreeWidgetItem* item);
    void SelectTreeEntryFor(const std::string& name);
    void ApplyPageColours();
    void FocusBrowser();
    // The controls that float over the page stay visible over the browser's own window.
    void LeaveFloatingControlsOutOfBrowser();
    QString BookCaption() const;
    void ShowPopupMenu(const QPoint& globalPos);
    PageMouseGeometry MouseGeometry() const;

    std::unique_ptr<Links> links_;
    // The dialog may be deleted before this screen (the program deletes its forms newest first).
    QPointer<TFootnoteDialog> footnoteDialog_;
    std::unique_ptr<UiTasks> tasks_;
    EpubSession session_;
    std::shared_ptr<TaskHandle> unpacking_;  // of the opening under way

    QWidget* panelEpubHead_ = nullptr;
    QComboBox* fontBox_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTreeWidget* treeEpub_ = nullptr;  // item k's data holds the contents entry k
    ChapterBrowser* browser_ = nullptr;  // from Attach on
    // Shown over the page in full screen, where the toolbar is hidden.
    struct FullScreenButtons {
        QPushButton* exit = nullptr;
        QPushButton* contents = nullptr;
    } fullScreenButtons_;
    QMenu* popupMenu_ = nullptr;
    QTimer storeFallback_;  // a store that does not answer the resume question in time is not waited for
    bool fullScreen_ = false;
    bool splitterSized_ = false;
    PageDrag drag_;
};

}  // namespace quillby
