/*
 * Holds the state of one open book (spine, contents, current chapter and reading position) and
 * turns navigation requests into ChapterLoad values carrying the built page HTML. Begin bumps
 * serial_, ReadBook fills the spine and contents, then Resume loads the first chapter.
 * TakePosition feeds back the page's percent for the edge checks and the wheel. Close clears
 * everything and bumps serial_ again, so replies tagged with an older serial are dropped.
 */
#include "app/reading/epub/EpubSession.h"

#include <QString>
#include <cerrno>
#include <cmath>
#include <utility>

#include "app/reading/epub/BookPaths.h"
#include "app/reading/epub/ChapterPage.h"
#include "app/widgets/Text.h"
#include "core/lang/BookFileTexts.h"
#include "core/util/Files.h"
#include "engines/epub/EpubText.h"

namespace quillby {

namespace {

// A chapter's file name may be Thai or accented Latin: matched under Unicode's case rule, not
// only ASCII's.
bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    return Q(a).compare(Q(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

void EpubSession::Begin(const EpubOpening& opening)
{
    // Each opening gets a new serial, which asynchronous replies compare to know whether they
    // still belong to it.
    ++serial_;
    open_ = true;
    firstShown_ = false;
    resumePending_ = false;
    bookId_ = opening.bookId;
    bookName_ = opening.bookName;
    wheel_.Reset();
    readPercent_ = 0;
    fits_ = false;
    fontWord_ = ReadingFontFor(opening.fontFamily).word;
    tempFolder_ = opening.bookFolder / "temp";
    pendingAnchor_.clear();
    chapterPath_.clear();
    spine_ = {};
    spineFiles_.clear();
    toc_.clear();
    colorMode_ = ColorModeFor(opening.colorMode);
}

bool EpubSession::ReadBook()
{
    opfPath_ = ReadEpubRootFile(tempFolder_);
    // An empty root-file path or an unreadable spine makes ReadBook fail, which the screen treats
    // as a damaged book.
    std::optional<EpubSpine> spine = opfPath_.empty() ? std::nullopt : ReadEpubSpine(tempFolder_, opfPath_);
    if (!spine)
        return false;
    spine_ = std::move(*spine);
    spineFiles_.reserve(spine_.hrefs.size());
    for (int i = 0; i < SpineSize(); ++i)
        spineFiles_.push_back(ResolvePathInBook(tempFolder_, SpinePath(i)).value_or(std::string()));
    if (!spine_.ncxHref.empty())
        toc_ = ReadEpubToc(tempFolder_, ExtractFolderPart(opfPath_) + spine_.ncxHref);
    return true;
}

void EpubSession::AwaitResume(LocalReadingState local)
{
    pendingLocal_ = std::move(local);
    resumePending_ = true;
}

std::optional<ChapterLoad> EpubSession::Resume(int serial, const std::optional<ResumePoint>& chosen)
{
    // A reply for an older opening, or one arriving after the resume already happened, is ignored.
    if (serial != serial_ || !resumePending_)
        return std::nullopt;
    resumePending_ = false;
    const StartChapter start =
        ChooseStartChapter(chosen ? *chosen : ChooseResumePoint(pendingLocal_, std::nullopt), SpineSize());
    startOffset_ = start.position;
    readPercent_ = start.position;
    return LoadChapter(start.index);
}

UnpackedAtOpening EpubSession::Unpacked(const UnpackResult& result)
{
    using Kind = UnpackResult::Kind;
    using Step = UnpackedAtOpening::Step;
    using Message = UnpackedAtOpening::Message;
    UnpackedAtOpening outcome;
    switch (result.kind) {
    case Kind::Unpacked:
        outcome.step = Step::ShowBook;
        break;
    case Kind::Stopped:
        break;
    case Kind::Refused:
        // Nothing of the container stayed (the unpacker removed it).
        outcome.step = Step::Close;
        outcome.notDownloaded = true;
        outcome.message = Message::RefusedFile;
        break;
    case Kind::NotWritten:
        // The container stays, to be unpacked once the disk has room.
        outcome.step = Step::Close;
        outcome.message = Message::NotSaved;
        outcome.cause = result.reason;
        break;
    }
    return outcome;
}

std::string UnpackedAtOpeningText(const UnpackedAtOpening& outcome)
{
    switch (outcome.message) {
    case UnpackedAtOpening::Message::RefusedFile:
        return std::string(download_text::kRefusedFile);
    case UnpackedAtOpening::Message::NotSaved:
        return download_text::NotSaved(outcome.cause);
    case UnpackedAtOpening::Message::None:
        break;
    }
    return {};
}

ChapterLoad EpubSession::ResumeLocally(const LocalReadingState& local)
{
    AwaitResume(local);
    // Resume cannot refuse here, since the serial is current and AwaitResume just set the pending
    // flag.
    return *Resume(serial_, std::nullopt);
}

bool EpubSession::TakePosition(const PagePosition& position)
{
    readPercent_ = position.percent;
    fits_ = position.fits;
    // Returns true only for the first position after an opening; until then Close saves nothing.
    if (firstShown_)
        return false;
    firstShown_ = true;
    return true;
}

std::string EpubSession::TakePendingAnchor()
{
    return std::exchange(pendingAnchor_, std::string());
}

std::optional<ChapterLoad> EpubSession::NextChapter(bool fromEdge)
{
    const int next = NextChapterIndex(spineIndex_, SpineSize());
    if (!open_ || next < 0)
        return std::nullopt;
    // A next chapter opens at its top (offset 0) and a previous one at its bottom (offset 100);
    // fromEdge also sets the read percent at once, so the edge checks see the new place before the
    // page reports it.
    startOffset_ = 0;
    ChapterLoad load = LoadChapter(next);
    if (fromEdge)
        readPercent_ = 0;
    return load;
}

std::optional<ChapterLoad> EpubSession::PreviousChapter(bool fromEdge)
{
    const int previous = PreviousChapterIndex(spineIndex_);
    if (!open_ || previous < 0)
        return std::nullopt;
    startOffset_ = 100;
    ChapterLoad load = LoadChapter(previous);
    if (fromEdge)
        readPercent_ = 100;
    return load;
}

bool EpubSession::AtEnd() const
{
    // The end counts only when a next chapter exists, so the end of the last chapter turns
    // nothing.
    return AtChapterEnd(readPercent_, fits_) && NextChapterIndex(spineIndex_, SpineSize()) >= 0;
}

bool EpubSession::AtTop() const
{
    return readPercent_ == 0 && PreviousChapterIndex(spineIndex_) >= 0;
}

bool EpubSession::AtTopForKeys() const
{
    // Unlike AtTop, any percent at or below 0 counts, not only exactly 0.
    return readPercent_ <= 0 && PreviousChapterIndex(spineIndex_) >= 0;
}

WheelEdgeCounter::Step EpubSession::Wheel(int angleDelta)
{
    // The wheel counter runs only at an edge: at or above the top, at a rounded 100 percent, or
    // when the whole chapter fits; 99.6, for example, rounds to 100 and counts.
    const bool atEdge = readPercent_ <= 0 || std::lround(readPercent_) == 100 || fits_;
    if (!open_ || !atEdge)
        return WheelEdgeCounter::Step::None;
    const WheelEdgeCounter::Step step = wheel_.Wheel(angleDelta, readPercent_, fits_);
    // A step toward a chapter that does not exist is dropped.
    if ((step == WheelEdgeCounter::Step::NextChapter && NextChapterIndex(spineIndex_, SpineSize()) < 0) ||
        (step == WheelEdgeCounter::Step::PreviousChapter && PreviousChapterIndex(spineIndex_) < 0))
        return WheelEdgeCounter::Step::None;
    return step;
}

std::optional<ChapterLoad> EpubSession::ContentsEntry(std::size_t k, std::string& anchor)
{
    anchor.clear();
    if (!open_ || k >= toc_.size())
        return std::nullopt;
    const std::string& source = toc_[k].source;
    const auto hash = source.find('#');
    const std::string target = hash == std::string::npos ? std::string() : source.substr(hash + 1);
    const std::string pathInBook = ExtractFolderPart(opfPath_) + DecodeHref(source);
    // Files of one name may lie in several folders: only the chapter shown is not loaded again.
    if (ResolvePathInBook(tempFolder_, pathInBook) == chapterPath_) {
        anchor = target;
        return std::nullopt;
    }
    startOffset_ = 0;
    // The anchor waits until the page has loaded and takes it through TakePendingAnchor.
    pendingAnchor_ = target;
    return ShowChapterFile(pathInBook, std::nullopt);
}

std::optional<ChapterLoad> EpubSession::FollowToFile(const std::string& pathInBook, const std::string& fragment)
{
    // A link into the chapter already shown loads nothing; the caller then jumps to the fragment
    // within the page.
    if (!open_ || pathInBook == chapterPath_)
        return std::nullopt;
    pendingAnchor_ = fragment;
    startOffset_ = 0;
    return ShowChapterFile(pathInBook, std::nullopt);
}

std::optional<ChapterLoad> EpubSession::Reload()
{
    if (!open_ || chapterPath_.empty())
        return std::nullopt;
    // A reload opens at the current read percent, keeping the reader's place.
    startOffset_ = readPercent_;
    return ShowChapterFile(chapterPath_, spineIndex_);
}

std::optional<std::size_t> EpubSession::ContentsEntryFor(const std::string& name) const
{
    for (std::size_t k = 0; k < toc_.size(); ++k)
        if (EqualIgnoringCase(toc_[k].name, name))
            return k;
    return std::nullopt;
}

std::string EpubSession::Footnote(const std::string& id) const
{
    return FindFootnoteHtml(footnotes_, id);
}

std::optional<SavedReadingState> EpubSession::Close(bool save)
{
    // Nothing is saved unless a chapter was shown after the opening.
    const bool saving = save && open_ && firstShown_;
    std::optional<SavedReadingState> saved;
    if (saving)
        saved = ReadingStateToSave(spineIndex_, readPercent_);
    open_ = false;
    resumePending_ = false;
    // Bumping the serial makes any pending reply for this opening stale.
    ++serial_;
    toc_.clear();
    spine_ = {};
    spineFiles_.clear();
    bookId_.clear();
    pendingAnchor_.clear();
    chapterPath_.clear();
    footnotes_.clear();
    startOffset_ = 0;
    return saved;
}

std::string EpubSession::SpinePath(int spineIndex) const
{
    if (spineIndex < 0 || spineIndex >= SpineSize())
        return {};
    return ExtractFolderPart(opfPath_) + spine_.hrefs[static_cast<std::size_t>(spineIndex)];
}

ChapterLoad EpubSession::LoadChapter(int spineIndex)
{
    // An index out of range yields an empty ChapterLoad and leaves the current index as it was.
    if (spineIndex < 0 || spineIndex >= SpineSize())
        return {};
    // Set before the file is read, so the chapter keys step past a chapter that cannot be read.
    spineIndex_ = spineIndex;
    return ShowChapterFile(SpinePath(spineIndex), spineIndex);
}

ChapterLoad EpubSession::ShowChapterFile(const std::string& pathInBook, std::optional<int> spineIndex)
{
    // A path out of the book is refused without a word: the book's maker wrote it.
    const std::optional<std::filesystem::path> file = ResolveInsideBook(tempFolder_, pathInBook);
    if (!file)
        return {};
    ChapterLoad load;
    // The path is stored relative to the normalised temp folder with forward slashes; chapterPath_
    // is kept in this same form.
    load.path = file->lexically_relative(std::filesystem::absolute(tempFolder_).lexically_normal()).generic_string();
    // Read straight into the string the page is cut from: a long chapter is not copied on the way.
    errno = 0;
    std::optional<std::string> bytes = ReadWholeFile(file->string());
    if (!bytes) {
        load.kind = ChapterLoad::Kind::Unreadable;
        load.error = errno != 0 ? errno : ENOENT;
        // A chapter that cannot be read drops the pending anchor, so that anchor is not applied to
        // a later chapter.
        pendingAnchor_.clear();
        return load;
    }
    ChapterText text = ExtractFootnotes(std::move(*bytes));
    // footnotes_ now belongs to this chapter and serves Footnote lookups until the next load.
    footnotes_ = std::move(text.footnotes);
    const ChapterStyle style {colorMode_, fontWord_, ReadingFontFor(fontWord_).family};
    load.kind = ChapterLoad::Kind::Page;
    load.html = BuildChapterPage(text.html, style, headFragment_);
    chapterPath_ = load.path;
    // The spine index is the position: a file may stand in the spine twice, and files of one name
    // may lie in several folders. A chapter reached by a link or the tree takes the index of its own
    // spine entry; a file outside the spine keeps the last valid index.
    spineIndex_ = spineIndex ? *spineIndex : SpineIndexOfFile(spineFiles_, load.path, spineIndex_);
    return load;
}

}  // namespace quillby
