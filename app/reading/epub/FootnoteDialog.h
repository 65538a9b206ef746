#pragma once

#include <QDialog>
#include <QPointer>
#include <QWindow>

#include "engines/browser/BrowserViews.h"

namespace quillby {

// The footnote pop-up (FootnoteDialog): one browser filling a 406 x 187 dialog. The note is shown
// on the book's own profile with the chapter's address as its base, so its pictures come from the
// book, and with scripts off. It has no button of its own, and without a window manager no close
// box either: Esc closes it, and the window that had the keyboard before (the chapter) has it again.
class TFootnoteDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFootnoteDialog(QWidget* parent = nullptr);

    // Shows the note (UTF-8 HTML) modally without blocking the caller.
    void ShowFootnote(const QByteArray& html, const QUrl& baseUrl, BookProfile* book);
    // The book's profile is about to go: a page still on it would outlive it.
    void ReleasePage();

private:
    QPointer<BrowserView> view_;
    QPointer<BookProfile> book_;
    QPointer<QWindow> keysBefore_;  // the window that had the keyboard when the note opened
};

}  // namespace quillby
