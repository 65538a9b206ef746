#pragma once

#include <string>

namespace quillby {

// The reading screens meet their neighbours through these narrow interfaces; the main window
// passes the areas that implement them, the tests pass recording fakes.

// The download queue as a reading screen sees it: a book whose files turned out damaged or
// incomplete goes back on the queue.
class IBookRequeue {
public:
    virtual ~IBookRequeue() = default;
    virtual void QueueBookAgain(const std::string& bookId) = 0;
};

// The page-image screen as the lite reader's channel sees it.
class IPdfReading {
public:
    virtual ~IPdfReading() = default;
    // Opens the book as the lite-mode setting decides (lite reader or book view).
    virtual void OpenPdfBook(const std::string& bookId) = 0;
    // Back to the shelf, storing and reporting the page as the Back button does.
    virtual void BackToShelf() = 0;
    // The book the screen shows or last handed to the lite reader, "" for none.
    virtual std::string CurrentBookId() const = 0;
    // The text of the page box.
    virtual std::string PageBoxText() const = 0;
};

// The lite reader and the media viewer (outside libraries) as the reading screens see them.
class ILiteReader {
public:
    virtual ~ILiteReader() = default;
    // users.lite_mode is "1".
    virtual bool LiteModeOn() = 0;
    virtual void OpenInLiteReader(const std::string& bookId) = 0;
    // Called before every book opens, and (the media viewer) when the page-image screen leaves.
    virtual void CloseLiteReader() = 0;
    virtual void CloseMediaViewer() = 0;
    // The end of an opening in the book view: the switch timer stops, the hint may show.
    virtual void OpenedInBookView() = 0;
};

// Forwards to the lite reader's channel, which is built after the reading screens that hold this:
// before it joins there is nothing to open or close.
class ForwardingLiteReader final : public ILiteReader {
public:
    void SetTarget(ILiteReader* target) { target_ = target; }
    bool LiteModeOn() override { return target_ && target_->LiteModeOn(); }
    void OpenInLiteReader(const std::string& bookId) override
    {
        if (target_)
            target_->OpenInLiteReader(bookId);
    }
    void CloseLiteReader() override
    {
        if (target_)
            target_->CloseLiteReader();
    }
    void CloseMediaViewer() override
    {
        if (target_)
            target_->CloseMediaViewer();
    }
    void OpenedInBookView() override
    {
        if (target_)
            target_->OpenedInBookView();
    }

private:
    ILiteReader* target_ = nullptr;
};

// No lite reader: the book view opens every book (the benchmarks' reading screens).
class NoLiteReader final : public ILiteReader {
public:
    bool LiteModeOn() override { return false; }
    void OpenInLiteReader(const std::string&) override { }
    void CloseLiteReader() override { }
    void CloseMediaViewer() override { }
    void OpenedInBookView() override { }
};

}  // namespace quillby
