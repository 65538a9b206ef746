#include "app/shelf/ShelfSearchBox.h"

#include <QTimer>

#include "app/widgets/FormParts.h"
#include "app/widgets/Text.h"
#include "core/text/BookSearch.h"

namespace quillby {
namespace {

const QString kPlaceholder = Q(kSearchPlaceholder);

}  // namespace

ShelfSearchBox::ShelfSearchBox(QWidget* parent, QTimer* searchTimer) : QLineEdit(parent), timer_(searchTimer)
{
    setObjectName(QStringLiteral("EditSearchShelf"));
    setToolTip(QStringLiteral("Search"));
    // The box takes the focus only from the user's click: the window's first focus goes to the
    // shelf, so the placeholder shows after sign-in.
    setFocusPolicy(Qt::ClickFocus);
    timer_->setInterval(kTickInterval);
    timer_->stop();
    connect(timer_, &QTimer::timeout, this, &ShelfSearchBox::TimerSearchShelfTimer);
    // The placeholder's text at once; its look when the box first shows, so that making the
    // shelf does not load the italic face while the program starts.
    setText(kPlaceholder);
    WhenFirstShown(this, [this] {
        if (text() == kPlaceholder)
            ShowPlaceholder();
    });
}

std::string ShelfSearchBox::SearchText() const
{
    const std::string text = this->text().toStdString();
    return IsSearch(text) ? text : std::string();
}

void ShelfSearchBox::ShowPlaceholder()
{
    setText(kPlaceholder);
    QFont italic = font();
    italic.setItalic(true);
    setFont(italic);
    QPalette silver = palette();
    silver.setColor(QPalette::Text, QColor(0xC0, 0xC0, 0xC0));
    setPalette(silver);
}

void ShelfSearchBox::EditSearchShelfEnter()
{
    if (text() != kPlaceholder)
        return;
    clear();
    setFont(QFont());
    setPalette(QPalette());
}

void ShelfSearchBox::EditSearchShelfExit()
{
    if (text().isEmpty())
        ShowPlaceholder();
}

void ShelfSearchBox::StopSearchTimer()
{
    timer_->stop();
}

void ShelfSearchBox::EditSearchShelfKeyUp()
{
    if (!timer_->isActive())
        timer_->start();
    ticks_ = 0;
}

void ShelfSearchBox::TimerSearchShelfTimer()
{
    if (++ticks_ < kTicksBeforeSearch)
        return;
    timer_->stop();
    ticks_ = 0;
    emit SearchDue();
}

void ShelfSearchBox::focusInEvent(QFocusEvent* event)
{
    EditSearchShelfEnter();
    QLineEdit::focusInEvent(event);
}

void ShelfSearchBox::focusOutEvent(QFocusEvent* event)
{
    EditSearchShelfExit();
    QLineEdit::focusOutEvent(event);
}

void ShelfSearchBox::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    EditSearchShelfKeyUp();
}

}  // namespace quillby
