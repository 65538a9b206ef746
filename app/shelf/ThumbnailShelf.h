#pragma once

#include <QCursor>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/shelf/CoverCache.h"
#include "app/shelf/ShelfGeometry.h"
#include "app/shelf/ShelfMotion.h"
#include "app/shelf/ShelfPaging.h"
#include "app/shelf/ShelfPictures.h"
#include "app/shelf/ShelfQuery.h"
#include "app/widgets/ViewInspection.h"

class QScrollBar;

namespace quillby {

class LocalDatabase;

// The covers on their planks (ImageEnViewShelf), painted: the widget is as high as its page and
// sits in the shelf's scroll box, and each paint draws only the rows that reach into the exposed
// band, so any number of books and any window width cost the same per frame. It takes its books
// from the shelf query, its download states from setters, and tells the shelf's controller about
// clicks and context menus by signals.
class ThumbnailShelf : public QWidget, public ICoverView {
    Q_OBJECT
public:
    ThumbnailShelf(ShelfPictures pictures, const QString& coverFolder, QWidget* parent = nullptr);

    // A fresh query's rows: page 1 at the top, out of edit mode, paging panels as the count needs.
    void BuildShelfPages(std::vector<ShelfRow> rows);
    // Picks up covers fetched since and the current download and connectivity states.
    void RefreshShelfOverlays() { update(); }
    // A new sign-in starts counting wheel notches afresh.
    void ResetWheel() { wheel_ = ShelfWheel(); }
    void ShowNextPage();
    void ShowPreviousPage();

    // Download states, as the downloads drive them: the queue (its head first), the head's progress
    // and a finished book's download date.
    void SetDownloadQueue(std::vector<std::string> queuedBookIds);
    void SetDownloadProgress(const std::string& bookId, int percent);
    void SetBookDownloaded(const std::string& bookId, const std::string& downloadDate);
    void SetOnline(bool online);

    void SetEditMode(bool on);
    bool EditMode() const { return editMode_; }
    void SetSelected(int position, bool selected);
    bool Selected(int position) const;

    // The book fields the covers' hints show.
    void SetHintSource(const LocalDatabase* database, std::string userName);

    const std::vector<ShelfRow>& Rows() const { return rows_; }
    const ShelfGeometry& Geometry() const { return geometry_; }
    const ShelfPaging& Paging() const { return paging_; }
    // The book the last right press on a cover was on (the context menu's target).
    const std::string& ShelfCurrentBookId() const { return shelfCurrentBookId_; }
    bool CoverClickSuppressed() const { return coverClickSuppressed_; }
    bool AutoScrolling() const { return autoScroll_; }
    bool KineticRunning() const { return kinetic_.Running(); }
    // The book whose download runs now: the head of the queue while online.
    const std::string& DownloadingBookId() const { return downloadingBookId_; }
    // The shelf position of the cover under a point of this widget, or none.
    std::optional<int> PositionAt(QPoint point) override;
    std::optional<QRect> CoverPlace(int position) override;
    std::vector<ShownBook> ShownBooks() const override;
    CoverCache& Covers() { return covers_; }

signals:
    void coverClicked(int position);
    void contextRequested(int position);
    // A build left edit mode; the controller turns its edit controls off.
    void editModeLeft();
    // A build or a page change: the paging panels follow Paging().
    void pagingChanged();
    // The window's width changed the covers per row: the shelf wants a fresh build.
    void columnsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void UpdateGeometry();
    void ApplyPaging();
    void ScrollBy(int pixels);
    QScrollBar* ScrollBar() const;
    void PaintRow(QPainter& painter, int row);
    void PaintCover(QPainter& painter, int row, int column, int position);
    ShelfSize CoverSize(int position);
    int QueueIndex(const std::string& bookId) const;
    void SetAutoScroll(bool on);
    void ShowHoverCursor(QPoint point);
    QString HintFor(const std::string& bookId) const;

    ShelfPictures pictures_;
    CoverCache covers_;
    QImage plankStretched_;  // ui-45 at the current width
    QCursor openHand_;
    QCursor closedHand_;
    QCursor autoScrollCursor_;

    std::vector<ShelfRow> rows_;
    std::vector<bool> selected_;
    ShelfGeometry geometry_;
    ShelfPaging paging_;
    bool editMode_ = false;

    std::vector<std::string> queue_;
    std::unordered_map<std::string, int> progress_;
    std::string downloadingBookId_;
    bool online_ = false;

    const LocalDatabase* hintDatabase_ = nullptr;
    std::string hintUser_;

    // The pointer: a press remembers its time and screen height; a drag moves the content at
    // three times the mouse's speed; a flick on the background goes on after the release.
    bool dragging_ = false;
    bool kineticArmed_ = false;
    bool autoScroll_ = false;
    bool coverClickSuppressed_ = false;
    std::optional<int> pressedCover_;
    qreal dragY_ = 0;  // screen height at the last drag step
    qreal autoScrollY_ = 0;  // screen height of the press that started the auto-scroll
    quint64 pressTime_ = 0;
    std::string shelfCurrentBookId_;
    ShelfKinetic kinetic_;
    QTimer kineticTimer_;
    ShelfWheel wheel_;
};

}  // namespace quillby
