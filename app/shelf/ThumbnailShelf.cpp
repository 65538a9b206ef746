/*
 * Paints the thumbnail shelf and handles the pointer over it. A build takes the query's rows,
 * resets selection and edit mode, and recomputes the geometry and paging. The widget is then fixed
 * to the page's height, and the surrounding scroll area scrolls it. Painting asks the geometry
 * which rows the exposed band touches. For each cover it combines the cached cover picture with
 * overlay layers derived from queue position, connectivity, edit mode and selection. Mouse
 * presses, moves and releases share drag, auto-scroll and click-suppression flags: a click signal
 * goes out only if release lands on the pressed cover. A timer then drives kinetic scrolling after
 * a background flick.
 */
#include "app/shelf/ThumbnailShelf.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

#include "app/shelf/CoverLayers.h"
#include "app/widgets/Text.h"
#include "core/db/LocalDatabase.h"

namespace quillby {
namespace {

const QColor kBackground(0xF0, 0xF0, 0xF0);
const QColor kUnderFadedCover(0x80, 0x80, 0x80);
const QColor kProgressFrame(0xBC, 0xBC, 0xBC);
const QColor kProgressTrack(0xE6, 0xE6, 0xE6);
const QColor kProgressChunk(0x06, 0xB0, 0x25);
// About 0.31 opacity, drawn over the grey fill, so a faded cover looks washed out grey.
constexpr qreal kFadedAlpha = 80.0 / 255.0;

// Converts the geometry's plain rectangle into Qt's rectangle for painting.
QRect ToQRect(const ShelfRect& r)
{
    return {r.x, r.y, r.width, r.height};
}

// A missing picture falls back to Qt's stock cursor shape.
QCursor CursorFrom(const QImage& picture, int hotX, int hotY, Qt::CursorShape fallback)
{
    if (picture.isNull())
        return QCursor(fallback);
    return QCursor(QPixmap::fromImage(picture), hotX, hotY);
}

}  // namespace

// The hand cursors use the picture's centre as hot spot, e.g. (16, 16) for a 32×32 picture; the
// auto-scroll cursor's hot spot is fixed at (15, 15).
ThumbnailShelf::ThumbnailShelf(ShelfPictures pictures, const QString& coverFolder, QWidget* parent)
    : QWidget(parent), pictures_(std::move(pictures)), covers_(coverFolder, pictures_.defaultCover),
      openHand_(CursorFrom(pictures_.openHand, pictures_.openHand.width() / 2, pictures_.openHand.height() / 2,
                           Qt::OpenHandCursor)),
      closedHand_(CursorFrom(pictures_.closedHand, pictures_.closedHand.width() / 2, pictures_.closedHand.height() / 2,
                             Qt::ClosedHandCursor)),
      autoScrollCursor_(CursorFrom(pictures_.autoScroll, 15, 15, Qt::SizeVerCursor))
{
    setObjectName(QStringLiteral("ImageEnViewShelf"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setCursor(openHand_);
    kineticTimer_.setInterval(ShelfKinetic::kTickMs);
    // Each tick asks the kinetic motion for its next step; once it reports none, the timer stops
    // itself.
    connect(&kineticTimer_, &QTimer::timeout, this, [this] {
        if (const std::optional<int> step = kinetic_.Step())
            ScrollBy(*step);
        else
            kineticTimer_.stop();
    });
    // One column and no books, so the widget gets a height before the first build.
    paging_ = StartPaging(1, 0);
    ApplyPaging();
}

// ---- books, pages and states ----

void ThumbnailShelf::BuildShelfPages(std::vector<ShelfRow> rows)
{
    rows_ = std::move(rows);
    // Selection is reset to one unselected entry per row, so indexes stay in step with rows_.
    selected_.assign(rows_.size(), false);
    // editModeLeft is emitted only when edit mode was actually on.
    if (editMode_) {
        editMode_ = false;
        emit editModeLeft();
    }
    // Geometry goes first because paging needs its column count and book count.
    UpdateGeometry();
    paging_ = StartPaging(geometry_.columns, geometry_.count);
    ApplyPaging();
    if (QScrollBar* bar = ScrollBar())
        bar->setValue(0);
    emit pagingChanged();
    update();
}

void ThumbnailShelf::ShowNextPage()
{
    // NextPage gives nothing on the last page, and then the view stays as it is.
    if (const std::optional<ShelfPaging> next = NextPage(paging_, geometry_.columns, geometry_.count)) {
        paging_ = *next;
        ApplyPaging();
        if (QScrollBar* bar = ScrollBar())
            bar->setValue(0);
        emit pagingChanged();
        update();
    }
}

void ThumbnailShelf::ShowPreviousPage()
{
    // On the first page PreviousPage gives nothing, so nothing changes.
    if (const std::optional<ShelfPaging> previous = PreviousPage(paging_)) {
        paging_ = *previous;
        ApplyPaging();
        if (QScrollBar* bar = ScrollBar())
            bar->setValue(0);
        emit pagingChanged();
        update();
    }
}

void ThumbnailShelf::ApplyPaging()
{
    // The widget is exactly one page high; the scroll area scrolls within that page.
    setFixedHeight(paging_.viewHeight);
}

void ThumbnailShelf::SetDownloadQueue(std::vector<std::string> queuedBookIds)
{
    queue_ = std::move(queuedBookIds);
    // A book counts as downloading only when it heads the queue and the shelf is online.
    downloadingBookId_ = online_ && !queue_.empty() ? queue_.front() : std::string();
    // A book that left the queue starts from 0 when it is queued again.
    std::erase_if(progress_, [this](const auto& entry) { return QueueIndex(entry.first) < 0; });
    update();
}

void ThumbnailShelf::SetDownloadProgress(const std::string& bookId, int percent)
{
    // Out-of-range values are clamped, e.g. 130 becomes 100 and -5 becomes 0.
    progress_[bookId] = std::clamp(percent, 0, 100);
    update();
}

void ThumbnailShelf::SetBookDownloaded(const std::string& bookId, const std::string& downloadDate)
{
    // Every row with that id is updated, not just the first.
    for (ShelfRow& row : rows_) {
        if (row.bookId == bookId)
            row.downloadDate = downloadDate;
    }
    update();
}

void ThumbnailShelf::SetOnline(bool online)
{
    online_ = online;
    downloadingBookId_ = online_ && !queue_.empty() ? queue_.front() : std::string();
    update();
}

void ThumbnailShelf::SetEditMode(bool on)
{
    editMode_ = on;
    update();
}

void ThumbnailShelf::SetSelected(int position, bool selected)
{
    // Positions outside the selection are ignored.
    if (position >= 0 && position < static_cast<int>(selected_.size())) {
        selected_[position] = selected;
        update();
    }
}

bool ThumbnailShelf::Selected(int position) const
{
    return position >= 0 && position < static_cast<int>(selected_.size()) && selected_[position];
}

void ThumbnailShelf::SetHintSource(const LocalDatabase* database, std::string userName)
{
    hintDatabase_ = database;
    hintUser_ = std::move(userName);
}

// Returns -1 for a book not in the queue, otherwise its place, 0 being the head.
int ThumbnailShelf::QueueIndex(const std::string& bookId) const
{
    const auto found = std::find(queue_.begin(), queue_.end(), bookId);
    return found == queue_.end() ? -1 : static_cast<int>(found - queue_.begin());
}

// ---- geometry ----

QScrollBar* ThumbnailShelf::ScrollBar() const
{
    // Walks up to the first scroll-area ancestor; with none the result is null, and scrolling does
    // nothing.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
            return area->verticalScrollBar();
    }
    return nullptr;
}

void ThumbnailShelf::UpdateGeometry()
{
    // Columns follow the scroll box (scroll bar included), the margin the whole window.
    int scrollBoxWidth = width();
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
            scrollBoxWidth = area->width();
            break;
        }
    }
    geometry_ = ShelfGeometry::For(scrollBoxWidth, window()->width(), static_cast<int>(rows_.size()));
    const QSize plankSize(geometry_.columns * kShelfCellWidth, kShelfPlankHeight);
    // The plank is rescaled only when its size changes, e.g. for 5 columns it is 5 ×
    // kShelfCellWidth wide; with no plank picture it is skipped.
    if (plankStretched_.size() != plankSize && !pictures_.plank.isNull())
        plankStretched_ = pictures_.plank.scaled(plankSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ThumbnailShelf::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int columnsBefore = geometry_.columns;
    UpdateGeometry();
    // Only a change in columns with books present restarts paging; a resize that keeps the column
    // count keeps the page and scroll position.
    if (geometry_.columns != columnsBefore && !rows_.empty()) {
        // Positions move between pages when the columns change: start again at the top of page 1.
        paging_ = StartPaging(geometry_.columns, geometry_.count);
        ApplyPaging();
        if (QScrollBar* bar = ScrollBar())
            bar->setValue(0);
        emit pagingChanged();
        emit columnsChanged();
    }
}

ShelfSize ThumbnailShelf::CoverSize(int position)
{
    // The position must index rows_; it is not checked here.
    const QImage cover = covers_.CoverFor(rows_[position].bookId);
    return {cover.width(), cover.height()};
}

std::vector<ICoverView::ShownBook> ThumbnailShelf::ShownBooks() const
{
    std::vector<ShownBook> books;
    books.reserve(rows_.size());
    // A book counts as downloaded unless its download date is "0".
    for (const ShelfRow& row : rows_)
        books.push_back({row.bookId, row.downloadDate != "0"});
    return books;
}

std::optional<int> ThumbnailShelf::PositionAt(QPoint point)
{
    // Hit-tests only the current page, fetching cover sizes only for covers it needs.
    return geometry_.HitTest(paging_.page, point.x(), point.y(), [this](int position) { return CoverSize(position); });
}

std::optional<QRect> ThumbnailShelf::CoverPlace(int position)
{
    const int perPage = geometry_.columns * kShelfRowsPerPage;
    // Positions outside the rows, or off the current page, have no place, e.g. with 4 columns and
    // 12 covers a page, position 17 is on page 2 (17 / 12 + 1).
    if (position < 0 || position >= static_cast<int>(rows_.size()) || perPage < 1 ||
        position / perPage + 1 != paging_.page)
        return std::nullopt;
    // Continuing the example: 17 % 12 = 5, which gives row 1, column 1.
    const int onPage = position % perPage;
    return ToQRect(geometry_.Cover(onPage / geometry_.columns, onPage % geometry_.columns, CoverSize(position)));
}

// ---- painting ----

void ThumbnailShelf::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect band = event->rect();
    painter.fillRect(band, kBackground);
    // Only rows reaching into the exposed band are painted, so the cost does not grow with the
    // book count.
    const auto [first, last] = geometry_.RowsIn(band.top(), band.bottom());
    for (int row = first; row <= last; ++row)
        PaintRow(painter, row);
}

void ThumbnailShelf::PaintRow(QPainter& painter, int row)
{
    // Rows past plankRows get no plank, only covers.
    if (row < geometry_.plankRows) {
        painter.drawImage(ToQRect(geometry_.LeftEnd(row)).topLeft(), pictures_.plankLeft);
        painter.drawImage(ToQRect(geometry_.Plank(row)).topLeft(), plankStretched_);
        painter.drawImage(ToQRect(geometry_.RightEnd(row)).topLeft(), pictures_.plankRight);
    }
    for (int column = 0; column < geometry_.columns; ++column) {
        const std::optional<int> position = geometry_.PositionAt(paging_.page, row, column);
        // The geometry gives no position past the last book, so the rest of that row is left
        // empty.
        if (!position)
            break;
        PaintCover(painter, row, column, *position);
    }
}

void ThumbnailShelf::PaintCover(QPainter& painter, int row, int column, int position)
{
    const ShelfRow& book = rows_[position];
    const QImage cover = covers_.CoverFor(book.bookId);
    const ShelfSize size {cover.width(), cover.height()};
    const QRect place = ToQRect(geometry_.Cover(row, column, size));
    // All overlays come from one decision over queue place, connectivity, edit mode and selection.
    const CoverLayers layers = CoverLayersFor(book, QueueIndex(book.bookId), online_, editMode_, Selected(position));

    if (layers.faded) {
        painter.fillRect(place, kUnderFadedCover);
        painter.setOpacity(kFadedAlpha);
        painter.drawImage(place.topLeft(), cover);
        // Opacity is restored so the badges and icons below draw fully opaque.
        painter.setOpacity(1.0);
    } else {
        painter.drawImage(place.topLeft(), cover);
    }

    const int w = size.width;
    const int h = size.height;
    const QPoint origin = place.topLeft();
    // The badge sits 38 pixels in from the cover's top-right corner: the New picture or the update
    // picture.
    if (layers.badge != CoverBadge::None)
        painter.drawImage(origin + QPoint(w - 38, 0),
                          layers.badge == CoverBadge::New ? pictures_.newBadge : pictures_.update);
    if (layers.sample)
        painter.drawImage(origin + QPoint(w - pictures_.sample.width(), h - pictures_.sample.height()),
                          pictures_.sample);
    // The selection mark sits in the bottom-right 36-pixel corner.
    if (layers.selected)
        painter.drawImage(origin + QPoint(w - 36, h - 36), pictures_.select);

    const QImage* state = nullptr;
    switch (layers.state) {
    // A downloaded book gets no state icon.
    case CoverDownloadState::Downloaded:
        break;
    case CoverDownloadState::NotQueued:
        state = &pictures_.download;
        break;
    case CoverDownloadState::Waiting:
        state = &pictures_.cancel;
        break;
    case CoverDownloadState::Downloading:
        state = &pictures_.cancelLoad;
        break;
    case CoverDownloadState::Offline:
        state = &pictures_.cancelNoInternet;
        break;
    }
    if (state)
        painter.drawImage(origin + QPoint(0, h - 36), *state);

    if (layers.progressShown) {
        const QRect bar = ToQRect(geometry_.ProgressBar(row, column, size));
        const auto found = progress_.find(book.bookId);
        // Progress fills only while the book is downloading; a waiting book shows an empty track.
        const int percent =
            layers.state == CoverDownloadState::Downloading && found != progress_.end() ? found->second : 0;
        painter.fillRect(bar, kProgressFrame);
        const QRect inside = bar.adjusted(1, 1, -1, -1);
        painter.fillRect(inside, kProgressTrack);
        // Integer width, e.g. an inside width of 60 at 45 % gives a 27-pixel chunk.
        painter.fillRect(QRect(inside.topLeft(), QSize(inside.width() * percent / 100, inside.height())),
                         kProgressChunk);
    }
}

// ---- pointer ----

void ThumbnailShelf::ScrollBy(int pixels)
{
    // QScrollBar clamps the value, so overshooting stops at either end.
    if (QScrollBar* bar = ScrollBar())
        bar->setValue(bar->value() + pixels);
}

void ThumbnailShelf::SetAutoScroll(bool on)
{
    autoScroll_ = on;
    // Starting auto-scroll hides any hint showing.
    if (on)
        QToolTip::hideText();
}

void ThumbnailShelf::ShowHoverCursor(QPoint point)
{
    // Auto-scroll's cursor wins, then the pointing hand over a cover, else the open hand.
    if (autoScroll_)
        setCursor(autoScrollCursor_);
    else if (PositionAt(point))
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(openHand_);
}

void ThumbnailShelf::mousePressEvent(QMouseEvent* event)
{
    // Any press stops a running flick.
    kinetic_.Stop();
    kineticTimer_.stop();
    pressTime_ = event->timestamp();
    dragY_ = event->globalPosition().y();
    dragging_ = true;
    pressedCover_ = PositionAt(event->position().toPoint());
    // A flick can follow only a press on the background, not on a cover.
    kineticArmed_ = !pressedCover_;
    // The suppression flag is cleared only by a press on a cover.
    if (pressedCover_)
        coverClickSuppressed_ = false;

    // A press of any button while auto-scrolling only ends auto-scrolling.
    if (autoScroll_) {
        SetAutoScroll(false);
        ShowHoverCursor(event->position().toPoint());
    } else if (event->button() == Qt::MiddleButton) {
        SetAutoScroll(true);
        autoScrollY_ = dragY_;
        setCursor(autoScrollCursor_);
    } else if (!pressedCover_) {
        setCursor(closedHand_);
    } else if (event->button() == Qt::RightButton) {
        // A right press records the target book before the release emits contextRequested.
        shelfCurrentBookId_ = rows_[*pressedCover_].bookId;
    }
    event->accept();
}

void ThumbnailShelf::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click is part of one click: it may start a drag like any
    // press, but it does not click the cover again, which would take a book just queued for
    // download off the queue.
    mousePressEvent(event);
    // Set after the press handler, which would otherwise have cleared it for a cover.
    coverClickSuppressed_ = true;
}

void ThumbnailShelf::mouseMoveEvent(QMouseEvent* event)
{
    const qreal y = event->globalPosition().y();
    if (dragging_) {
        // Three times the pointer's motion, e.g. moving down 5 pixels scrolls up 15, so the
        // content follows the hand.
        const int step = static_cast<int>(std::lround(3 * (y - dragY_)));
        dragY_ = y;
        ScrollBy(-step);
    }
    if (autoScroll_)
        ScrollBy(static_cast<int>(std::lround(y - autoScrollY_)));
    // Where the pointer is now that the content has moved under it.
    const QPoint here = mapFromGlobal(event->globalPosition()).toPoint();
    // A press that turned into a drag off its cover does not open the book.
    if (pressedCover_ && PositionAt(here) != pressedCover_)
        coverClickSuppressed_ = true;
    if (!dragging_)
        ShowHoverCursor(here);
    event->accept();
}

void ThumbnailShelf::mouseReleaseEvent(QMouseEvent* event)
{
    const qint64 elapsed = static_cast<qint64>(event->timestamp()) - static_cast<qint64>(pressTime_);
    // The flick starts only after a background drag with a positive time since the press; its
    // speed is the height between the last drag step and the release, divided by those
    // milliseconds.
    if (dragging_ && kineticArmed_ && elapsed > 0) {
        kinetic_.Start((dragY_ - event->globalPosition().y()) / static_cast<double>(elapsed));
        kineticTimer_.start();
    }
    dragging_ = false;
    kineticArmed_ = false;
    // Clears the pressed cover whatever the release does.
    const std::optional<int> pressed = std::exchange(pressedCover_, std::nullopt);
    // Signals go out only if the release lands on the same cover the press hit.
    if (pressed && PositionAt(event->position().toPoint()) == pressed) {
        if (event->button() == Qt::LeftButton && !coverClickSuppressed_)
            emit coverClicked(*pressed);
        else if (event->button() == Qt::RightButton)
            emit contextRequested(*pressed);
    }
    // A middle release that has just turned auto-scroll on keeps its cursor.
    if (event->button() != Qt::MiddleButton || !autoScroll_)
        ShowHoverCursor(event->position().toPoint());
    event->accept();
}

void ThumbnailShelf::wheelEvent(QWheelEvent* event)
{
    // A zero move from the wheel does not scroll.
    if (const int move = wheel_.Turn(event->angleDelta().y()))
        ScrollBy(move);
    event->accept();
}

void ThumbnailShelf::leaveEvent(QEvent* event)
{
    // Leaving the widget mid-press cancels that press's click.
    if (pressedCover_)
        coverClickSuppressed_ = true;
    QWidget::leaveEvent(event);
}

bool ThumbnailShelf::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // No hints are shown while auto-scrolling.
        const std::optional<int> position = autoScroll_ ? std::nullopt : PositionAt(help->pos());
        const QString text = position ? HintFor(rows_[*position].bookId) : QString();
        // An empty hint hides any tooltip, and the event is ignored.
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // The book's fields are the store's text: shown as plain text, markup and all.
            QString plain = text;
            // CRLF becomes LF so the preformatted text breaks each field onto its own line.
            plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(plain, Qt::WhiteSpacePre), this);
        }
        return true;
    }
    return QWidget::event(event);
}

QString ThumbnailShelf::HintFor(const std::string& bookId) const
{
    // Without a database the hint is empty, so no tooltip shows.
    if (!hintDatabase_)
        return {};
    const auto field = [&](const char* column) {
        return Shown(hintDatabase_->GetBookField(hintUser_, column, bookId));
    };
    // Four labelled fields joined by CRLF, read from the database for the hint's user.
    return QStringLiteral("Title: ") + field("book_name") + QStringLiteral("\r\nAuthor: ") + field("author") +
        QStringLiteral("\r\nPublisher: ") + field("publisher_name") + QStringLiteral("\r\nCategory: ") +
        field("category_name");
}

}  // namespace quillby
