/*
 * Drives the shelf screen. Connect wires the list view, search box, sort box, view buttons, popup
 * menu and book menu to handlers, and keeps model_ following the shown page and the view mode; the
 * handlers read page and mode from model_. SetUpShelf prepares the shelf for the signed-in user,
 * and SignedOut empties it. Clicks on rows, covers and the Open item go through Dispatch, which
 * reads the book's fields from the local database, lets DecideOpen choose, and carries the choice
 * out. Sort and view choices go to the settings as they are made, and the next SetUpShelf reads
 * them back. state_.ShelfCurrentBookId is the book the popup menu acts on.
 */
#include "app/shelf/ShelfController.h"

#include <algorithm>
#include <filesystem>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QUrl>
#include <QUrlQuery>

#include "app/seams/AppServices.h"
#include "app/seams/Clock.h"
#include "app/seams/MessageBoxes.h"
#include "app/seams/UrlOpener.h"
#include "app/shelf/ShelfListView.h"
#include "app/shelf/ShelfSearchBox.h"
#include "app/widgets/Text.h"
#include "core/db/LocalDatabase.h"
#include "core/paths/DataFolders.h"
#include "core/state/Global.h"
#include "core/text/BookSearch.h"
#include "core/util/DebugLog.h"
#include "core/util/TimeStamp.h"

namespace quillby {
namespace {

// The book menu's i-th sort action sorts by the i-th key here, so sortBy's actions follow this
// order.
constexpr ShelfSortKey kSortKeys[] = {ShelfSortKey::RecentActivity, ShelfSortKey::Title, ShelfSortKey::Author,
                                      ShelfSortKey::Publisher, ShelfSortKey::Category};

}  // namespace

ShelfController::ShelfController(Services services, Controls controls, QObject* parent)
    : QObject(parent), s_(std::move(services)), c_(controls)
{
    Connect();
}

void ShelfController::Connect()
{
    connect(c_.list, &ShelfListView::RowClicked, this, &ShelfController::ListViewMyShelfClick);
    connect(c_.list, &ShelfListView::SortChosen, this, &ShelfController::ListViewMyShelfColumnClick);
    connect(c_.list, &ShelfListView::MenuRequested, this, [this](std::optional<int> row, const QPoint& at) {
        PopupMenuMyShelfPopup(row);
        // The menu's items are set for the row under the pointer before the menu shows.
        c_.popup.menu->popup(at);
    });
    connect(c_.search, &ShelfSearchBox::SearchDue, this, &ShelfController::SearchShelf);
    // activated: only the user's choice, not the sort set by code.
    connect(c_.sortBox, &QComboBox::activated, this, &ShelfController::ComboBoxSortShelfChange);
    // The model follows the controls the user works (connected first, so the handlers read it).
    model_.SetPage(c_.pages->currentIndex());
    model_.SetThumbnailMode(c_.thumbnailMode->isChecked());
    connect(c_.pages, &QStackedWidget::currentChanged, &model_, &ShelfModel::SetPage);
    connect(c_.thumbnailMode, &QRadioButton::toggled, &model_, &ShelfModel::SetThumbnailMode);
    // toggled also fires for the button turned off; only the one turned on acts, so a switch runs
    // one handler.
    connect(c_.thumbnailMode, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButtonThumbnailClick();
    });
    connect(c_.listMode, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButtonListClick();
    });
    connect(c_.viewAsThumb, &QAbstractButton::clicked, this, &ShelfController::ViewAsThumbBtnClick);
    connect(c_.viewAsList, &QAbstractButton::clicked, this, &ShelfController::ViewAsListBtnClick);
    connect(c_.edit, &QAbstractButton::clicked, this, &ShelfController::ButtonShelfEditClick);
    connect(c_.selectAll, &QAbstractButton::clicked, this, &ShelfController::ButtonShelfSelectAllClick);

    const ShelfPopupMenu& p = c_.popup;
    connect(p.open, &QAction::triggered, this, &ShelfController::Open1Click);
    connect(p.download, &QAction::triggered, this,
            [this] { s_.downloads.DownloadFromMenu(state_.ShelfCurrentBookId); });
    connect(p.cancelDownload, &QAction::triggered, this,
            [this] { s_.downloads.CancelDownload(state_.ShelfCurrentBookId); });
    connect(p.moveToCollection, &QMenu::triggered, this, &ShelfController::MoveToCollectionItemClick);
    connect(p.moveToCloud, &QAction::triggered, this, [this] { s_.cloud.MoveBookToCloud(state_.ShelfCurrentBookId); });
    connect(p.share, &QAction::triggered, this, &ShelfController::ShareToFacebookMenuItemClicked);
    connect(p.review, &QAction::triggered, this, &ShelfController::AddReviewAndRatingMenuItemClicked);
    connect(p.buy, &QAction::triggered, this, &ShelfController::BuyThisBookMenuItemClicked);

    // i is captured by value, so each action keeps its own key.
    for (std::size_t i = 0; i < c_.bookMenu.sortBy.size(); ++i)
        connect(c_.bookMenu.sortBy[i], &QAction::triggered, this, [this, i] { SortBy(kSortKeys[i]); });
}

std::string ShelfController::UserName() const
{
    return s_.global.CurrentUser ? s_.global.CurrentUser->UserName : std::string();
}

int ShelfController::Page() const
{
    return model_.Page();
}

ShelfFilter ShelfController::CurrentFilter() const
{
    return {UserName(), model_.CollectionFilter(), s_.sort, c_.search->text().toStdString()};
}

void ShelfController::SetUpShelf()
{
    const TUser* user = s_.global.CurrentUser.get();
    const std::string userName = UserName();
    // The title carries the user's display name, or an empty name when no user is set.
    if (QWidget* window = c_.pages->window())
        window->setWindowTitle(QStringLiteral("Quillby E-Library - ") + Q(user ? user->DisplayName : std::string()) +
                               QStringLiteral("'s shelf"));

    // A logout kept the collection shown; the next user starts with every collection.
    model_.SetCollectionFilter(std::nullopt);

    std::vector<CollectionRow> collections;
    // Only the signed-in user's collections fill the Move-to-collection menu and the collections
    // area.
    for (const DbRow& row : s_.database.Open().Query(
             "SELECT collection_id, collection_name FROM collections WHERE user_name = ?", {userName}))
        collections.push_back({row[0], row[1]});
    FillMoveToCollection(c_.popup.moveToCollection, collections);

    namespace fs = std::filesystem;
    // Errors are ignored: a folder that cannot be made does not stop the set-up.
    std::error_code ignored;
    fs::create_directories(GetDataRoot() + "/tomeva/nuvread", ignored);
    fs::create_directories(GetResourceFolder(), ignored);
    const std::string thumbnails = GetThumbnailFolder();
    fs::create_directories(thumbnails, ignored);
    for (const char* size : {"tiny", "small", "middle", "large", "extra"})
        fs::create_directories(thumbnails + size, ignored);

    c_.popup.moveToCollection->setEnabled(!collections.empty());
    s_.collections.SetUpCollections(collections);

    // Only a damaged pack inside the resource folder is deleted; the value goes in every case.
    const std::string damaged = s_.settings.Get("deleteThisFile");
    // An empty value means no damaged pack was noted.
    if (!damaged.empty())
        DeletePackFile(damaged);
    s_.settings.Set("deleteThisFile", "");

    s_.covers.ResetWheel();
    s_.collections.SelectLibraryItem(0);

    // The shelf is built once, below, in the remembered order: a build for the sort alone would
    // load every row a second time.
    if (const std::optional<ShelfSortKey> key = SortKeyFromSetting(s_.settings.Get("nuv sort"))) {
        // ApplySort sets the sort box and the setting without building. An unknown or missing
        // setting leaves s_.sort as it was.
        ApplySort(*key);
        if (CurrentViewShown())
            FocusCurrentView();
    }

    // "1" means list view; any other value, a missing one included, means thumbnails. The page is
    // set before the radio button, so model_ already reports the new page when the button's
    // toggled handler runs, and that handler returns. The view is therefore built once, by the
    // call below.
    if (s_.settings.Get("nuv view") == "1") {
        c_.pages->setCurrentIndex(kListPage);
        c_.listMode->setChecked(true);
        FillShelfList();
    } else {
        c_.pages->setCurrentIndex(kThumbnailPage);
        c_.thumbnailMode->setChecked(true);
        s_.covers.BuildShelfPages();
    }

    // The counted captions follow from here on.
    model_.SetReady(true);
    s_.cloud.OfferArchiveToCloud();
    s_.global.LiteModeHintEnabled = true;
}

void ShelfController::FillShelfList()
{
    // Edit mode is left before the rows are replaced, since selections are picked by row index.
    if (state_.EditMode)
        LeaveShelfEditMode();
    const ShelfFilter filter = CurrentFilter();
    const std::vector<ShelfListRow> rows = LoadShelfListRows(s_.database, filter);
    // The callback tells the list, row by row, whether the book is queued.
    c_.list->Fill(rows, [this](const std::string& bookId) { return s_.downloads.IsQueued(bookId); });
    std::vector<std::string> bookIds;
    bookIds.reserve(rows.size());
    for (const ShelfListRow& row : rows)
        bookIds.push_back(row.bookId);
    // The model holds the ids in row order; ListViewMyShelfClick and the popup menu index by that
    // order.
    model_.ShowBooks(std::move(bookIds), filter.searchBoxText);
    EnableEdit(rows.size());
}

void ShelfController::SignedOut()
{
    // First: no caption counts the user who left while the rest of the shelf forgets them.
    model_.Clear();
    LeaveShelfEditMode();
    if (QWidget* window = c_.pages->window())
        window->setWindowTitle(QStringLiteral("Quillby E-Library"));
    state_.ShelfCurrentBookId.clear();
    FillMoveToCollection(c_.popup.moveToCollection, {});
    c_.list->Fill({}, [](const std::string&) { return false; });
    EnableEdit(0);
    // Whatever page was open, the one matching the current view mode shows.
    c_.pages->setCurrentIndex(model_.ThumbnailMode() ? kThumbnailPage : kListPage);
}

void ShelfController::ShowListDownloadProgress(const std::string& bookId, int percent)
{
    // A running download is still a queued book: its row keeps the queue's colour.
    c_.list->SetBookStatus(bookId, {DownloadingStatus(percent), ListStatus::Colour::InactiveCaption});
}

std::string ShelfController::ShowDownloadState(const std::string& bookId)
{
    // The list row shows the state derived from download_date and the queue; the date is returned
    // as read.
    const std::string downloadDate = s_.database.GetBookField(UserName(), "download_date", bookId);
    c_.list->SetBookStatus(bookId, ListStatusFor(downloadDate, s_.downloads.IsQueued(bookId)));
    return downloadDate;
}

bool ShelfController::CurrentViewShown() const
{
    // Page and mode must agree. On the cloud page neither case holds, so nothing is rebuilt or
    // focused.
    return (Page() == kThumbnailPage && model_.ThumbnailMode()) || (Page() == kListPage && !model_.ThumbnailMode());
}

void ShelfController::RefreshCurrentView()
{
    if (!CurrentViewShown())
        return;
    if (Page() == kThumbnailPage)
        s_.covers.BuildShelfPages();
    else
        FillShelfList();
    FocusCurrentView();
}

void ShelfController::FocusCurrentView()
{
    if (Page() == kThumbnailPage && c_.thumbnailView)
        c_.thumbnailView->setFocus();
    else if (Page() == kListPage)
        c_.list->setFocus();
}

void ShelfController::ListViewMyShelfClick(int row)
{
    const std::vector<std::string>& ids = model_.BookIds();
    // row indexes model_.BookIds, which FillShelfList set in the list's row order; a row outside
    // it is ignored.
    if (row < 0 || row >= static_cast<int>(ids.size()))
        return;
    const std::string bookId = ids[static_cast<std::size_t>(row)];
    if (state_.EditMode) {
        // In edit mode a row is picked as a cover is: a queued book cannot be.
        if (!s_.downloads.IsQueued(bookId))
            ToggleSelected(static_cast<std::size_t>(row));
        return;
    }
    Dispatch(OpenRequest::From::List, bookId, row);
}

void ShelfController::Open1Click()
{
    const std::string& book = state_.ShelfCurrentBookId;
    if (book.empty())
        return;
    const std::vector<std::string>& ids = model_.BookIds();
    // A book missing from the model's ids gets ids.size() as its index.
    Dispatch(OpenRequest::From::OpenItem, book,
             static_cast<int>(std::find(ids.begin(), ids.end(), book) - ids.begin()));
}

OpenDecision ShelfController::CoverClick(const std::string& bookId, int coverIndex)
{
    OpenRequest request;
    request.from = OpenRequest::From::Cover;
    request.editMode = state_.EditMode;
    request.queued = s_.downloads.IsQueued(bookId);
    // In edit mode, DecideOpen needs only editMode and queued, so the database is not read. The
    // decision is returned to the caller; outside edit mode, an empty decision (Nothing) is
    // returned.
    if (state_.EditMode) {
        const OpenDecision decision = DecideOpen(request);
        const std::vector<std::string>& ids = model_.BookIds();
        if (decision.action == OpenDecision::Action::ToggleSelection)
            ToggleSelected(static_cast<std::size_t>(std::find(ids.begin(), ids.end(), bookId) - ids.begin()));
        return decision;
    }
    Dispatch(OpenRequest::From::Cover, bookId, coverIndex);
    return {};
}

void ShelfController::Dispatch(OpenRequest::From from, const std::string& bookId, int index)
{
    const std::string user = UserName();
    const LocalDatabase& db = s_.database;
    OpenRequest request;
    request.from = from;
    // has_struct is read only for list clicks, the only source for which DecideOpen checks it.
    request.hasStruct = from == OpenRequest::From::List ? db.GetBookField(user, "has_struct", bookId) : "";
    request.downloadDate = db.GetBookField(user, "download_date", bookId);
    // The files are looked at only for a downloaded book, the type only for a book that opens.
    request.filesPresent =
        request.hasStruct != "1" && request.downloadDate != "0" && s_.downloads.BookFilesPresent(bookId);
    request.fileType = db.GetBookField(user, "file_type", bookId);
    // Example: download_date "0" gives QueueDownload with resetDownloadDate set; a downloaded
    // "nvbk" book with its files present gives OpenEpub.
    const OpenDecision decision = DecideOpen(request);
    using Action = OpenDecision::Action;
    switch (decision.action) {
    case Action::ReadyToDownloadMessage:
        s_.messages.Information(c_.pages->window(), QStringLiteral("Ready to Download"));
        return;
    case Action::QueueDownload:
        // The date is reset before the toggle, so the queue and the shelf see the book as not
        // downloaded.
        if (decision.resetDownloadDate)
            db.SetBookField(user, "download_date", bookId, "0");
        s_.downloads.ToggleBookDownload(bookId, index);
        return;
    case Action::OpenPdf:
        // From a cover the PDF screen stamps the last opening itself when it leaves the book.
        if (!decision.stampLastOpen)
            MarkOpened(bookId, false);
        s_.reading.OpenPdfBook(bookId);
        // From a list row or the Open item, the seen marks and the stamp are written after the
        // screen has opened the book.
        if (decision.stampLastOpen)
            MarkOpened(bookId, true);
        return;
    case Action::OpenEpub:
        s_.reading.OpenEpubBook(bookId);
        // For an EPUB book stampLastOpen is always set, so the stamp is written here.
        MarkOpened(bookId, decision.stampLastOpen);
        return;
    case Action::Nothing:
    case Action::ToggleSelection:
        return;
    }
}

void ShelfController::MarkOpened(const std::string& bookId, bool stampLastOpen)
{
    const std::string user = UserName();
    s_.database.SetBookField(user, "is_new", bookId, "0");
    s_.database.SetBookField(user, "has_new_edition", bookId, "0");
    if (stampLastOpen) {
        s_.database.SetBookField(user, "last_open_date", bookId, LocalStamp(s_.clock.Now()));
    }
}

void ShelfController::PopupMenuMyShelfPopup(std::optional<int> listRow)
{
    // On the list page, the row under the pointer becomes the current book, or none when the
    // pointer is past the rows. On other pages, the book chosen elsewhere stays.
    if (Page() == kListPage) {
        const std::vector<std::string>& ids = model_.BookIds();
        const bool valid = listRow && *listRow >= 0 && *listRow < static_cast<int>(ids.size());
        state_.ShelfCurrentBookId = valid ? ids[static_cast<std::size_t>(*listRow)] : std::string();
    }
    std::optional<ShelfMenuBook> book;
    const std::string& id = state_.ShelfCurrentBookId;
    // With no current book, MenuStateFor gets nothing and every book item is disabled.
    if (!id.empty()) {
        const std::string user = UserName();
        book = ShelfMenuBook {s_.database.GetBookField(user, "download_date", id), s_.downloads.IsQueued(id),
                              s_.database.GetBookField(user, "is_sample", id) == "1"};
    }
    ApplyMenuState(c_.popup, MenuStateFor(book), s_.language);
}

void ShelfController::OpenStorePage(const std::string& action, const std::string& bookId)
{
    // The token travels in the address: the link is handed over and never logged.
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setAuthority(Q(s_.storeWebHost));
    url.setPath(QStringLiteral("/elibraryforstudent/nuvsite.php"));
    QUrlQuery query;
    // QUrlQuery encodes each value, so an id or token with reserved characters does not break the
    // query.
    query.addQueryItem(QStringLiteral("action"), Q(action));
    query.addQueryItem(QStringLiteral("book_id"), Q(bookId));
    const std::string token = s_.global.CurrentUser ? s_.global.CurrentUser->Token : std::string();
    query.addQueryItem(QStringLiteral("token"), Q(token));
    // Buying adds the platform item; every other action opens the page at its review fragment.
    if (action == "MyCart")
        query.addQueryItem(QStringLiteral("app_platform"), QStringLiteral("WIN"));
    else
        url.setFragment(QStringLiteral("review"));
    // The query is set already encoded, in strict mode, so it is not decoded or altered again.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    s_.urls.Open(url);
}

void ShelfController::BuyThisBookMenuItemClicked()
{
    OpenStorePage("MyCart", state_.ShelfCurrentBookId);
}

void ShelfController::AddReviewAndRatingMenuItemClicked()
{
    OpenStorePage("BookDetails", state_.ShelfCurrentBookId);
}

void ShelfController::ShareToFacebookMenuItemClicked()
{
    DebugLog("my book: " + state_.ShelfCurrentBookId);
    // A false return from the sharing service shows the message; the book id is logged either way.
    if (s_.sharing.ShareBookOnFacebook(state_.ShelfCurrentBookId))
        return;
    DebugLog("Exception in sharing book on facebook");
    s_.messages.Information(c_.pages->window(),
                            QStringLiteral("Something wrong with Facebook Sharing, please try again later."));
}

void ShelfController::ListViewMyShelfColumnClick(ShelfSortKey key)
{
    SortBy(key);
}

void ShelfController::SortBy(ShelfSortKey key)
{
    // The sort box, the setting and the shown view all change.
    ApplySort(key);
    RefreshCurrentView();
}

void ShelfController::ApplySort(ShelfSortKey key)
{
    s_.sort = SortFor(key);
    // The sort box's index equals the key's enum value. Setting it from code does not emit
    // activated, so ComboBoxSortShelfChange does not run again.
    c_.sortBox->setCurrentIndex(static_cast<int>(key));
    RememberSort();
}

void ShelfController::RememberSort()
{
    // Written when chosen, not at close: a crash or a kill keeps the user's choice.
    const std::string index = std::to_string(c_.sortBox->currentIndex());
    // Written only when it differs, so repeating the same sort writes nothing.
    if (s_.settings.Get("nuv sort") != index)
        s_.settings.Set("nuv sort", index);
}

void ShelfController::ComboBoxSortShelfChange()
{
    // The shown caption decides, the language file's captions in this order; the last match wins.
    const std::string text = c_.sortBox->currentText().toStdString();
    static const std::pair<const char*, ShelfSortKey> kCaptions[] = {
        {"SortTitle", ShelfSortKey::Title},           {"SortAuthor", ShelfSortKey::Author},
        {"SortPub", ShelfSortKey::Publisher},         {"SortCat", ShelfSortKey::Category},
        {"SortRecent", ShelfSortKey::RecentActivity},
    };
    // When the shown text matches no caption, s_.sort keeps its key with descending cleared.
    s_.sort.descending = false;
    for (const auto& [caption, key] : kCaptions)
        if (text == s_.language.Caption(caption))
            s_.sort = SortFor(key);
    RememberSort();
    RefreshCurrentView();
}

void ShelfController::RadioButtonThumbnailClick()
{
    // Only a switch away from the list page rebuilds; on the cloud page the mode changes but
    // nothing is built.
    if (Page() != kListPage)
        return;
    c_.pages->setCurrentIndex(kThumbnailPage);
    s_.covers.BuildShelfPages();
    FocusCurrentView();
}

void ShelfController::RadioButtonListClick()
{
    if (Page() != kThumbnailPage)
        return;
    c_.pages->setCurrentIndex(kListPage);
    FillShelfList();
    FocusCurrentView();
}

void ShelfController::ViewAsThumbBtnClick()
{
    // Checking the button emits toggled, which runs RadioButtonThumbnailClick. When it is already
    // checked, nothing is emitted and only the setting is written.
    c_.thumbnailMode->setChecked(true);
    s_.settings.Set("nuv view", "0");
}

void ShelfController::ViewAsListBtnClick()
{
    c_.listMode->setChecked(true);
    s_.settings.Set("nuv view", "1");
}

void ShelfController::SearchShelf()
{
    // The collection filter is cleared, so the search spans the whole shelf.
    s_.collections.SelectCollectionButton(-1);
    model_.SetCollectionFilter(std::nullopt);
    if (Page() == kCloudPage) {
        s_.collections.SelectLibraryItem(1);
        // On the cloud page, the search goes to the deleted books with its text escaped, and the
        // shelf is left as it is.
        s_.cloud.LoadDeletedBooks(EscapeSearchText(c_.search->SearchText()));
        return;
    }
    s_.collections.SelectLibraryItem(0);
    // Elsewhere, the view is rebuilt only when page and mode agree; the rebuild reads the search
    // text through CurrentFilter.
    if (Page() == kThumbnailPage && model_.ThumbnailMode())
        s_.covers.BuildShelfPages();
    else if (Page() == kListPage && !model_.ThumbnailMode())
        FillShelfList();
}

}  // namespace quillby
