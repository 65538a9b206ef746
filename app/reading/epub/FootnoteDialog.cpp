#include "app/reading/epub/FootnoteDialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace quillby {

TFootnoteDialog::TFootnoteDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FootnoteDialog"));
    setWindowTitle(QStringLiteral("NUV: Nimble Unbound Volumes - Footnote"));
    setModal(true);
    resize(406, 187);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The note's page holds the keyboard inside the dialog: a shortcut of the dialog's window sees
    // Esc before the page does.
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    close->setContext(Qt::WindowShortcut);
    connect(close, &QShortcut::activated, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this] {
        if (keysBefore_ && keysBefore_->isVisible())
            keysBefore_->requestActivate();
    });
}

void TFootnoteDialog::ShowFootnote(const QByteArray& html, const QUrl& baseUrl, BookProfile* book)
{
    if (!view_ || book_ != book) {
        BrowserView* old = view_;
        book_ = book;
        view_ = book->NewNoteView(this);
        view_->Widget()->setObjectName(QStringLiteral("ContentWebview"));
        layout()->addWidget(view_->Widget());
        if (old)  // the dialog shows the new view before the old one goes
            delete old->Widget();
    }
    view_->SetHtml(html, baseUrl);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (!isVisible())
        keysBefore_ = QGuiApplication::focusWindow();
    show();
    raise();
    activateWindow();
}

void TFootnoteDialog::ReleasePage()
{
    hide();
    if (view_)
        delete view_->Widget();
    book_ = nullptr;
}

}  // namespace quillby
