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
    // The download's "Downloading (n%)" and its end, text and row colour together; a book not
    // listed is left alone.
    void SetBookStatus(const std::string& bookId, const ListStatus& status);
    // Edit mode: each row shows a check box, ticked for the rows picked by position; out of edit
    // mode the boxes go.
    void ShowSelection(bool editMode, const std::vector<bool>& selected);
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
    // The row's status text and the background of all its cells.
    static void Paint(QTreeWidgetItem& item, const ListStatus& status, const QPalette& palette);
};

}  // namespace quillby
