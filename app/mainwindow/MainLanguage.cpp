#include "app/mainwindow/MainLanguage.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QSignalBlocker>

#include "app/seams/AppServices.h"
#include "app/widgets/Text.h"

namespace quillby {
namespace {

constexpr CaptionRow kRows[] = {
    {"Account", "Setting1"},
    {"MySub", "MySubscliption1"},
    {"Privilege", "MyPrivilage1"},
    {"EditProfile", "EditProfile1"},
    {"ChangePass", "ChangePassword1"},
    {"ConnectFB", "fbconnect_menuitem"},
    {"Logout", "Logout1"},
    {"MyBook", "Book1"},
    {"AllBook", "MyShelf2"},
    {"SortBook", "Sortby1"},
    {"SortRecent", "RecentActivity1"},
    {"SortTitle", "Title1"},
    {"SortAuthor", "Author1"},
    {"SortPub", "Publisher1"},
    {"SortCat", "Category1"},
    {"Collections", "Collection2"},
    {"SyncBook", "Sync1"},
    {"View", "View1"},
    {"ZoomIn", "Z1"},
    {"ZoomOut", "Zoomout1"},
    {"FitWidth", "Fittowidth1"},
    {"FitHeight", "Fittoheight1"},
    {"SingleP", "Singlepage1"},
    {"DoubleP", "Twopage1"},
    {"DayMode", "Daymode1"},
    {"NightMode", "Nightmode1"},
    {"SepiaMode", "Sepiamode1"},
    {"View", "EpubView"},
    {"FullScreen", "FullscreenF111"},
    {"ZoomIn", "Zoomin2"},
    {"ZoomOut", "Zoomout3"},
    {"PreviousChapter", "PreviousChapterKeyLeft1"},
    // The pop-up menu's item, and the View menu's beside its neighbours.
    {"NextChapter", "NextChapterKeyright1"},
    {"NextChapter", "NextChapterKeyright2"},
    {"DayMode", "DaymodeD2"},
    {"NightMode", "NightMode2"},
    {"SepiaMode", "SepiaMode2"},
    {"TOC", "Contenttable1"},
    {"Settings", "Settings1"},
    {"LiteMode", "liteModeMenuItem"},
    {"SyncLastRead", "syncLastReadMenuItem"},
    {"Help", "Help1"},
    {"ContactUs", "Contact1"},
    {"RemoteSupport", "Remotesupport1"},
    {"FBPage", "visitFacebookpage1"},
    {"About", "About1"},
    {"CheckUpdate", "Update1"},
    {"EditBook", "GroupBoxEdit"},
    {"MoveTo", "ButtonToArchive"},
    {"MoveToCloud", "moveToCloudPopUpMenuMyShelfItem"},
    {"MoveToCloud", "moveToCloudGroupBoxBtn"},
    {"ViewBy", "GroupBoxView"},
    {"Library", "GroupBox1"},
    {"Collection", "GroupBoxCollection"},
    {"Add", "LabelAdd"},
    {"Sync", "ButtonSync"},
    {"ELibrary", "ButtonWebsite"},
    {"Open", "Open1"},
    {"Download", "Download1"},
    {"CancelDownload", "CancelDownload1"},
    {"MoveToCollection", "MovetoCollection1"},
    {"ShareFB", "ShareToFacebook_MenuItem"},
    {"AddReview", "AddReviewRating_MenuItem"},
    {"BuyThis", "BuythisBook_MenuItem"},
};

QString Text(ILanguage& language, std::string_view word)
{
    return Q(language.Caption(std::string(word)));
}

// Sets the caption of whatever kind of control carries the name; false when none does.
bool SetCaption(QWidget& window, std::string_view name, const QString& text)
{
    const QString objectName = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    // A menu's caption is its title (its action in the menu bar follows).
    if (auto* menu = window.findChild<QMenu*>(objectName)) {
        menu->setTitle(text);
        return true;
    }
    if (auto* action = window.findChild<QAction*>(objectName)) {
        action->setText(text);
        return true;
    }
    QWidget* control = window.findChild<QWidget*>(objectName);
    if (auto* box = qobject_cast<QGroupBox*>(control))
        box->setTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else
        return false;
    return true;
}

QAbstractButton* ItemOf(QWidget& window, const char* group, int index)
{
    auto* column = window.findChild<QWidget*>(QString::fromLatin1(group));
    QLayoutItem* item = column && column->layout() ? column->layout()->itemAt(index) : nullptr;
    return item ? qobject_cast<QAbstractButton*>(item->widget()) : nullptr;
}

}  // namespace

std::span<const CaptionRow> MainCaptionRows()
{
    return kRows;
}

void ApplyMainCaptions(QWidget& window, ILanguage& language)
{
    for (const CaptionRow& row : kRows)
        SetCaption(window, row.control, Text(language, row.word));
}

void ApplyShelfCaptions(QWidget& window, ILanguage& language, const ShelfCaptionState& state)
{
    SetCaption(window, "ButtonShelfEdit", Text(language, state.editMode ? "Done" : "Edit"));
    SetCaption(window, "ButtonShelfSelectAll", Text(language, state.allSelected ? "DeSelect" : "SelectAll"));

    if (auto* sort = window.findChild<QComboBox*>(QStringLiteral("ComboBoxSortShelf"))) {
        // Refilling is not a sort command: the shelf's order stays as it is.
        const QSignalBlocker quiet(sort);
        sort->clear();
        for (const char* word : {"SortRecent", "SortTitle", "SortAuthor", "SortPub", "SortCat"})
            sort->addItem(Text(language, word));
        sort->setCurrentIndex(state.sortIndex);
    }

    if (QAbstractButton* allBooks = ItemOf(window, "ButtonGroupLibrary", 0)) {
        // The count part " (n)" is the collections' to keep up to date.
        const QString current = allBooks->text();
        const qsizetype open = current.lastIndexOf(QStringLiteral(" ("));
        const QString count =
            open >= 0 && current.endsWith(QLatin1Char(')')) ? current.mid(open) : QStringLiteral(" (0)");
        allBooks->setText(Text(language, "AllBook") + count);
    }
    if (QAbstractButton* myCloud = ItemOf(window, "ButtonGroupLibrary", 1))
        myCloud->setText(Text(language, "MyCloud"));
    if (QAbstractButton* myShelf = ItemOf(window, "ButtonGroupCollection", 0))
        myShelf->setText(Text(language, "MyShelf"));
}

}  // namespace quillby
