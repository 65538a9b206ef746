#pragma once

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include <QUrl>

#include "app/seams/Clock.h"
#include "app/seams/UrlOpener.h"
#include "app/shelf/ShelfPorts.h"
#include "core/db/LocalDatabase.h"

namespace quillby::test {

// Every call to the shelf's neighbours, in order, as one readable log.
struct CallLog {
    std::vector<std::string> calls;
    void Add(std::string call) { calls.push_back(std::move(call)); }
    // The calls without the download queue's questions, which a list fill asks once a row.
    std::vector<std::string> Actions() const
    {
        std::vector<std::string> out;
        for (const std::string& call : calls)
            if (call.rfind("IsQueued", 0) != 0 && call.rfind("FilesPresent", 0) != 0)
                out.push_back(call);
        return out;
    }
};

class RecordingCollections : public ICollections {
public:
    explicit RecordingCollections(CallLog& log) : log_(log) { }
    void SetUpCollections(const std::vector<CollectionRow>& rows) override
    {
        log_.Add("SetUpCollections " + std::to_string(rows.size()));
    }
    void SelectLibraryItem(int index) override { log_.Add("Library " + std::to_string(index)); }
    void SelectCollectionButton(int index) override { log_.Add("CollectionButton " + std::to_string(index)); }
    void CollectionStored(const CollectionRow& row, bool created) override
    {
        log_.Add("CollectionStored " + row.name + (created ? " created" : ""));
    }

private:
    CallLog& log_;
};

class RecordingCloud : public ICloud {
public:
    explicit RecordingCloud(CallLog& log) : log_(log) { }
    void OfferArchiveToCloud() override { log_.Add("OfferArchiveToCloud"); }
    void LoadDeletedBooks(const std::string& filter) override { log_.Add("LoadDeletedBooks " + filter); }
    void MoveBookToCloud(const std::string& bookId) override { log_.Add("MoveBookToCloud " + bookId); }

private:
    CallLog& log_;
};

class RecordingDownloads : public IShelfDownloads {
public:
    explicit RecordingDownloads(CallLog& log) : log_(log) { }
    std::set<std::string> queued;
    std::set<std::string> present;
    void ToggleBookDownload(const std::string& bookId, int index) override
    {
        log_.Add("ToggleBookDownload " + bookId + " " + std::to_string(index));
    }
    bool BookFilesPresent(const std::string& bookId) override
    {
        log_.Add("FilesPresent " + bookId);
        return present.count(bookId) > 0;
    }
    bool IsQueued(const std::string& bookId) override
    {
        log_.Add("IsQueued " + bookId);
        return queued.count(bookId) > 0;
    }
    void DownloadFromMenu(const std::string& bookId) override { log_.Add("DownloadFromMenu " + bookId); }
    void CancelDownload(const std::string& bookId) override { log_.Add("CancelDownload " + bookId); }

private:
    CallLog& log_;
};

// Records which screen opened and what the book's row said at that moment, so a test sees
// whether the shelf's writes came before or after the opening.
class RecordingReading : public IShelfReading {
public:
    RecordingReading(CallLog& log, const LocalDatabase& database) : log_(log), database_(database) { }
    void OpenPdfBook(const std::string& bookId) override { Record("OpenPdfBook", bookId); }
    void OpenEpubBook(const std::string& bookId) override { Record("OpenEpubBook", bookId); }

private:
    void Record(const char* what, const std::string& bookId)
    {
        log_.Add(std::string(what) + " " + bookId + " is_new=" + database_.GetBookField("reader", "is_new", bookId));
    }
    CallLog& log_;
    const LocalDatabase& database_;
};

class RecordingCovers : public IShelfCovers {
public:
    explicit RecordingCovers(CallLog& log) : log_(log) { }
    void BuildShelfPages() override { log_.Add("BuildShelfPages"); }
    void ResetWheel() override { log_.Add("ResetWheel"); }
    void ClearSelectionMarks() override { log_.Add("ClearSelectionMarks"); }
    void ShowSelection(bool editMode, const std::vector<bool>& selected) override
    {
        shownEditMode = editMode;
        shownSelection = selected;
    }
    bool shownEditMode = false;
    std::vector<bool> shownSelection;

private:
    CallLog& log_;
};

class RecordingSharing : public IBookSharing {
public:
    explicit RecordingSharing(CallLog& log) : log_(log) { }
    bool succeeds = true;
    bool ShareBookOnFacebook(const std::string& bookId) override
    {
        log_.Add("Share " + bookId);
        return succeeds;
    }

private:
    CallLog& log_;
};

class RecordingUrls : public IUrlOpener {
public:
    std::vector<QUrl> opened;
    bool Open(const QUrl& url) override
    {
        opened.push_back(url);
        return true;
    }
};

class FixedClock : public IClock {
public:
    std::chrono::system_clock::time_point now {std::chrono::seconds(1700000000)};
    std::chrono::system_clock::time_point Now() override { return now; }
    std::chrono::steady_clock::time_point Monotonic() override { return {}; }
};

}  // namespace quillby::test
