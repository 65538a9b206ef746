#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/reading/epub/EpubControls.h"
#include "app/reading/epub/EpubMetadata.h"
#include "app/reading/epub/PageReports.h"
#include "app/reading/epub/ReadingState.h"
#include "engines/epub/UnpackEpub.h"

namespace quillby {

// What the page is to show after a step, a link or the contents: the chapter's page, or the file
// that could not be read.
struct ChapterLoad {
    enum class Kind {
        Refused,  // the path leads out of the book: nothing happens, without a word
        Page,  // `html` is the page to load under `path`
        Unreadable,  // `path` could not be read (`error` is the errno); the chapter shown stays
    };
    Kind kind = Kind::Refused;
    std::string path;  // the file's path in the book
    std::string html;
    int error = 0;
};

// What the book asks of the user's settings as it opens.
struct EpubOpening {
    std::string bookId;
    std::string bookName;
    std::filesystem::path bookFolder;  // <resources>/<user>/<book id>: the container and temp/
    std::string fontFamily;  // users.fontFamily
    std::string colorMode;  // users.colorMode
};

// What an opening does once the container it found packed was unpacked (or not).
struct UnpackedAtOpening {
    enum class Step {
        ShowBook,  // the book is ready: read and show it
        Nothing,  // the unpacking was stopped; whoever stopped it already left the opening
        Close,  // the opening ends and the user is told `message`
    };
    enum class Message {
        None,
        RefusedFile,  // the file is damaged: download_text::kRefusedFile
        NotSaved,  // the disk would not take it: download_text::NotSaved(cause)
    };
    Step step = Step::Nothing;
    // The container and anything of it are gone: the book counts as not downloaded
    // (download_date "0") and is fetched again when the reader asks for it, not by itself.
    bool notDownloaded = false;
    Message message = Message::None;
    std::string cause;  // the system's words, for NotSaved
};
// The text the user reads for an opening closed after unpacking; "" when it says nothing.
std::string UnpackedAtOpeningText(const UnpackedAtOpening& outcome);

// The open EPUB book apart from the widgets: its spine and contents, the chapter shown, the reading
// position and the point to resume at, and the decisions about where chapter steps, links and the
// contents lead. The screen shows what it says and reports the page's positions back.
class EpubSession {
public:
    // The page fragment that goes into every chapter (the page's scripts).
    void SetHeadFragment(std::string fragment) { headFragment_ = std::move(fragment); }

    // Opening, in two steps, so a book still packed is unpacked in between off this thread: Begin
    // names the book (it counts as open from here on, and a new Serial() tells this opening from
    // later ones), ReadBook reads the spine and contents of the unpacked folder; false when the book
    // is damaged (no readable OPF or an empty spine): the book stays named, for the re-queue, but
    // shows nothing.
    void Begin(const EpubOpening& opening);
    bool ReadBook();
    bool Open(const EpubOpening& opening)
    {
        Begin(opening);
        return ReadBook();
    }
    // What the unpacker's result means for this opening (a container left packed at download).
    static UnpackedAtOpening Unpacked(const UnpackResult& result);
    // Numbers the openings, so a late store reply for an older one is known.
    int Serial() const { return serial_; }
    // The resume point is asked of the store: the local values wait for its answer.
    void AwaitResume(LocalReadingState local);
    bool ResumePending() const { return resumePending_; }
    // The first chapter to show at the resume point; nothing when no resume is awaited any more
    // (the answer came late, or for an older opening). `chosen`: the point chosen with the store's
    // reply (on the pool thread: a reply can be megabytes); nothing: the local values alone.
    std::optional<ChapterLoad> Resume(int serial, const std::optional<ResumePoint>& chosen);
    // Without asking the store.
    ChapterLoad ResumeLocally(const LocalReadingState& local);

    // Position, as the page reports it; true when this is the first chapter shown of this opening.
    bool TakePosition(const PagePosition& position);
    // What the page does once a chapter loaded: jump to the anchor (taken once), else scroll to the
    // start offset (0: from the top).
    std::string TakePendingAnchor();
    double StartOffset() const { return startOffset_; }

    // Navigation; nothing when there is no such chapter. `fromEdge`: the step comes from a section
    // step, a key or the wheel at the chapter's edge, and the position moves with it at once.
    std::optional<ChapterLoad> NextChapter(bool fromEdge = false);
    std::optional<ChapterLoad> PreviousChapter(bool fromEdge = false);
    bool AtEnd() const;  // the next section step goes on to the next chapter
    bool AtTop() const;  // the previous section step goes back a chapter (percent exactly 0)
    bool AtTopForKeys() const;  // Up goes back a chapter (percent 0 or less)
    // The wheel at a chapter's edge (angle in eighths of a degree, positive up): the chapter step
    // it takes, None when it takes none.
    WheelEdgeCounter::Step Wheel(int angleDelta);
    // The contents entry k: a chapter to load, or nothing with `anchor` set when the entry lies in
    // the chapter shown (the page jumps there).
    std::optional<ChapterLoad> ContentsEntry(std::size_t k, std::string& anchor);
    // A link to a file of the book (its path in the book) and a fragment: nothing when it is the
    // chapter shown (the fragment is a footnote or a jump there).
    std::optional<ChapterLoad> FollowToFile(const std::string& pathInBook, const std::string& fragment);
    // The same chapter again at the present position (a new font or colour mode).
    std::optional<ChapterLoad> Reload();
    // The contents entry naming the file `name` (without regard to case), if any.
    std::optional<std::size_t> ContentsEntryFor(const std::string& name) const;
    // The footnote `id` of the chapter shown as its own page; "" when it has none.
    std::string Footnote(const std::string& id) const;

    // Presentation settings that belong to the reading state.
    void SetFontWord(std::string word) { fontWord_ = std::move(word); }
    void SetColorMode(int mode) { colorMode_ = mode >= 0 && mode <= 2 ? mode : 0; }

    // Leaving: the state to store and report when `save` and a chapter showed; the book closes.
    std::optional<SavedReadingState> Close(bool save);

    bool IsOpen() const { return open_; }
    bool FirstChapterShown() const { return firstShown_; }  // of the book opened last
    const std::string& BookId() const { return bookId_; }
    const std::string& BookName() const { return bookName_; }
    const std::filesystem::path& TempFolder() const { return tempFolder_; }
    const std::string& ChapterPath() const { return chapterPath_; }  // of the chapter shown
    int SpineIndex() const { return spineIndex_; }
    int SpineSize() const { return static_cast<int>(spine_.ids.size()); }
    const std::vector<TocEntry>& Toc() const { return toc_; }
    double ReadPercent() const { return readPercent_; }
    int ColorMode() const { return colorMode_; }
    const std::string& FontWord() const { return fontWord_; }

private:
    std::string SpinePath(int spineIndex) const;
    ChapterLoad LoadChapter(int spineIndex);
    ChapterLoad ShowChapterFile(const std::string& pathInBook, std::optional<int> spineIndex);

    std::string headFragment_;  // UTF-8, as it goes into every page
    bool open_ = false;
    bool firstShown_ = false;
    int serial_ = 0;
    bool resumePending_ = false;
    LocalReadingState pendingLocal_;
    std::string bookId_;
    std::string bookName_;
    std::filesystem::path tempFolder_;
    std::string opfPath_;
    EpubSpine spine_;
    std::vector<std::string> spineFiles_;  // each spine entry's path in the book, as chapters load it
    std::vector<TocEntry> toc_;
    int spineIndex_ = 0;  // the last valid spine index shown
    std::string chapterPath_;
    std::string footnotes_;
    std::string pendingAnchor_;
    double startOffset_ = 0;
    double readPercent_ = 0;
    bool fits_ = false;
    int colorMode_ = 0;
    std::string fontWord_ = "Angsa";
    WheelEdgeCounter wheel_;
};

}  // namespace quillby
