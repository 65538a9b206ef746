/*
 * Shows the shelf's books as a flat, single-selection list, and each row keeps its book's id in a
 * hidden item role. Fill rebuilds every row from query rows and works out each status.
 * SetBookStatus repaints rows later by id, and ShowSelection adds or removes edit mode's check
 * boxes. Clicks, header clicks and context-menu requests go out as signals that carry row
 * positions, and these match the order Fill added the rows in.
 */
#include "app/shelf/ShelfListView.h"
#include "app/widgets/Text.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace quillby {
namespace {

// Book ids live under this role on column 0, where SetBookStatus and BookIdAt read them back.
constexpr int kBookIdRole = Qt::UserRole;

constexpr int Index(ShelfListColumn column)
{
    return static_cast<int>(column);
}

constexpr int kStatusColumn = Index(ShelfListColumn::Status);

}  // namespace

// Needs no view, so Fill paints items before they are added; every column gets the same brush, so
// the whole row takes the status colour.
void ShelfListView::Paint(QTreeWidgetItem& item, const ListStatus& status, const QPalette& palette)
{
    item.setText(kStatusColumn, Q(status.text));
    const QBrush background(ColourFor(status.colour, palette));
    for (int column = 0; column < item.columnCount(); ++column)
        item.setBackground(column, background);
}

ShelfListView::ShelfListView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ListViewMyShelf"));
    setColumnCount(kShelfListColumns);
    // In the order of ShelfListColumn.
    setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Author"), QStringLiteral("Publisher"),
                     QStringLiteral("Category"), QStringLiteral("Modified date"), QStringLiteral("Status")});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setMouseTracking(true);  // hot tracking
    setFrameShape(QFrame::NoFrame);
    // Qt's sort would reorder rows, and then the positions in RowClicked, MenuRequested, StatusOf,
    // BookIdAt and ShowSelection's vector would no longer match the order the rows came in.
    setSortingEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Thai titles need a Thai face where Segoe UI is missing.
    QFont listFont(QStringLiteral("Segoe UI"));
    listFont.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Loma"), QStringLiteral("Garuda")});
    listFont.setPixelSize(16);
    {
        // The header measures its captions in this face when the list first lays out. Measured
        // at the font change, they would load the face while the program starts.
        const QSignalBlocker quietHeader(header());
        setFont(listFont);
    }
    setContextMenuPolicy(Qt::CustomContextMenu);

    // Only sections that map to a sort key become SortChosen; see HeaderClicked.
    connect(header(), &QHeaderView::sectionClicked, this, &ShelfListView::HeaderClicked);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { emit RowClicked(indexOfTopLevelItem(item)); });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { emit MenuRequested(RowAt(point), viewport()->mapToGlobal(point)); });
}

// Window follows the given palette's Base colour while the other two are fixed; the return after
// the switch covers a value outside the enum.
QColor ShelfListView::ColourFor(ListStatus::Colour colour, const QPalette& palette)
{
    switch (colour) {
    case ListStatus::Colour::Window:
        return palette.color(QPalette::Base);
    case ListStatus::Colour::Silver:
        return QColor(0xC0, 0xC0, 0xC0);
    case ListStatus::Colour::InactiveCaption:
        return QColor(0xD7, 0xE4, 0xF2);  // the desktop's inactive-caption gradient colour
    }
    return palette.color(QPalette::Base);
}

// A code point is at least one UTF-16 unit: a text read up to kShelfTextChars still shows cut.
static_assert(kShelfTextChars > kShownFieldChars);

void ShelfListView::Fill(const std::vector<ShelfListRow>& rows, const std::function<bool(const std::string&)>& queued)
{
    // clear deletes every old item, so items taken from the list earlier must not be used after a
    // fill.
    clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const ShelfListRow& row : rows) {
        // The queue is asked once per row, at fill time; later queue changes reach the row only
        // through SetBookStatus.
        const ListStatus status = ListStatusFor(row.downloadDate, queued(row.bookId));
        auto* item = new QTreeWidgetItem;
        item->setText(Index(ShelfListColumn::Title), Shown(row.bookName));
        item->setText(Index(ShelfListColumn::Author), Shown(row.author));
        item->setText(Index(ShelfListColumn::Publisher), Shown(row.publisherName));
        item->setText(Index(ShelfListColumn::Category), Shown(row.categoryName));
        item->setText(Index(ShelfListColumn::ModifiedDate), Q(FormatModifiedDate(row.lastOpenDate)));
        item->setData(0, kBookIdRole, Q(row.bookId));
        Paint(*item, status, palette());
        items.append(item);
    }
    // Items go in after painting and in the order of `rows`, so a row index equals the book's
    // position in `rows`.
    addTopLevelItems(items);
}

void ShelfListView::SetBookStatus(const std::string& bookId, const ListStatus& status)
{
    const QString id = Q(bookId);
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        // Every row that carries the id is repainted, so a book listed twice changes in both rows,
        // and an id that is not listed changes nothing.
        if (item->data(0, kBookIdRole).toString() == id)
            Paint(*item, status, palette());
    }
}

void ShelfListView::ShowSelection(bool editMode, const std::vector<bool>& selected)
{
    for (int row = 0; row < topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = topLevelItem(row);
        if (!editMode) {
            // Clearing the check-state data removes the box itself, whereas Unchecked would still
            // show an empty box.
            item->setData(0, Qt::CheckStateRole, QVariant());
            continue;
        }
        // Rows past the end of `selected` show unticked, so a short vector is accepted.
        const bool picked = static_cast<std::size_t>(row) < selected.size() && selected[static_cast<std::size_t>(row)];
        item->setCheckState(0, picked ? Qt::Checked : Qt::Unchecked);
    }
}

std::string ShelfListView::StatusOf(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    // A row out of range has no item and gives an empty string; BookIdAt works the same way.
    return item ? item->text(kStatusColumn).toStdString() : std::string();
}

std::string ShelfListView::BookIdAt(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, kBookIdRole).toString().toStdString() : std::string();
}

std::optional<int> ShelfListView::RowAt(const QPoint& viewportPoint) const
{
    QTreeWidgetItem* item = itemAt(viewportPoint);
    if (!item)
        return std::nullopt;
    return indexOfTopLevelItem(item);
}

void ShelfListView::HeaderClicked(int section)
{
    // Guards the cast to ShelfListColumn: a section outside its range is ignored.
    if (section < 0 || section >= kShelfListColumns)
        return;
    // A column without a sort key emits nothing.
    if (const std::optional<ShelfSortKey> key = SortKeyForListColumn(static_cast<ShelfListColumn>(section)))
        emit SortChosen(*key);
}

}  // namespace quillby
