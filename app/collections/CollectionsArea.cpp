/*
 * Drives the collection group and the two library buttons beside the shelf, along with three
 * collection menus: the move popup's submenu, the shelf's moveToCollection menu and the book
 * menu's show submenu. buttons_ holds My Shelf at 0 and then one button per collection. rows_
 * holds the same collections from index 0. Each menu holds a My Shelf item followed by the same
 * collections, so a button's index is also its item's index in every menu and one more than its
 * row's. Clicks and menu choices set the shelf's collection filter through the ShelfPort, then
 * rebuild the covers or the list.
 */
#include "app/collections/CollectionsArea.h"

#include <algorithm>

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/collections/CollectionLayout.h"
#include "app/collections/CollectionRules.h"
#include "app/collections/FormAddCollection.h"
#include "app/seams/AppServices.h"
#include "app/seams/MessageBoxes.h"
#include "app/shelf/ShelfPort.h"
#include "app/state/MainWindowState.h"
#include "app/widgets/Text.h"
#include "core/db/LocalDatabase.h"
#include "core/state/Global.h"

namespace quillby {
namespace {

// Every collection name reaches a widget through here, so an "&" in it is displayed as itself.
QString Shown(const std::string& text)
{
    return Q(EscapeMnemonics(text));
}

// A click on the "Add" label.
class ClickFilter : public QObject {
public:
    // Parented to the area, the filter is deleted along with it.
    ClickFilter(QObject* parent, std::function<void()> click) : QObject(parent), click_(std::move(click)) { }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a left-button release counts as a click. It is consumed, so the label receives
        // nothing more of it, and all other events take the default path.
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            click_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> click_;
};

}  // namespace

CollectionsArea::CollectionsArea(Services services, QObject* parent) : QObject(parent), s_(std::move(services))
{
    BuildControls();
}

CollectionsArea::~CollectionsArea() = default;

namespace {

// A column of flat buttons over a stretch, in a place the shelf gives.
QVBoxLayout* MakeColumn(QWidget* place)
{
    // The stretch is added first, so buttons inserted at index 0, 1, … sit above it, packed to the
    // top.
    auto* column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    return column;
}

}  // namespace

void CollectionsArea::BuildControls()
{
    // The boxes, columns and menus come from the shelf. The area fills them but does not create
    // them.
    const ShelfPort::Places places = s_.shelf.NeighbourPlaces();
    groupBox_ = places.collectionBox;
    group_ = places.collectionColumn;
    groupLayout_ = MakeColumn(group_);
    libraryLayout_ = MakeColumn(places.libraryColumn);
    movetoCollection1_ = places.moveToCollection;

    // My Shelf is button 0 and is never removed. SetUpCollections and RemoveAt work only on the
    // buttons after it.
    QPushButton* myShelf = MakeButton(group_, 0);
    myShelf->setObjectName(QStringLiteral("ButtonGroupCollectionItems0"));
    myShelf->setText(QStringLiteral("My Shelf"));
    buttons_.push_back(myShelf);

    const QString libraryCaptions[] = {QStringLiteral("All Books"), Q(s_.language.Caption("MyCloud"))};
    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(libraryCaptions[i], places.libraryColumn);
        button->setObjectName(QStringLiteral("ButtonGroupLibraryItems%1").arg(i));
        button->setFixedHeight(layout::kCollectionButtonHeight);
        button->setFlat(true);
        button->setCheckable(true);
        // Inserted before the stretch, All Books at 0 and My Cloud at 1, the numbering
        // SelectLibraryItem uses.
        libraryLayout_->insertWidget(i, button);
        libraryButtons_.push_back(button);
    }
    connect(libraryButtons_[0], &QPushButton::clicked, this, [this] { AllBooksButtonGroupLibraryItemsClick(); });
    // When showMyCloud is empty, the click only toggles the checkable button.
    connect(libraryButtons_[1], &QPushButton::clicked, this, [this] {
        if (s_.showMyCloud)
            s_.showMyCloud();
    });

    places.addCollection->setCursor(Qt::PointingHandCursor);
    places.addCollection->installEventFilter(new ClickFilter(this, [this] { ButtonAddCollectionClick(); }));

    // Both popup menus are owned by the top-level window that holds the group.
    QWidget* owner = group_->window();
    popupMenuCollection_ = new QMenu(owner);
    popupMenuCollection_->setObjectName(QStringLiteral("PopupMenuCollection"));
    rename1_ = popupMenuCollection_->addAction(QStringLiteral("Rename"));
    rename1_->setObjectName(QStringLiteral("Rename1"));
    delete1_ = popupMenuCollection_->addAction(QStringLiteral("Delete"));
    delete1_->setObjectName(QStringLiteral("Delete1"));
    connect(rename1_, &QAction::triggered, this, &CollectionsArea::Rename1Click);
    connect(delete1_, &QAction::triggered, this, &CollectionsArea::Delete1Click);
    // Called while popupIndex_ is still 0, this starts Rename and Delete disabled.
    PopupMenuCollectionPopup();

    popupMenuMove_ = new QMenu(owner);
    popupMenuMove_->setObjectName(QStringLiteral("PopupMenuMove"));
    collection1_ = popupMenuMove_->addMenu(QStringLiteral("Collection"));
    collection1_->setObjectName(QStringLiteral("Collection1"));
    // Opened by the Move to button: the selected books move, not the context menu's book.
    connect(collection1_, &QMenu::triggered, this,
            [this](const QAction* item) { s_.shelf.MoveSelectionToCollection(item); });

    // Added to the shelf's book menu. Its items show a collection, while collection1_'s items move
    // books.
    collection2_ = places.bookMenu->addMenu(QStringLiteral("Collection"));
    collection2_->setObjectName(QStringLiteral("Collection2"));
    connect(collection2_, &QMenu::triggered, this, &CollectionsArea::ShowCollectionFromMenu);

    connect(&s_.shelf, &ShelfPort::MoveToClicked, this, &CollectionsArea::ButtonToArchiveClick);
    connect(&s_.shelf, &ShelfPort::LaidOut, this, qOverload<int>(&CollectionsArea::FitGroup));
    // Whatever changed the shelf, its counts are shown as they are now.
    connect(&s_.shelf, &ShelfPort::changed, this, [this] {
        if (s_.shelf.Ready())
            UpdateShelfCaptions();
    });
}

std::string CollectionsArea::UserName() const
{
    // With no user signed in the name is empty, and the database queries that follow use that
    // empty name.
    return s_.global.CurrentUser ? s_.global.CurrentUser->UserName : std::string();
}

bool CollectionsArea::ThumbnailMode() const
{
    return s_.shelf.ThumbnailMode();
}

int CollectionsArea::Page() const
{
    return s_.shelf.CurrentPage();
}

void CollectionsArea::SetUpCollections(const std::vector<CollectionRow>& rows)
{
    // Buttons are removed from the end, all but My Shelf, so the indices RemoveAt receives stay
    // valid.
    while (buttons_.size() > 1)
        RemoveAt(static_cast<int>(buttons_.size()) - 1);
    rows_.clear();
    for (QMenu* menu : {collection1_, movetoCollection1_, collection2_})
        if (menu)
            menu->clear();
    // The My Shelf item goes first in every menu, which keeps each menu index equal to its button
    // index.
    AddMenuItems({"0", s_.language.Caption("MyShelf")});
    // In the order they were added: every new id is one more than the largest.
    std::vector<CollectionRow> added = rows;
    // Ids compare as numbers, so "10" follows "9". A non-numeric id reads as 0, and stable_sort
    // keeps table order among equal numbers.
    std::stable_sort(added.begin(), added.end(), [](const CollectionRow& a, const CollectionRow& b) {
        return Q(a.id).toLongLong() < Q(b.id).toLongLong();
    });
    for (const CollectionRow& row : added)
        AppendCollection(row);
    FitGroup();
    // With no collection there is nothing to move to or show.
    for (QMenu* menu : {collection1_, movetoCollection1_, collection2_})
        if (menu)
            menu->setEnabled(!rows.empty());
    // After a reload nothing is selected, and the context menu's target falls back to My Shelf
    // (0), for which Rename and Delete are off.
    selectedCollection_ = -1;
    SelectCollectionButton(-1);
    popupIndex_ = 0;
}

QPushButton* CollectionsArea::MakeButton(QWidget* column, int index)
{
    auto* button = new QPushButton(column);
    button->setFixedHeight(layout::kCollectionButtonHeight);
    button->setFlat(true);
    button->setCheckable(true);
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    groupLayout_->insertWidget(index, button);
    // The index is looked up at click time, because removals shift the buttons that follow.
    connect(button, &QPushButton::clicked, this, [this, button] {
        const auto at = std::find(buttons_.begin(), buttons_.end(), button);
        if (at == buttons_.begin())
            ButtonGroupCollectionItems0Click();
        else
            ComboBoxCollectionChange(static_cast<int>(at - buttons_.begin()));
    });
    // The right-clicked button becomes the menu's target before Rename and Delete are enabled or
    // disabled for it.
    connect(button, &QWidget::customContextMenuRequested, this, [this, button](const QPoint& at) {
        popupIndex_ = static_cast<int>(std::find(buttons_.begin(), buttons_.end(), button) - buttons_.begin());
        PopupMenuCollectionPopup();
        popupMenuCollection_->popup(button->mapToGlobal(at));
    });
    return button;
}

void CollectionsArea::AddMenuItems(const CollectionRow& row)
{
    const struct {
        QMenu* menu;
        std::string_view prefix;
    } kMenus[] = {{collection1_, kMoveMenuHintPrefix},
                  {movetoCollection1_, kMoveMenuHintPrefix},
                  {collection2_, kShowMenuHintPrefix}};
    for (const auto& m : kMenus) {
        if (!m.menu)
            continue;
        // Each call appends one item per menu, so all three menus stay parallel to buttons_.
        QAction* item = m.menu->addAction(Shown(row.name));
        // The status tip carries the hint that ShowCollectionFromMenu reads back. The data carries
        // the numeric id, 0 for My Shelf.
        const std::string hint = CollectionHint(m.prefix, row.id);
        item->setStatusTip(Q(hint));
        item->setObjectName(m.menu->objectName() + QStringLiteral("_") + Q(hint));
        item->setData(QVariant::fromValue<qlonglong>(Q(row.id).toLongLong()));
    }
}

void CollectionsArea::AppendCollection(const CollectionRow& row)
{
    // The menus come first, then rows_, then the button, so every list grows together and the new
    // button's index is its row's index plus one.
    AddMenuItems(row);
    rows_.push_back(row);
    QPushButton* button = MakeButton(group_, static_cast<int>(buttons_.size()));
    buttons_.push_back(button);
    button->setObjectName(QStringLiteral("CollectionButton_") + Q(row.id));
    // The button's count is read from the database as soon as the button is made.
    const int count = s_.database.CountBooksInCollection(UserName(), row.id, "1");
    button->setText(Shown(CollectionButtonCaption(row.name, count)));
}

void CollectionsArea::CollectionStored(const CollectionRow& row, bool created)
{
    // A collection that was not newly created only refits the group and enables the menus.
    if (created)
        AppendCollection(row);
    FitGroupAndEnableMenus();
}

void CollectionsArea::FitGroup()
{
    // The height comes from the windowHeight service when one is set, otherwise from the shelf
    // window's frame.
    FitGroup(s_.windowHeight ? s_.windowHeight() : s_.shelf.Window()->frameGeometry().height());
}

void CollectionsArea::FitGroup(int height)
{
    // Example: at 700 pixels with 3 buttons the list wants 117, leaving 583, under 630, so one
    // whole row of 39 fits and the box is 94. At 800 pixels the list gets all 117 and the box 172.
    const int listHeight = layout::CollectionListHeight(height, static_cast<int>(buttons_.size()));
    group_->setFixedHeight(listHeight);
    groupBox_->setFixedHeight(layout::CollectionGroupHeight(listHeight));
}

void CollectionsArea::FitGroupAndEnableMenus()
{
    FitGroup();
    // Every menu is enabled here whatever the number of rows, unlike in SetUpCollections.
    for (QMenu* menu : {collection1_, movetoCollection1_, collection2_})
        if (menu)
            menu->setEnabled(true);
}

void CollectionsArea::SelectLibraryItem(int index)
{
    // An index of -1 unchecks both buttons.
    for (std::size_t i = 0; i < libraryButtons_.size(); ++i)
        libraryButtons_[i]->setChecked(static_cast<int>(i) == index);
}

void CollectionsArea::SelectCollectionButton(int index)
{
    // An index of -1 unchecks every button. selectedCollection_ is the value Delete1Click compares
    // against.
    selectedCollection_ = index;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(static_cast<int>(i) == index);
}

void CollectionsArea::UpdateShelfCaptions()
{
    const std::string user = UserName();
    LibraryCaptionInput input;
    input.searching = s_.shelf.Searching();
    // The shelf pages are the covers and the list. On any other page a search leaves the caption
    // unchanged.
    input.onShelfPage = Page() == ShelfPages::kThumbnails || Page() == ShelfPages::kList;
    input.shownCount = s_.shelf.ShownCount();
    input.allCount = s_.database.CountBooksByName(user, "1", "");
    if (const std::optional<std::string> caption =
            LibraryButtonCaption(input, s_.language.Caption("SearchResult"), s_.language.Caption("AllBook")))
        libraryButtons_[0]->setText(Q(*caption));

    const std::vector<std::string> captions =
        CollectionCaptions(s_.database, user, s_.language.Caption("MyShelf"), rows_);
    // Captions pair with buttons by index, My Shelf first, and the shorter list bounds the loop.
    for (std::size_t i = 0; i < buttons_.size() && i < captions.size(); ++i)
        buttons_[i]->setText(Shown(captions[i]));
}

void CollectionsArea::SignedOut()
{
    // An empty row list leaves only My Shelf and disables the menus.
    SetUpCollections({});
    SelectLibraryItem(0);
    libraryButtons_[0]->setText(Q(CountedCaption(s_.language.Caption("AllBook"), 0)));
    buttons_[0]->setText(Shown(s_.language.Caption("MyShelf")));
}

void CollectionsArea::LanguageChanged()
{
    // The count part " (n)" stays until the counts are made again.
    const QString current = libraryButtons_[0]->text();
    // Example: "All Books (12)" keeps " (12)". A caption without " (" or not ending in ")" gets "
    // (0)".
    const qsizetype open = current.lastIndexOf(QStringLiteral(" ("));
    const QString count = open >= 0 && current.endsWith(QLatin1Char(')')) ? current.mid(open) : QStringLiteral(" (0)");
    libraryButtons_[0]->setText(Q(s_.language.Caption("AllBook")) + count);
    libraryButtons_[1]->setText(Q(s_.language.Caption("MyCloud")));
    buttons_[0]->setText(Shown(s_.language.Caption("MyShelf")));
}

void CollectionsArea::ButtonAddCollectionClick()
{
    const std::string user = UserName();
    // A name counts as taken when the database finds an id for it under this user.
    auto taken = [this, user](const std::string& name) { return !s_.database.GetCollectionId(user, name).empty(); };
    const std::string proposed = NextFreeCollectionName(taken);
    const std::string name = s_.dialog.AskName(QStringLiteral("Add new collection"), Q(proposed), taken);
    // Foreground is reset whether the dialog was answered or cancelled.
    s_.state.Foreground.Reset();
    // An empty answer stops here, and nothing is stored.
    if (name.empty())
        return;
    s_.database.InsertCollection(user, name);
    // After the insert, the new row's id is read back by its name.
    AppendCollection({s_.database.GetCollectionId(user, name), name});
    FitGroupAndEnableMenus();
}

void CollectionsArea::PopupMenuCollectionPopup()
{
    // Only a collection button, from index 1 to the last, can be renamed or deleted. My Shelf at 0
    // and out-of-range targets cannot.
    const bool collection = popupIndex_ >= 1 && popupIndex_ < static_cast<int>(buttons_.size());
    rename1_->setEnabled(collection);
    delete1_->setEnabled(collection);
}

void CollectionsArea::Rename1Click()
{
    // A target outside the collection buttons does nothing.
    if (popupIndex_ < 1 || popupIndex_ > static_cast<int>(rows_.size()))
        return;
    const std::string user = UserName();
    const std::string old = rows_[static_cast<std::size_t>(popupIndex_ - 1)].name;
    auto taken = [this, user](const std::string& name) { return !s_.database.GetCollectionId(user, name).empty(); };
    const std::string name = s_.dialog.AskName(QStringLiteral("Rename collection"), Q(old), taken);
    s_.state.Foreground.Reset();
    if (name.empty())
        return;
    // The database row is renamed first, then the button and the menu texts.
    s_.database.RenameCollection(user, old, name);
    RenameAt(popupIndex_, name);
}

void CollectionsArea::RenameAt(int index, const std::string& name)
{
    // index is a button index, so its row sits one before it. The menu items share the button
    // index because My Shelf is item 0.
    CollectionRow& row = rows_[static_cast<std::size_t>(index - 1)];
    row.name = name;
    const int count = s_.database.CountBooksInCollection(UserName(), row.id, "1");
    buttons_[static_cast<std::size_t>(index)]->setText(Shown(CollectionButtonCaption(name, count)));
    for (QMenu* menu : {collection1_, collection2_, movetoCollection1_})
        if (menu && index < menu->actions().size())
            menu->actions().at(index)->setText(Shown(name));
}

void CollectionsArea::Delete1Click()
{
    if (popupIndex_ < 1 || popupIndex_ > static_cast<int>(rows_.size()))
        return;
    const int index = popupIndex_;
    // Copied, because RemoveAt erases the row from rows_.
    const CollectionRow row = rows_[static_cast<std::size_t>(index - 1)];
    if (!s_.messages.ConfirmYesNo(s_.shelf.Window(),
                                  QStringLiteral("Do you want to DELETE collection : ") + Q(row.name)))
        return;
    const std::string id = DeleteCollectionReturningBooks(s_.database, UserName(), row.name);
    // Read before RemoveAt, which clears selectedCollection_ when it pointed at this button.
    const bool wasShowing = selectedCollection_ == index;
    RemoveAt(index);
    FitGroup();
    // A selection after the removed button moves up one, so it stays on the same collection.
    if (selectedCollection_ > index)
        SelectCollectionButton(selectedCollection_ - 1);
    // The menu's target returns to My Shelf, which disables Rename and Delete.
    popupIndex_ = 0;
    PopupMenuCollectionPopup();
    // The collection's books are on My Shelf now: shown there when the shelf showed the collection
    // that is gone, else counted (and shown, when My Shelf is showing) at once.
    const std::optional<long long> filter = s_.shelf.CollectionFilter();
    // The shelf's filter is compared as text with the removed id, so a filter still showing that
    // collection also sends the shelf to My Shelf.
    if (wasShowing || (filter && std::to_string(*filter) == id))
        ButtonGroupCollectionItems0Click();
    else
        s_.shelf.BooksMoved();
}

void CollectionsArea::RemoveAt(int index)
{
    // Each menu's item at the button's index is this collection's, because My Shelf takes index 0.
    // A missing menu or item is skipped.
    for (QMenu* menu : {movetoCollection1_, collection1_, collection2_}) {
        if (!menu || index >= menu->actions().size())
            continue;
        QAction* item = menu->actions().at(index);
        menu->removeAction(item);
        delete item;
    }
    QPushButton* button = buttons_[static_cast<std::size_t>(index)];
    buttons_.erase(buttons_.begin() + index);
    // rows_ shrinks only for a collection index. Removing index 0 would leave rows_ unchanged.
    if (index >= 1 && index <= static_cast<int>(rows_.size()))
        rows_.erase(rows_.begin() + (index - 1));
    groupLayout_->removeWidget(button);
    // The button's deletion waits for the event loop, and the button is hidden in the meantime.
    button->deleteLater();
    button->hide();
    // -1 means no collection button is selected.
    if (selectedCollection_ == index)
        selectedCollection_ = -1;
}

void CollectionsArea::ShowFilter(long long collectionId)
{
    // A filter of 0 shows My Shelf. The nullopt that All Books passes shows every book.
    s_.shelf.SetCollectionFilter(collectionId);
}

void CollectionsArea::ComboBoxCollectionChange(int index)
{
    SelectCollectionButton(index);
    const bool joined = s_.shelf.Joined();
    // For an index outside the collections, or a shelf that has not joined, only the checked
    // button, the focus and the library buttons change.
    if (index > 0 && index <= static_cast<int>(rows_.size()) && joined) {
        // The id is read again by the row's name.
        const std::string id = s_.database.GetCollectionId(UserName(), rows_[static_cast<std::size_t>(index - 1)].name);
        ShowFilter(Q(id).toLongLong());
        // Coming from My Cloud, the page for the current view mode is shown and a synchronisation
        // follows, when one is set.
        const bool fromCloud = Page() == ShelfPages::kCloud;
        // When the current page neither matches the view mode nor is My Cloud, only the filter
        // changes.
        if (ThumbnailMode()) {
            if (Page() == ShelfPages::kThumbnails || fromCloud) {
                s_.shelf.ShowPage(ShelfPages::kThumbnails);
                s_.covers.BuildShelfPages();
            }
        } else if (Page() == ShelfPages::kList || fromCloud) {
            s_.shelf.ShowPage(ShelfPages::kList);
            s_.shelf.FillList();
        }
        if (fromCloud && s_.syncNow)
            s_.syncNow();
    }
    s_.shelf.FocusCurrentView();
    // Picking a collection unchecks both library buttons.
    SelectLibraryItem(-1);
}

void CollectionsArea::ButtonGroupCollectionItems0Click()
{
    SelectCollectionButton(0);
    ShowFilter(0);
    const bool fromCloud = Page() == ShelfPages::kCloud;
    // The page this view mode uses: the covers or the list.
    const int shelfPage = ThumbnailMode() ? ShelfPages::kThumbnails : ShelfPages::kList;
    // On any other page, or before the shelf has joined, nothing is shown or rebuilt, but the
    // filter is still set.
    if (s_.shelf.Joined() && (fromCloud || Page() == shelfPage)) {
        s_.shelf.ShowPage(shelfPage);
        // From My Cloud the books restored there arrive before the shelf is rebuilt.
        if (fromCloud && s_.syncNow)
            s_.syncNow();
        if (ThumbnailMode())
            s_.covers.BuildShelfPages();
        else
            s_.shelf.FillList();
        s_.shelf.FocusCurrentView();
    }
    SelectLibraryItem(-1);
}

void CollectionsArea::AllBooksButtonGroupLibraryItemsClick()
{
    // No filter means every book of the user.
    s_.shelf.SetCollectionFilter(std::nullopt);
    SelectLibraryItem(0);
    SelectCollectionButton(-1);
    // When leaving My Cloud while online, the synchronisation timer is armed if one is set.
    if (Page() == ShelfPages::kCloud && s_.state.IsOnline && s_.armSyncTimer)
        s_.armSyncTimer();
    // All Books always shows the page for the current view mode, whatever page was showing.
    if (ThumbnailMode()) {
        s_.shelf.ShowPage(ShelfPages::kThumbnails);
        s_.covers.BuildShelfPages();
    } else {
        s_.shelf.ShowPage(ShelfPages::kList);
        s_.shelf.FillList();
    }
    s_.shelf.FocusCurrentView();
}

void CollectionsArea::ShowCollectionFromMenu(const QAction* item)
{
    if (!item || !collection2_)
        return;
    // const_cast is needed only because indexOf takes a non-const pointer. The item's position is
    // also its button index.
    const int index = static_cast<int>(collection2_->actions().indexOf(const_cast<QAction*>(item)));
    // The id comes from the status tip that AddMenuItems set, with "0000" read back as "0".
    const std::optional<std::string> id = CollectionIdFromHint(item->statusTip().toStdString(), kShowMenuHintPrefix);
    if (index < 0 || !id)
        return;
    // On My Cloud the menu does what the buttons do: back to the shelf, then a synchronisation.
    if (Page() == ShelfPages::kCloud) {
        if (*id == "0")
            ButtonGroupCollectionItems0Click();
        else
            ComboBoxCollectionChange(index);
        return;
    }
    // On other pages the filter changes, and the current page is rebuilt only when it matches the
    // view mode.
    SelectCollectionButton(index);
    ShowFilter(Q(*id).toLongLong());
    if (!s_.shelf.Joined())
        return;
    if (ThumbnailMode() && Page() == ShelfPages::kThumbnails)
        s_.covers.BuildShelfPages();
    else if (!ThumbnailMode() && Page() == ShelfPages::kList)
        s_.shelf.FillList();
    s_.shelf.FocusCurrentView();
    // Showing My Shelf from the menu leaves the library buttons as they are.
    if (*id != "0")
        SelectLibraryItem(-1);
}

void CollectionsArea::ButtonToArchiveClick()
{
    // Edit mode picks books on the covers and in the list alike.
    if (Page() == ShelfPages::kThumbnails || Page() == ShelfPages::kList) {
        // The popup opens at a fixed offset from the window's top-left corner rather than at the
        // button.
        const QPoint origin = s_.shelf.Window()->frameGeometry().topLeft();
        popupMenuMove_->popup(origin + QPoint(116, 224));
    }
    // Focus leaves whichever widget held it and returns to the shelf's current view.
    if (QWidget* focused = s_.shelf.Window()->focusWidget())
        focused->clearFocus();
    s_.shelf.FocusCurrentView();
}

}  // namespace quillby
