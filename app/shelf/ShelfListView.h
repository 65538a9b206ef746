#pragma once

#include <QTreeWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/shelf/ShelfListText.h"
#include "app/shelf/ShelfQuery.h"
#include "app/shelf/ShelfSort.h"

namespace quillby {

// ListViewMyShelf: the list shelf on page 5, one row per book with its status colour. The rows
// come sorted from the query; the header only asks for a new sort (Qt's own sorting is off).
class ShelfListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ShelfListView(QWidget* parent);

    // Replaces every row; `queued` tells which books wait in the download queue.
    void Fill(const std::vector<ShelfListRow>& rows, const std::function<bool(const std::string&)>& queued);
    // The download's "Downloading (n%)" and its end; a book not listed is left alone.
    void SetBookStatus(const std::string& bookId, const std::string& status);
    std::string StatusOf(int row) const;
    std::string BookIdAt(int row) const;
    // The row under a point of the viewport, if any.
    std::optional<int> RowAt(const QPoint& viewportPoint) const;

    static QColor ColourFor(ListStatus::Colour colour, const QPalette& palette);

signals:
    void SortChosen(ShelfSortKey key);
    void RowClicked(int row);
    void MenuRequested(std::optional<int> row, const QPoint& globalPoint);

private:
    void HeaderClicked(int section);
};

}  // namespace quillby
